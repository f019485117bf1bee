#pragma once
// The appearance page of the creation screen: gender, and the face and clothes sheets whose
// rows step through the look's options, pick a colour swatch and set a shade.
#include <array>
#include <cstdint>

#include "ui/characters/char_gen_state.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {

inline constexpr int32_t kFaceRows = 5;
inline constexpr int32_t kClothesRows = 4;
inline constexpr int32_t kMaxSwatches = 9;

// The colour choice, its list size, the shade and the swatch part of the selected row; a
// row without swatches has no choice (null) and part -1, one without a slider no shade.
struct AppearanceRowEdit {
  int32_t* colour = nullptr;
  int32_t colourCount = 0;
  float* shade = nullptr;
  int32_t part = -1;
};
AppearanceRowEdit appearanceRowEdit(CharGenState& state, const SexCG* sex);

// Arrows of row `row` on the current sheet: steps the row's choice by +1 or -1, wrapping
// (headgear through -1, none) and making it the selected row.
void stepAppearanceRow(CharGenState& state, const CharScreenData& data, int32_t row, int32_t step);

// The genders named exactly "Female" and "Male" (the last such), -1 when absent.
int32_t genderNamed(const Heritage& heritage, const char* name);

// Switching the sheets selects the hair row (face) or the shirt row (clothes).
void showFaceSheet(CharGenState& state, bool face);

// The whole framebuffer pixels a rectangle (min x, min y, max x, max y in window units) covers once
// scaled to the framebuffer: those whose centres it holds, its left and top edges included. The
// area's art covers the same pixels, so a preview drawn over them hides it to its last row at any
// layout scale and pixel density. Saturates where a float holds more than the pixels can.
std::array<int32_t, 4> coveredPixels(const std::array<float, 4>& rect, float scaleX, float scaleY);

}  // namespace ve

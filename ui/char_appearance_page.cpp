/*
 * Maps the creation screen's appearance rows onto Appearance fields. The face and clothes sheets
 * reuse the same row numbers for different fields, so each function branches on state.faceSheet
 * first. After stepping, stepAppearanceRow leaves the final range check to state.clampAppearance.
 */
#include "ui/char_appearance_page.hpp"

#include <algorithm>

namespace ve {

namespace {

// A step below the first option lands on the last; past the last, the clamp wraps to 0.
void stepChoice(int32_t& value, int32_t step, size_t count) {
  // Only the low end wraps here. Example: value 0, step -1 and count 3 give -1, which becomes 2.
  value += step;
  if (value < 0) value = static_cast<int32_t>(count) - 1;
}

}  // namespace

AppearanceRowEdit appearanceRowEdit(CharGenState& state, const SexCG* sex) {
  if (!sex) return {};
  Appearance& a = state.appearance;
  const auto colours = [](const std::vector<uint32_t>& list) { return static_cast<int32_t>(list.size()); };
  // Face row 1 has no shade pointer and face row 4 has no colour pointer, so callers must check
  // each pointer before use.
  if (state.faceSheet) {
    switch (state.appearanceRow) {
      case 0: return {&a.hairColor, colours(sex->hairColors), &a.hairShade, 0};
      case 1: return {&a.eyeColor, colours(sex->eyeColors), nullptr, 1};
      case 4: return {nullptr, 0, &a.skinShade, -1};
      default: return {};
    }
  }
  const int32_t clothing = colours(sex->clothingColors);
  switch (std::clamp(state.appearanceRow, 0, kClothesRows - 1)) {
    case 0: return {&a.headgearColor, clothing, &a.headgearShade, 2};
    case 1: return {&a.shirtColor, clothing, &a.shirtShade, 3};
    case 2: return {&a.pantsColor, clothing, &a.pantsShade, 4};
    default: return {&a.footwearColor, clothing, &a.footwearShade, 5};
  }
}

void stepAppearanceRow(CharGenState& state, const CharScreenData& data, int32_t row, int32_t step) {
  const SexCG* sex = state.sexCG(data);
  if (!sex || step == 0) return;
  // The row is marked active even when the step changes nothing.
  state.appearanceRow = row;
  Appearance& a = state.appearance;
  if (state.faceSheet) {
    switch (row) {
      case 0: stepChoice(a.hair, step, sex->hairStyles.size()); break;
      case 1: stepChoice(a.eyes, step, sex->eyeStrips.size()); break;
      case 2: stepChoice(a.nose, step, sex->noseStrips.size()); break;
      case 3: stepChoice(a.mouth, step, sex->mouthStrips.size()); break;
      case 4: a.skinShade = std::clamp(a.skinShade + static_cast<float>(step) * 0.1f, 0.0f, 1.0f); break;
      default: break;
    }
  } else {
    switch (row) {
      case 0: {
        const int32_t count = static_cast<int32_t>(sex->headgear.size());
        a.headgear += step;
        // Headgear has an extra -1 slot before the first item. With 3 items, 2+1 wraps to -1 and
        // -1-1 wraps to 2.
        if (a.headgear < -1) a.headgear = count - 1;
        else if (a.headgear >= count) a.headgear = -1;
        break;
      }
      case 1: stepChoice(a.shirt, step, sex->shirts.size()); break;
      case 2: stepChoice(a.pants, step, sex->pants.size()); break;
      case 3: stepChoice(a.footwear, step, sex->footwear.size()); break;
      default: break;
    }
  }
  state.clampAppearance(data);
}

int32_t genderNamed(const Heritage& heritage, const char* name) {
  // Keeps scanning after a match, so with duplicate names the last match wins.
  int32_t found = -1;
  for (size_t i = 0; i < heritage.genders.size(); ++i)
    if (heritage.genders[i].name == name) found = static_cast<int32_t>(i);
  return found;
}

void showFaceSheet(CharGenState& state, bool face) {
  // Reselecting the sheet already shown keeps the current row instead of resetting it.
  if (state.faceSheet == face) return;
  state.faceSheet = face;
  state.appearanceRow = face ? 0 : 1;
}

}  // namespace ve

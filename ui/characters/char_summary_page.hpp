#pragma once
// The summary page of the creation screen: the name field with the last name-check message,
// an introduction for the chosen heritage, and the list of what the new character starts with.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/characters/char_gen_state.hpp"
#include "ui/legacy/legacy_style.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {

inline constexpr uint32_t kSummaryValueColour = legacycolour::kText;

// One row of the details list: a line (label, optional value) or a header band.
struct SummaryRow {
  bool header = false;
  std::string label;
  std::string value;
  uint32_t colour = uicolour::kWhite;
};

// The details list of the chosen heritage's new character; empty without a heritage.
std::vector<SummaryRow> summaryRows(const CharGenState& state, const CharScreenData& data);

// The introduction: `base`, then, with a heritage and gender, the first text found for
// "<display> women"/"<display> men", "Female <display>"/"Male <display>", "<display> names".
std::string summaryIntroText(const CharGenState& state, const CharScreenData& data, const std::string& base,
                             const std::function<std::string(const std::string&)>& findText);

// One frame of the page, the whole layout included.
void drawSummaryTab(CharGenState& state, const CharScreenData& data, ImDrawList* drawList);

}  // namespace ve

/*
 * Builds in-memory layout descriptors and encodes master-property and string-table records through
 * the shared record writers, so layout tests can assemble archives without real data. The property
 * constants are the ids the master record registers. The type tags it gives them, 2 and 17, are
 * the ones uiInt and uiList stamp, so a property built here matches its master entry.
 */
#pragma once
// Small builders of legacy UI records for the layout tests: a master property list naming the
// six text properties, elements with media, states and text properties, and string tables.
#include <string>
#include <utility>
#include <vector>

#include "dat/ui_layout.hpp"
#include "tests/support/record_writers.hpp"

namespace ve::test {

// All seven constants appear in uiMasterRecord. Id 1002 there has no constant.
constexpr uint32_t kTextProp = 0x501;
constexpr uint32_t kTooltipProp = 0x502;
constexpr uint32_t kFontsProp = 0x503;
constexpr uint32_t kColoursProp = 0x504;
constexpr uint32_t kHJustifyProp = 0x505;
constexpr uint32_t kVJustifyProp = 0x506;
constexpr uint32_t kOtherProp = 0x507;

// The first list names each id, and the second gives each id its type tag. An id added to one list
// needs a matching entry in the other.
inline Bytes uiMasterRecord() {
  return masterPropertyRecord({{kTextProp, "UICore_Text_entry"},
                               {kTooltipProp, "UICore_Element_tooltip_entry"},
                               {kFontsProp, "UICore_Text_fonts"},
                               {kColoursProp, "UICore_Text_font_colors"},
                               {kHJustifyProp, "UICore_Text_horizontal_justification"},
                               {kVJustifyProp, "UICore_Text_vertical_justification"},
                               {kOtherProp, "UICore_Text_entry_shadow"},
                               {1002, "member"}},
                              {{kTextProp, 2},
                               {kTooltipProp, 2},
                               {kFontsProp, 17},
                               {kColoursProp, 17},
                               {kHJustifyProp, 2},
                               {kVJustifyProp, 2},
                               {kOtherProp, 2},
                               {1002, 2}});
}

inline UiProperty uiInt(uint32_t id, int32_t value) {
  UiProperty p;
  p.id = id;
  p.type = 2;
  p.value = value;
  return p;
}

// value holds the item count, and each item carries tag 2 with one of the values, so an empty list
// gives value 0 and no items.
inline UiProperty uiList(uint32_t id, std::vector<int32_t> values) {
  UiProperty p;
  p.id = id;
  p.type = 17;
  p.value = static_cast<int32_t>(values.size());
  for (const int32_t v : values) p.items.push_back(UiPropertyItem{2, v});
  return p;
}

// A media entry of type 5 that carries the image id. The mode defaults to 0.
inline UiMediaDesc uiImage(uint32_t imageId, uint32_t mode = 0) {
  UiMediaDesc m;
  m.type = 5;
  m.value = imageId;
  m.value2 = mode;
  return m;
}

// An element with a position and, when w and h are not negative, a size.
inline UiElementDesc uiElement(uint32_t id, int32_t x, int32_t y, int32_t w = -1, int32_t h = -1) {
  // key and elementId are both the id.
  UiElementDesc e;
  e.key = id;
  e.elementId = id;
  e.type = 3;
  e.x = x;
  e.y = y;
  // Base flags start at 0x6. A width adds 0x8 and a height adds 0x10, so uiElement(1, 0, 0, 10,
  // 20) ends with 0x1E and uiElement(1, 0, 0) keeps 0x6.
  e.baseState.flags = 0x6;
  if (w >= 0) {
    e.width = w;
    e.baseState.flags |= 0x8;
  }
  if (h >= 0) {
    e.height = h;
    e.baseState.flags |= 0x10;
  }
  return e;
}

inline UiStateDesc uiState(uint32_t stateId, std::vector<UiMediaDesc> media = {}) {
  UiStateDesc s;
  s.stateId = stateId;
  s.media = std::move(media);
  return s;
}

inline Bytes uiStrings(uint32_t tableId, const std::vector<std::pair<uint32_t, std::string>>& texts) {
  std::vector<std::pair<uint32_t, std::u16string>> entries;
  // Each byte is widened to one UTF-16 unit, which gives the right units for ASCII text.
  for (const auto& [id, text] : texts) entries.emplace_back(id, std::u16string(text.begin(), text.end()));
  return stringTableRecord(tableId, 0, entries);
}

}  // namespace ve::test

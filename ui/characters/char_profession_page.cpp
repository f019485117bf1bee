/*
 * Draws the profession page of the creation screen and derives the numbers it shows from the
 * character record. drawProfessionTab runs in a set order. It first writes the element states,
 * text overrides and hidden set into the screen state, then paints the layout. It then draws the
 * attribute names and bars, credit counter and vitals on top, and last places a button for each
 * matching template, which writes the chosen index back into templateIndex. startingVitals,
 * attributeBarFraction and the profession table are shared with the other pages.
 */
#include "ui/characters/char_profession_page.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <imgui.h>

#include "platform/saturating_cast.hpp"
#include "ui/characters/char_creation_screen.hpp"
#include "ui/legacy/legacy_screen.hpp"
#include "ui/legacy/legacy_style.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {

// Index 1 is Endurance and index 5 Self in the record's attribute order. For example, Endurance 55
// and Self 40 give health 28 (27.5 rounded up), stamina 55 and mana 40.
Vitals startingVitals(const CharacterRecord& record) {
  const float endurance = record.attributes[1];
  const float self = record.attributes[5];
  // Attributes come from the character-generation tables: any value must show as a number.
  return {saturatingCast<int32_t>(std::round(endurance * 0.5f)), saturatingCast<int32_t>(endurance),
          saturatingCast<int32_t>(self)};
}

// Maps 10..100 linearly onto 0..1. For example, 55 gives 45/90 = 0.5, and anything at or below 10
// or at or above 100 is pinned to the ends.
float attributeBarFraction(float value) { return std::clamp((value - 10.0f) / 90.0f, 0.0f, 1.0f); }

// Every row is checked, so when two rows resolve to the same template the later row wins. A
// template index of -1 never matches, because only non-negative matches count.
int32_t chosenProfessionRow(const Heritage& heritage, int32_t templateIndex) {
  int32_t chosen = -1;
  for (size_t row = 0; row < kProfessions.size(); ++row) {
    const int32_t match = lastTemplateNamed(heritage, kProfessions[row].templateName);
    if (match >= 0 && match == templateIndex) chosen = static_cast<int32_t>(row);
  }
  return chosen;
}

namespace {
constexpr uint32_t kProfessionPanel = 0x100003D8;
constexpr uint32_t kDescription = 0x100003E0;
constexpr uint32_t kCreditCounter = 0x100003E2;
constexpr uint32_t kVitalElements[3] = {0x100003E3, 0x100003E4, 0x100003E5};
constexpr uint32_t kRowChosenMark = 0x100002E9;
constexpr uint32_t kAttributeValue = 0x100002EF;
constexpr uint32_t kAttributeEmptied = 0x100002ED;
constexpr uint32_t kUnlockedMark = 0x100002EC;
constexpr uint32_t kAttributeHidden = 0x100002EE;
constexpr uint32_t kKnobImage = 0x06004D34;
}  // namespace

// Does nothing without the creation layout. Without a heritage it paints the layout with none of
// this page's overrides.
void CharGenState::drawProfessionTab(const CharScreenData& data, ImDrawList* drawList) {
  const Heritage* chosen = heritage(data);
  const UiElement* root = data.catalog->layout(kCreationLayoutId);
  if (!root) return;
  UiScreenState& s = screen;
  // Without a heritage the page still stands, so its Prev and Exit buttons lead on.
  if (!chosen) {
    data.painter->drawChildren(drawList, *root, s);
    return;
  }
  const float k = s.scale;

  int32_t chosenRow = -1;
  // Each row's template index in the chosen heritage, -1 when the heritage has no template of that
  // name.
  std::array<int32_t, kProfessions.size()> matches{};
  for (size_t row = 0; row < kProfessions.size(); ++row) {
    const uint32_t element = kProfessions[row].rowElement;
    matches[row] = lastTemplateNamed(*chosen, kProfessions[row].templateName);
    s.visualStates[uiKey(element, kRowChosenMark)] = legacystate::chosen(matches[row] == templateIndex);
    // Rows whose template the heritage lacks are greyed out. The chosen mark is still set for
    // them, off unless the index matches.
    if (matches[row] == -1) s.visualStates[uiKey(0, element)] = kUiStateDisabled;
    if (matches[row] == templateIndex) chosenRow = static_cast<int32_t>(row);
  }
  // The profession panel's look is the panel's own state at the chosen row's position, so row 3
  // picks the panel's fourth state. No state change is made when there is no chosen row or the
  // panel has fewer states.
  if (const UiElement* panel = root->find(kProfessionPanel);
      panel && chosenRow >= 0 && static_cast<size_t>(chosenRow) < panel->states.size())
    s.visualStates[uiKey(0, kProfessionPanel)] = panel->states[static_cast<size_t>(chosenRow)].stateId;
  // Row 0 (Custom) has no description key, so it gets an empty description, as does no chosen row.
  s.textOverrides[uiKey(0, kDescription)] =
      chosenRow <= 0 ? std::string()
                     : data.catalog->findText(std::string(kProfessions[static_cast<size_t>(chosenRow)].descriptionKey));

  // Built once per frame and used for the attribute texts, bars and vitals, so they all agree.
  const CharacterRecord record = toCharacterRecord(data);
  for (size_t r = 0; r < kAttributeCount; ++r) {
    const uint32_t row = kAttributeRowElements[r];
    s.textOverrides[uiKey(row, kAttributeEmptied)] = "";
    s.textOverrides[uiKey(row, kAttributeValue)] =
        std::to_string(saturatingCast<int32_t>(record.attributes[r]));
    s.visualStates[uiKey(row, kUnlockedMark)] = legacystate::unlocked(record.attributeUnlocked[r]);
    // These overrides are written before drawChildren, which receives this screen state when it
    // paints the layout.
    s.hidden.insert(uiKey(row, kAttributeHidden));
  }

  data.painter->drawChildren(drawList, *root, s);

  const LegacyTextContext text{&data, drawList, &s};
  for (size_t r = 0; r < kAttributeCount; ++r) {
    const std::optional<UiRect> rect = s.findRect(uiKey(0, kAttributeRowElements[r]));
    if (!rect) continue;
    // Names and bars are drawn over the painted layout, offset from each row's rectangle in layout
    // units times the scale.
    drawLegacyText(text, legacyfont::kLabels, {std::floor(rect->x0 + 33 * k), std::floor(rect->y0 + 7 * k)},
                   legacycolour::kText, kAttributeNames[r]);
    const float x0 = rect->x0 + 148 * k;
    // The knob travels 254 layout units. With k = 1 and an attribute of 55, the knob sits at x0 +
    // 127 and the filled track reaches knob + 18.5, the middle of the 37-unit knob image.
    const float knob = x0 + attributeBarFraction(record.attributes[r]) * 254 * k;
    const float mid = (rect->y0 + rect->y1) / 2;
    drawList->AddRectFilled({x0, mid - 7 * k}, {knob + 18.5f * k, mid + 7 * k}, legacycolour::kSliderTrack);
    // The knob image is skipped when its texture is not loaded, leaving only the track.
    if (data.ui->texture(kKnobImage) != 0)
      data.ui->drawImage(drawList, kKnobImage, {knob, rect->y0}, {knob + 37 * k, rect->y1}, uicolour::kWhite);
  }
  if (const std::optional<UiRect> rect = s.findRect(uiKey(0, kCreditCounter)))
    drawLegacyTextRight(text, legacyfont::kFigures, {rect->x1 - 6 * k, rect->y0 + 10 * k}, uicolour::kWhite,
                        "0");
  const Vitals vitals = startingVitals(record);
  const int32_t values[3] = {vitals.health, vitals.stamina, vitals.mana};
  for (size_t v = 0; v < 3; ++v) {
    if (const std::optional<UiRect> rect = s.findRect(uiKey(0, kVitalElements[v])))
      drawLegacyTextRight(text, legacyfont::kLabels, {rect->x1 - 6 * k, rect->y0 + 2 * k}, uicolour::kWhite,
                          std::to_string(values[v]).c_str());
  }

  // One button per template of the row's name. PushID(t) keeps buttons of the same row apart when
  // the heritage holds several templates of that name. A click makes that template the chosen one,
  // seen by the overrides from the next frame.
  for (size_t row = 0; row < kProfessions.size(); ++row) {
    for (size_t t = 0; t < chosen->templates.size(); ++t) {
      if (chosen->templates[t].name != kProfessions[row].templateName) continue;
      char id[16];
      std::snprintf(id, sizeof id, "##prof%d", static_cast<int>(row));
      ImGui::PushID(static_cast<int>(t));
      if (legacyButton(id, uiKey(0, kProfessions[row].rowElement), s, true, static_cast<int32_t>(t) == templateIndex))
        templateIndex = static_cast<int32_t>(t);
      ImGui::PopID();
    }
  }
}

}  // namespace ve

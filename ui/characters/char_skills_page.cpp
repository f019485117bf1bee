/*
 * Lists every named skill on the creation screen's skills page in three sections by the state the
 * new character starts with, and computes each skill's starting level. skillSections sorts the
 * table into those sections, and skillLevel applies the skill table's formula to the record's
 * attributes. drawSkillsPanel first writes the hovered skill's name and description into the
 * layout and paints it. It then has SkillPanel draw the three sections down the list area, with a
 * shared running y. The hovered skill is found while drawing, so the name and description shown
 * come from the previous frame's hover.
 */
#include "ui/characters/char_skills_page.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "gamedata/character_build.hpp"
#include "platform/saturating_cast.hpp"
#include "ui/characters/char_creation_screen.hpp"
#include "ui/legacy/legacy_screen.hpp"
#include "ui/legacy/legacy_style.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {

namespace {

// Formula ids are the legacy attribute numbers. An id with no attribute contributes 0 rather than
// indexing the record.
float attributeOf(const CharacterRecord& record, uint32_t formulaId) {
  const int index = attributeIndexOfLegacyNumber(formulaId);
  return index < 0 ? 0.0f : record.attributes[static_cast<size_t>(index)];
}

// The sort is stable, so skills with equal names keep their table order.
void sortByName(std::vector<const SkillTableEntry*>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const SkillTableEntry* a, const SkillTableEntry* b) { return a->name < b->name; });
}

}  // namespace

int32_t skillLevel(const SkillTableEntry& skill, const CharacterRecord& record) {
  const uint8_t state = skillState(record, skill.id);
  // Skill state 2 is specialized and 1 trained. Any other value gets no bonus.
  const float bonus = state == 2 ? 10.0f : state == 1 ? 5.0f : 0.0f;
  float part = 0.0f;
  // A formula with no first attribute adds nothing, and its second attribute is then ignored as
  // well.
  if (skill.attribute1 != 0) {
    const float second =
        skill.attribute2 == 0 ? 0.0f : static_cast<float>(skill.multiplier2) * attributeOf(record, skill.attribute2);
    // A divisor of 0 is read as 1.
    const float divisor = skill.divisor == 0 ? 1.0f : static_cast<float>(skill.divisor);
    part = (static_cast<float>(skill.multiplier1) * attributeOf(record, skill.attribute1) + second) / divisor;
  }
  // The formula's numbers come from the skill table: any value must show as a number.
  return saturatingCast<int32_t>(std::round(static_cast<float>(skill.baseValue) + (bonus + part)));
}

// The sections hold pointers into `skills`, so the vector must outlive them and must not
// reallocate while they are used.
SkillSections skillSections(const std::vector<SkillTableEntry>& skills, const CharacterRecord& record) {
  SkillSections sections;
  for (const SkillTableEntry& skill : skills) {
    // Skills without a name are left off every section.
    if (skill.name.empty()) continue;
    const uint8_t state = skillState(record, skill.id);
    (state == 2 ? sections.specialized : state == 1 ? sections.trained : sections.untrained).push_back(&skill);
  }
  sortByName(sections.specialized);
  sortByName(sections.trained);
  sortByName(sections.untrained);
  return sections;
}

namespace {

constexpr uint32_t kSkillList = 0x100003F7;
constexpr uint32_t kHoveredName = 0x100003FB;
constexpr uint32_t kHoveredDescription = 0x100003FC;
constexpr uint32_t kSkillCreditCounter = 0x100003F9;

}  // namespace

// What the sections of the list share for one frame.
struct SkillPanel {
  // The list's horizontal edges. `y` is the top of the next row and advances as headers and rows
  // are drawn.
  ImDrawList* drawList = nullptr;
  float left = 0.0f;
  float right = 0.0f;
  float y = 0.0f;
  float rowHeight = 0.0f;
  // The list rectangle, used to limit hover testing to the visible part of each row.
  UiRect area;
  LegacyTextContext text;
  UiScreenState* screen = nullptr;
  CharGenState* state = nullptr;
  const CharScreenData* data = nullptr;
  const CharacterRecord* record = nullptr;

  // An empty section is skipped entirely, header included.
  void drawSkillLevel(const char* title, const std::vector<const SkillTableEntry*>& skills, bool showLevels) {
    if (skills.empty()) return;
    const float s = screen->scale;
    drawList->AddRectFilled({left, y}, {right, y + rowHeight}, legacycolour::kHeaderBand);
    drawLegacyText(text, legacyfont::kBody, {left + 8 * s, y + 5 * s}, uicolour::kWhite, title);
    if (showLevels)
      drawLegacyText(text, legacyfont::kBody, {left + 300 * s, y + 5 * s}, uicolour::kWhite, "Skill Level");
    y += rowHeight;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    for (const SkillTableEntry* skill : skills) {
      // The row as far as the list shows it.
      const float top = std::max(y, area.y0);
      const float bottom = std::min(y + rowHeight, area.y1);
      if (mouse.x >= left && mouse.x < right && mouse.y >= top && mouse.y < bottom) {
        // When rows overlap the pointer, the last one drawn under it wins.
        state->hoveredSkill = skill->name;
        drawList->AddRectFilled({left, y}, {right, y + rowHeight}, legacycolour::kHoveredSkill);
      }
      if (data->ui->texture(skill->iconId) != 0)
        data->ui->drawImage(drawList, skill->iconId, {left + 6 * s, y + 2 * s}, {left + 28 * s, y + 24 * s},
                            showLevels ? uicolour::kWhite : uicolour::kDisabledTint);
      drawLegacyText(text, legacyfont::kBody, {left + 40 * s, y + 5 * s},
                     showLevels ? legacycolour::kText : uicolour::kDisabledText, skill->name.c_str());
      if (showLevels)
        drawLegacyTextRight(text, legacyfont::kBody, {left + 345 * s, y + 5 * s}, legacycolour::kText,
                            std::to_string(skillLevel(*skill, *record)).c_str());
      y += rowHeight;
    }
  }
};

void drawSkillsPanel(CharGenState& state, const CharScreenData& data, ImDrawList* drawList) {
  const UiElement* root = data.catalog->layout(kCreationLayoutId);
  if (!root) return;
  UiScreenState& screen = state.screen;
  const float s = screen.scale;
  const CharacterRecord record = state.toCharacterRecord(data);

  // Uses the skill hovered in the previous frame, since hoveredSkill is rebuilt below during
  // drawing.
  screen.textOverrides[uiKey(0, kHoveredName)] = state.hoveredSkill;
  std::string description;
  if (data.skills)
    for (const SkillTableEntry& skill : *data.skills)
      if (skill.name == state.hoveredSkill) description = skill.description;
  screen.textOverrides[uiKey(0, kHoveredDescription)] = description;

  data.painter->drawChildren(drawList, *root, screen);

  const LegacyTextContext text{&data, drawList, &screen};
  if (const std::optional<UiRect> rect = screen.findRect(uiKey(0, kSkillCreditCounter)))
    drawLegacyText(text, legacyfont::kFigures, {std::floor(rect->x1 + 20 * s), std::floor(rect->y0 + 2 * s)},
                   uicolour::kWhite, "0");

  const std::optional<UiRect> area = screen.findRect(uiKey(0, kSkillList));
  // Without the list area the hovered skill is kept as it was.
  if (!area) return;
  const SkillSections sections = data.skills ? skillSections(*data.skills, record) : SkillSections{};
  // Cleared before the sections are drawn, so a frame with no row under the pointer empties the
  // name and description on the next frame.
  state.hoveredSkill.clear();
  drawList->PushClipRect({area->x0, area->y0}, {area->x1, area->y1}, true);
  // Rows are 26 layout units tall and start at the list's top edge.
  SkillPanel panel{drawList, area->x0, area->x1, area->y0, 26 * s, *area, text, &screen, &state, &data, &record};
  panel.drawSkillLevel("Specialized Skills", sections.specialized, true);
  panel.drawSkillLevel("Trained Skills", sections.trained, true);
  panel.drawSkillLevel("Untrained Skills", sections.untrained, false);
  drawList->PopClipRect();
}

}  // namespace ve

/*
 * Computes skill levels from a character record and groups the skill table by training state. Each
 * group is sorted by name for the creation screen's skills and summary pages.
 */
#include "ui/char_skills_page.hpp"

#include <algorithm>
#include <cmath>

#include "gamedata/character_build.hpp"

namespace ve {

namespace {

float attributeOf(const CharacterRecord& record, uint32_t formulaId) {
  const int index = attributeIndexOfLegacyNumber(formulaId);
  // An unknown formula number contributes 0.
  return index < 0 ? 0.0f : record.attributes[static_cast<size_t>(index)];
}

void sortByName(std::vector<const SkillTableEntry*>& list) {
  // The sort is stable, so equal names keep their table order.
  std::stable_sort(list.begin(), list.end(),
                   [](const SkillTableEntry* a, const SkillTableEntry* b) { return a->name < b->name; });
}

}  // namespace

int32_t skillLevel(const SkillTableEntry& skill, const CharacterRecord& record) {
  const uint8_t state = skillState(record, skill.id);
  // State 2 adds 10, state 1 adds 5, and any other state adds nothing.
  const float bonus = state == 2 ? 10.0f : state == 1 ? 5.0f : 0.0f;
  float part = 0.0f;
  if (skill.attribute1 != 0) {
    const float second =
        skill.attribute2 == 0 ? 0.0f : static_cast<float>(skill.multiplier2) * attributeOf(record, skill.attribute2);
    // A zero divisor is treated as 1.
    const float divisor = skill.divisor == 0 ? 1.0f : static_cast<float>(skill.divisor);
    part = (static_cast<float>(skill.multiplier1) * attributeOf(record, skill.attribute1) + second) / divisor;
  }
  // Example: base 0, state 1, multipliers 1 and 1 on attributes of 30 and 30, and divisor 3. That
  // gives 60/3 = 20, plus 5, so 25.
  return static_cast<int32_t>(std::round(static_cast<float>(skill.baseValue) + (bonus + part)));
}

SkillSections skillSections(const std::vector<SkillTableEntry>& skills, const CharacterRecord& record) {
  SkillSections sections;
  for (const SkillTableEntry& skill : skills) {
    // Unnamed table entries are skipped.
    if (skill.name.empty()) continue;
    const uint8_t state = skillState(record, skill.id);
    (state == 2 ? sections.specialized : state == 1 ? sections.trained : sections.untrained).push_back(&skill);
  }
  sortByName(sections.specialized);
  sortByName(sections.trained);
  sortByName(sections.untrained);
  return sections;
}

}  // namespace ve

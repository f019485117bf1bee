#pragma once
// The skills page of the creation screen: every skill in three sections by the state the new
// character starts with, the starting levels, and the hovered skill's name and description.
#include <cstdint>
#include <vector>

#include "dat/spell_skill_tables.hpp"
#include "gamedata/character_record.hpp"
#include "ui/characters/char_gen_state.hpp"

namespace ve {

// Starting level: base + (10 specialized, 5 trained, else 0) + the attribute part of the
// skill's formula, rounded with halves away from zero. Formula ids: 1 Strength, 2 Endurance,
// 3 Quickness, 4 Coordination, 5 Focus, 6 Self; any other id counts 0.
int32_t skillLevel(const SkillTableEntry& skill, const CharacterRecord& record);

// The named skills of the table, by the record's state, each list sorted by name.
struct SkillSections {
  std::vector<const SkillTableEntry*> specialized;
  std::vector<const SkillTableEntry*> trained;
  std::vector<const SkillTableEntry*> untrained;
};
SkillSections skillSections(const std::vector<SkillTableEntry>& skills, const CharacterRecord& record);

// One frame of the page, the whole layout included.
void drawSkillsPanel(CharGenState& state, const CharScreenData& data, ImDrawList* drawList);

}  // namespace ve

#pragma once
// The build rules: a new character from a class template, equipping, loot, and what a run
// or bout needs from a character (item bonuses, effective attributes and magic flags, the
// usable schools and run skills). Pure functions of the character and the rules.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/spell_skill_tables.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

// Sums over the equipped catalogue items, each scaled by its upgrade level.
struct EquipmentBonuses {
  float damagePct = 0.0f;  // percent
  float armor = 0.0f;      // capped at itemBonuses.armor.maxArmor
  float maxHealth = 0.0f;
  float maxMana = 0.0f;
  float manaRegen = 0.0f;
  float healthRegen = 0.0f;
  float meleeDamage = 0.0f;
  float missileDamage = 0.0f;
  bool operator==(const EquipmentBonuses&) const = default;
};

// A character's effective values for a run; a clone's ranks come from its snapshot.
struct DerivedStats {
  std::array<float, kAttributeCount> attributes{};
  float warRanks = 0.0f;
  float lifeRanks = 0.0f;
  std::map<uint32_t, float> skillRanks;
  bool warSpecialized = true;
  bool lifeSpecialized = false;
  bool warTrained = true;
  bool lifeTrained = true;
  bool operator==(const DerivedStats&) const = default;
};

// What a character may use in a run.
struct Loadout {
  std::array<bool, 7> attributeFlags{false, true, true, true, true, true, true};  // 0 = always
  bool warTrained = true;
  bool lifeTrained = true;
  bool warSpecialized = true;
  bool lifeSpecialized = true;
  bool meleeUsable = false;
  bool missileUsable = false;
  std::vector<uint32_t> runSkills;
  std::map<uint32_t, bool> runSkillSpecialized;
  std::vector<float> spellLevelSkill;
  int32_t specializedOnlyFromLevel = 99;
  float specializedRankBonus = 1.0f;
  bool operator==(const Loadout&) const = default;
};

// The record attribute index of a legacy skill-formula attribute number (1 Strength,
// 2 Endurance, 3 Quickness, 4 Coordination, 5 Focus, 6 Self); -1 for none or unknown.
int attributeIndexOfLegacyNumber(uint32_t number);

// The state of a skill, 0 when the character does not list it.
uint8_t skillState(const CharacterRecord& record, uint32_t skillId);

CharacterRecord newCharacterRecord(const std::string& name, const std::string& heritage,
                                   const HeritageTemplate& classTemplate, int32_t gender,
                                   std::span<const SkillTableEntry> skillTable,
                                   const ProgressionRules& rules);

EquipmentBonuses equipmentBonuses(const CharacterRecord& record, const ProgressionRules& rules);
DerivedStats deriveStats(const CharacterRecord& record, const ProgressionRules& rules);
Loadout buildLoadout(const CharacterRecord& record, const ProgressionRules& rules);

}  // namespace ve

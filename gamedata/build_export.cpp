/*
 * Writes a character record as indented JSON with its keys in a fixed order. The order is schema
 * version, identity, attributes, non-zero skills, the spell list its magic schools allow, and
 * equipped items by slot name.
 */
#include "gamedata/build_export.hpp"

#include <algorithm>

#include "gamedata/character_build.hpp"
#include "gamedata/record_json.hpp"

namespace ve {

namespace {

// Indexed by equipment slot, so the order must match the slots of record.equipped.
constexpr const char* kSlotNames[kEquipSlotCount] = {"Weapon", "Head", "Chest", "Hands", "Legs",
                                                     "Feet",   "Neck", "Wrist", "Ring"};

// Spell ids of every level the character's schools allow, ability by ability.
OrderedJson spellList(const CharacterRecord& record, const GameConfig& config,
                      const ProgressionRules& rules) {
  OrderedJson spells = OrderedJson::array();
  for (const AbilityDef& ability : config.abilities) {
    const uint32_t school = ability.schoolWar ? rules.magicSkills.war : rules.magicSkills.life;
    const uint8_t state = skillState(record, school);
    if (state == 0) continue;
    const int64_t n =
        ability.maxLevel > 0 ? int64_t{ability.maxLevel} : static_cast<int64_t>(ability.spells.size());
    // Specialized schools (state 2) get every level. Otherwise the count stops below
    // specializedOnlyFromLevel: with it at 5 and 7 levels, 4 spells are listed, and a value of 1
    // or less lists none.
    const int64_t count = state == 2 ? n : std::min<int64_t>(int64_t{rules.specializedOnlyFromLevel} - 1, n);
    for (int64_t j = 1; j <= count; ++j) {
      if (ability.spells.empty()) {
        spells.push_back(0u);
      } else {
        // Levels past the last spell repeat it: with 3 spells and 5 levels the ids are the first,
        // second, third, third and third. An ability without spells lists a 0 per level.
        spells.push_back(ability.spells[std::min(static_cast<size_t>(j - 1), ability.spells.size() - 1)]);
      }
    }
  }
  return spells;
}

}  // namespace

std::string exportCharacterJson(const CharacterRecord& record, const GameConfig& config,
                                const ProgressionRules& rules) {
  OrderedJson out = OrderedJson::object();
  out["schemaVersion"] = rules.schemaVersion;
  out["name"] = record.name;
  out["heritage"] = record.heritage;
  out["class"] = record.className;
  out["gender"] = record.gender;
  OrderedJson attributes = OrderedJson::object();
  for (size_t i = 0; i < kAttributeCount; ++i) {
    OrderedJson attribute = OrderedJson::object();
    attribute["base"] = floatJson(record.attributes[i]);
    attribute["unlocked"] = record.attributeUnlocked[i] != 0;
    attributes[kAttributeNames[i]] = std::move(attribute);
  }
  out["attributes"] = std::move(attributes);
  OrderedJson skills = OrderedJson::array();
  for (const auto& [id, state] : record.skills) {
    if (state == 0) continue;
    OrderedJson skill = OrderedJson::object();
    skill["id"] = id;
    // Any non-zero state other than 2 is written as unlocked.
    skill["state"] = state == 2 ? "specialized" : "unlocked";
    skills.push_back(std::move(skill));
  }
  out["skills"] = std::move(skills);
  out["spells"] = spellList(record, config, rules);
  OrderedJson equipped = OrderedJson::object();
  for (size_t slot = 0; slot < kEquipSlotCount; ++slot) {
    // Empty slots are left out instead of written as 0.
    if (record.equipped[slot] != 0) equipped[kSlotNames[slot]] = record.equipped[slot];
  }
  out["equipped"] = std::move(equipped);
  return dumpIndented(out);
}

}  // namespace ve

#pragma once
// Small hand-made characters, items and rules for the build, shop, snapshot and
// validation tests.
#include <string>
#include <vector>

#include "gamedata/character_record.hpp"
#include "gamedata/json_read.hpp"
#include "gamedata/progression_rules.hpp"
#include "gamedata/rule_tables.hpp"

namespace ve::test {

// A character with a value different from the default in every field.
inline CharacterRecord sampleCharacter() {
  CharacterRecord r;
  r.id = 9007199254740993;  // above 2^53: must survive as an integer
  r.name = "Ysolde \"the Bold\"";
  r.heritage = "Aluvian";
  r.className = "Life Caster";
  r.gender = 1;
  r.attributes = {10.0f, 50.5f, 0.1f, 30.0f, 100.0f, 1e-7f};
  r.attributeUnlocked = {1, 0, 2, 0, 1, 0};
  r.skills = {{6, 2}, {33, 1}, {34, 0}, {4000000000u, 1}};
  r.classSkills = {6, 33};
  r.attributeTokens = 3;
  r.skillTokens = -1;
  r.specTokens = 2;
  r.collection = {300, 4000000000u, 7};
  r.equipped = {300, 0, 0, 0, 0, 0, 0, 7, 0};
  r.runs = 12;
  r.victories = 4;
  r.bossKills = 3;
  r.totalKills = 4000000000u;
  r.bestSeconds = 612.25f;
  r.pitWins = 5;
  r.pitLosses = 6;
  r.pyreals = -5000000000;
  r.itemLevels = {{300, 3}, {7, -2}};
  r.lastBuild = readKeptBuild(R"({"schemaVersion":2})");
  r.appearance.hair = 3;
  r.appearance.headgear = 2;
  r.appearance.footwearColor = -4;
  r.appearance.skinShade = 0.1f;
  r.appearance.footwearShade = 1.0f;
  return r;
}

inline ItemDef makeItem(uint32_t wcid, EquipSlot slot, std::string name = "item") {
  ItemDef item;
  item.wcid = wcid;
  item.slot = slot;
  item.name = std::move(name);
  return item;
}

// An ability row of school "war", "life", "melee" or "missile".
inline AbilityDef makeAbility(std::string key, const std::string& school, bool startUnlocked = false,
                              uint32_t maxLevel = 0, std::vector<uint32_t> spells = {}) {
  AbilityDef a;
  a.key = std::move(key);
  a.schoolWar = school == "war";
  a.schoolMelee = school == "melee";
  a.schoolMissile = school == "missile";
  a.startUnlocked = startUnlocked;
  a.maxLevel = maxLevel;
  a.spells = std::move(spells);
  return a;
}

// `text` (a JSON object) with one member set to the JSON `value`, or removed when it is null.
inline std::string withMember(const char* text, const char* key, const char* value) {
  Json doc = Json::parse(text);
  if (value) {
    doc[key] = Json::parse(value);
  } else {
    doc.erase(key);
  }
  return doc.dump();
}

}  // namespace ve::test

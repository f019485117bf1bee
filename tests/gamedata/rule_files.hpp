/*
 * Builds the smallest rule documents each loader accepts, and through GameFiles writes game.json,
 * waves.json and the vem creature and spell catalogues into one folder.
 */
#pragma once
// Smallest rule files that load, written into a temp data folder; a test changes the
// one member it is about before writing.
#include "gamedata/json_read.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve::test {

// The ids appear in three accepted forms: a plain number, a "0x" hex string and a bare hex string.
inline Json minimalGameJson() {
  return Json::parse(R"({
    "player": {"setup": 33554433},
    "skills": {"war": {"id": 34}, "life": {"id": 33}},
    "xp": {}, "levelUp": {}, "abilities": [],
    "archetypes": {"swarmer": {"creatures": []}, "brute": {"creatures": []},
                   "charger": {"creatures": []}},
    "enemy": {}, "boss": {"creature": 212},
    "portal": {"setup": "0x02001541"}, "pickup": {"setup": "02000179"}, "rewards": {}
  })");
}

// Starts from the minimal documents; a test changes one member and then calls writeTo.
struct GameFiles {
  Json game = minimalGameJson();
  Json waves = Json::parse(R"({"waves": []})");
  Json creatures = Json::parse(R"({"creatures": []})");
  Json spells = Json::parse(R"({"spells": []})");

  // Paths are relative to the folder, and the two catalogues go under vem/.
  void writeTo(const TempFolder& folder) const {
    folder.write("game.json", game.dump(2));
    folder.write("waves.json", waves.dump(2));
    folder.write("vem/creatures.json", creatures.dump(2));
    folder.write("vem/spells.json", spells.dump(2));
  }
};

// Every member here is one the progression loader requires; removing any of them makes the load
// fail.
inline Json minimalProgressionJson() {
  return Json::parse(R"({"skillUnlockCost": {}, "magicSkills": {}, "runSkills": [],
    "tokens": {"bossKill": {}, "victory": {}, "milestones": []}, "drops": {},
    "itemBonuses": {"caster": {}, "melee": {}, "armor": {}, "Ring": {}, "Wrist": {}, "Neck": {}}})");
}

inline Json minimalBiomeJson() {
  return Json::parse(R"({"terrain": {"layers": []}, "heightmap": {}, "scatter": [],
    "landmarks": {"templates": []},
    "interactables": {"chest": {"id": "0x02000A00"}, "shrine": {"id": "0x02000B00"}}})");
}

}  // namespace ve::test

/*
 * Tests exportCharacterJson, which renders a CharacterRecord as indented JSON text with a schema
 * version, per-attribute base and unlocked flag, trained skills, a spell list and worn items keyed
 * by slot name. One test pins the full text of an untrained character; the rest parse the text
 * back with the exported helper and check single fields. SpellsPerSchoolState shows how an
 * ability's school state and max level choose which spells are listed.
 */
#include "gamedata/build_export.hpp"

#include <gtest/gtest.h>

#include "gamedata/json_read.hpp"
#include "tests/gamedata/character_fixtures.hpp"

namespace ve {
namespace {

// Skill ids the exporter reads for War Magic and Life Magic states.
constexpr uint32_t kWar = 34;
constexpr uint32_t kLife = 33;

AbilityDef exportAbility(std::string key, bool war, uint32_t maxLevel, std::vector<uint32_t> spells) {
  // A war or life ability with a given level cap and spell list, for the spell expansion cases.
  return test::makeAbility(std::move(key), war ? "war" : "life", false, maxLevel, std::move(spells));
}

TEST(BuildExport, NothingTrainedText) {
  CharacterRecord r;
  r.name = "Ann";
  r.heritage = "Sho";
  r.className = "Soldier";
  r.gender = 1;
  // Whole floats print with .0 and 0.5 keeps its fraction.
  r.attributes = {10.0f, 0.5f, 0, 0, 0, 100.0f};
  // Any nonzero unlocked value, here 2, exports as true.
  r.attributeUnlocked = {1, 0, 0, 0, 0, 2};
  // Skill 6 is untrained (state 0), so skills stay empty; no trained school leaves spells empty
  // and all-zero slots leave equipped as {}.
  r.skills = {{6, 0}};
  GameConfig config;
  config.abilities = {exportAbility("bolt", true, 2, {7, 8})};
  EXPECT_EQ(exportCharacterJson(r, config, ProgressionRules{}),
            "{\n"
            "  \"schemaVersion\": 2,\n"
            "  \"name\": \"Ann\",\n"
            "  \"heritage\": \"Sho\",\n"
            "  \"class\": \"Soldier\",\n"
            "  \"gender\": 1,\n"
            "  \"attributes\": {\n"
            "    \"Strength\": {\n      \"base\": 10.0,\n      \"unlocked\": true\n    },\n"
            "    \"Endurance\": {\n      \"base\": 0.5,\n      \"unlocked\": false\n    },\n"
            "    \"Coordination\": {\n      \"base\": 0.0,\n      \"unlocked\": false\n    },\n"
            "    \"Quickness\": {\n      \"base\": 0.0,\n      \"unlocked\": false\n    },\n"
            "    \"Focus\": {\n      \"base\": 0.0,\n      \"unlocked\": false\n    },\n"
            "    \"Self\": {\n      \"base\": 100.0,\n      \"unlocked\": true\n    }\n"
            "  },\n"
            "  \"skills\": [],\n"
            "  \"spells\": [],\n"
            "  \"equipped\": {}\n"
            "}");
}

// Parsing sorts object keys, so checks of key order have to look at the raw text instead.
Json exported(const CharacterRecord& r, const std::vector<AbilityDef>& abilities) {
  GameConfig config;
  config.abilities = abilities;
  return Json::parse(exportCharacterJson(r, config, ProgressionRules{}));
}

TEST(BuildExport, SkillsAndWornItems) {
  CharacterRecord r;
  // States 1 and 2 become "unlocked" and "specialized", state 0 is left out, and the list comes
  // out sorted by id.
  r.skills = {{9, 2}, {3, 1}, {5, 0}};
  r.equipped[8] = 123;
  Json doc = exported(r, {});
  EXPECT_EQ(doc["skills"],
            Json::parse(R"([{"id": 3, "state": "unlocked"}, {"id": 9, "state": "specialized"}])"));
  EXPECT_EQ(doc["equipped"].dump(), R"({"Ring":123})");
  // Slot 0 is Weapon, 6 Neck and 8 Ring; the raw text below keeps slot order while the parsed dump
  // is alphabetical.
  r.equipped = {1, 0, 0, 0, 0, 0, 5, 0, 2};
  EXPECT_EQ(exported(r, {})["equipped"].dump(), R"({"Neck":5,"Ring":2,"Weapon":1})");  // sorted by the reader
  EXPECT_NE(exportCharacterJson(r, GameConfig{}, ProgressionRules{})
                .find("\"equipped\": {\n    \"Weapon\": 1,\n    \"Neck\": 5,\n    \"Ring\": 2\n  }"),
            std::string::npos);
}

TEST(BuildExport, SpellsPerSchoolState) {
  const std::vector<uint32_t> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case {
    const char* why;
    uint8_t life;
    AbilityDef row;
    std::vector<uint32_t> spells;
  };
  const AbilityDef melee = test::makeAbility("strike", "melee", false, 2);
  // With ten spells and cap 10, a trained school lists spells 1 to 6; maxLevel 0 falls back to the
  // spell count; a cap of 5 over three spells repeats the last.
  const Case cases[] = {
      {"trained stops before the specialized levels", 1, exportAbility("heal", false, 10, ten), {1, 2, 3, 4, 5, 6}},
      {"specialized gets all", 2, exportAbility("heal", false, 10, ten), ten},
      {"maxLevel 0 counts the spells", 2, exportAbility("heal", false, 0, {4, 5, 6}), {4, 5, 6}},
      {"last spell repeats", 2, exportAbility("heal", false, 5, {4, 5, 6}), {4, 5, 6, 6, 6}},
      {"untrained gives nothing", 0, exportAbility("heal", false, 10, ten), {}},
      {"melee reads Life Magic; no spells give zeros", 1, melee, {0, 0}},
  };
  for (const Case& c : cases) {
    CharacterRecord r;
    // War Magic stays untrained so only the Life state decides each case.
    r.skills = {{kLife, c.life}, {kWar, 0}};
    EXPECT_EQ(exported(r, {c.row})["spells"].get<std::vector<uint32_t>>(), c.spells) << c.why;
  }
  CharacterRecord war;
  war.skills = {{kWar, 1}};
  // Trained War Magic lists bolt's only spell twice for its cap of 2; heal adds nothing because
  // the record has no Life Magic entry.
  EXPECT_EQ(exported(war, {exportAbility("bolt", true, 2, {7}), exportAbility("heal", false, 2, {8})})["spells"],
            Json::parse("[7, 7]"));
}

}  // namespace
}  // namespace ve

/*
 * Checks how rule-table rows are read from JSON, and how loadGameConfig combines the files that a
 * GameFiles fixture writes into a temporary folder. The single-row readers are fed parsed literals
 * directly. The load tests write whole folders and read back a GameConfig. Failure tests compare
 * exact messages: a reader error starts with the quoted key path that failed, followed by the JSON
 * library's text. A load error adds the file name in front of that, so any change of wording
 * breaks these tests.
 */
#include "gamedata/rule_tables.hpp"

#include <gtest/gtest.h>

#include "gamedata/game_config.hpp"
#include "tests/support/thrown.hpp"
#include "tests/gamedata/rule_files.hpp"

namespace ve {
namespace {

using test::thrownMessage;
using test::GameFiles;
using test::TempFolder;

// Parses the literal before calling readAbility, so malformed JSON would throw from the parser
// rather than from the reader; every ability case except the cast-animation one goes through here.
AbilityDef parseAbility(const char* json) { return readAbility(Json::parse(json)); }

TEST(ReadAbility, SchoolFlags) {
  struct Case {
    const char* json;
    bool war, melee, missile;
  };
  // Without a school key the ability counts as war school. A named school sets only its own flag,
  // and any other name, such as life, sets none.
  const Case cases[] = {
      {R"({"key": "a", "kind": "streak"})", true, false, false},
      {R"({"key": "a", "kind": "streak", "school": "life"})", false, false, false},
      {R"({"key": "a", "kind": "melee", "school": "melee"})", false, true, false},
      {R"({"key": "a", "kind": "shot", "school": "missile"})", false, false, true},
  };
  for (const Case& c : cases) {
    AbilityDef a = parseAbility(c.json);
    EXPECT_EQ(a.schoolWar, c.war) << c.json;
    EXPECT_EQ(a.schoolMelee, c.melee) << c.json;
    EXPECT_EQ(a.schoolMissile, c.missile) << c.json;
  }
  // A school given as a number is a type error, reported with the key name in quotes ahead of the
  // library message.
  EXPECT_EQ(thrownMessage<std::exception>([] { parseAbility(R"({"key": "a", "kind": "arc", "school": 1})"); }),
            "\"school\": [json.exception.type_error.302] type must be string, but is number");
}

TEST(ParseAbilityKind, ExactLowerCaseNames) {
  // Matching is exact and case-sensitive, so "Ring" and the empty string both give Other rather
  // than failing.
  const std::pair<const char*, AbilityKind> cases[] = {
      {"streak", AbilityKind::Streak}, {"arc", AbilityKind::Arc},     {"ring", AbilityKind::Ring},
      {"heal", AbilityKind::Heal},     {"regen", AbilityKind::Regen}, {"armor", AbilityKind::Armor},
      {"melee", AbilityKind::Melee},   {"shot", AbilityKind::Shot},   {"Ring", AbilityKind::Other},
      {"", AbilityKind::Other},
  };
  for (auto [text, kind] : cases) EXPECT_EQ(parseAbilityKind(text), kind) << text;
}

TEST(ReadAbility, CastAnimation) {
  struct Case {
    const char* value;
    uint32_t horde, pit;
  };
  // A bare value is used for both horde and pit. In the object form a missing horde reads as 211
  // and a null pit as 0. A whole null gives 0 for both, and a hex string such as "0x10" reads as
  // 16.
  const Case cases[] = {
      {"305", 305, 305},
      {R"({"pit": null})", 211, 0},
      {"null", 0, 0},
      {R"({"horde": "0x10", "pit": 7})", 16, 7},
  };
  for (const Case& c : cases) {
    // Each case text is spliced in as the castAnimation value of an otherwise minimal arc ability.
    std::string json = std::string(R"({"key": "a", "kind": "arc", "castAnimation": )") + c.value + "}";
    AbilityDef a = readAbility(Json::parse(json));
    EXPECT_EQ(a.castAnimation.horde, c.horde) << c.value;
    EXPECT_EQ(a.castAnimation.pit, c.pit) << c.value;
  }
  // Leaving castAnimation out altogether gives a value-initialized CastAnimation.
  EXPECT_EQ(parseAbility(R"({"key": "a", "kind": "arc"})").castAnimation, CastAnimation{});
}

TEST(ReadAbility, DefaultsAndTint) {
  AbilityDef a = parseAbility(R"({"key": "a", "kind": "arc"})");
  AbilityDef expected;
  expected.key = "a";
  expected.kind = AbilityKind::Arc;
  // Only key and kind are given, so comparing the whole struct shows that the reader leaves every
  // other field at its AbilityDef default.
  EXPECT_EQ(a, expected);
  // A two-entry tint fails when index 2 is asked for, so tint needs at least three entries.
  EXPECT_EQ(thrownMessage<std::exception>([] { parseAbility(R"({"key": "a", "kind": "arc", "tint": [1, 0]})"); }),
            "\"tint\": [json.exception.out_of_range.401] array index 2 is out of range");
  // kind is required: without it the not-found error is raised, with the key path in front.
  EXPECT_EQ(thrownMessage<std::exception>([] { parseAbility(R"({"key": "a"})"); }),
            "\"kind\": [json.exception.out_of_range.403] key 'kind' not found");
}

TEST(ReadArchetype, CreaturesWalkedAsATable) {
  struct Case {
    const char* json;
    std::vector<int32_t> creatures;
  };
  // creatures is walked as a table. A single number becomes a one-element list and null an empty
  // one. Array entries are converted to integers, so 2.5 becomes 2 and true becomes 1. An object's
  // values come in key order, so {"b": 4, "a": 3} gives 3, 4.
  const Case cases[] = {
      {R"({"creatures": 12})", {12}},
      {R"({"creatures": null})", {}},
      {R"({"creatures": [1, 2.5, true]})", {1, 2, 1}},
      {R"({"creatures": {"b": 4, "a": 3}})", {3, 4}},
  };
  for (const Case& c : cases) {
    ArchetypeConfig row;
    readArchetype(Json::parse(c.json), row);
    EXPECT_EQ(row.creatures, c.creatures) << c.json;
  }
  ArchetypeConfig row;
  // The key must be present, even though a null value is accepted.
  EXPECT_EQ(thrownMessage<std::exception>([&] { readArchetype(Json::parse("{}"), row); }),
            "\"creatures\": [json.exception.out_of_range.403] key 'creatures' not found");
  // A string entry is refused with a type error rather than skipped.
  EXPECT_EQ(thrownMessage<std::exception>([&] { readArchetype(Json::parse(R"({"creatures": ["x"]})"), row); }),
            "\"creatures\": [json.exception.type_error.302] type must be number, but is string");
}

TEST(ReadSpell, NullProjectileSetupIsIgnored) {
  // A null projectileSetup leaves the field at 0, and numProjectiles keeps its default of 1.
  SpellDef s = readSpell(Json::parse(R"({"id": 7, "name": "Flame Bolt", "projectileSetup": null})"));
  EXPECT_EQ(s.projectileSetup, 0u);
  EXPECT_EQ(s.numProjectiles, 1u);
  // A hex string is accepted and read as the number it spells.
  s = readSpell(Json::parse(R"({"id": 7, "name": "Flame Bolt", "projectileSetup": "0x02000A01"})"));
  EXPECT_EQ(s.projectileSetup, 0x02000A01u);
  EXPECT_EQ(thrownMessage<std::exception>([] { readSpell(Json::parse(R"({"id": 7, "name": 7})")); }),
            "\"name\": [json.exception.type_error.302] type must be string, but is number");
}

TEST(LoadGameConfig, SpellProjectileModelsReplaceAbilityModels) {
  GameFiles files;
  // Each ability takes the projectileSetup of the first of its spells that has one. "own" gets 700
  // from the first id-7 row, not 701 from the duplicate. "second" skips spell 8, which has none,
  // and takes 900 from 9. "none" finds nothing in 8 or the unknown 99 and keeps 100. "empty" has
  // no spells and keeps 100.
  files.game["abilities"] = Json::parse(R"([
    {"key": "own", "kind": "streak", "model": 100, "spells": [7]},
    {"key": "second", "kind": "streak", "model": 100, "spells": [8, 9]},
    {"key": "none", "kind": "streak", "model": 100, "spells": [8, 99]},
    {"key": "empty", "kind": "streak", "model": 100}
  ])");
  files.spells = Json::parse(R"({"spells": [
    {"id": 7, "name": "a", "projectileSetup": 700},
    {"id": 8, "name": "b"},
    {"id": 9, "name": "c", "projectileSetup": 900},
    {"id": 7, "name": "d", "projectileSetup": 701}
  ]})");
  TempFolder temp;
  files.writeTo(temp);
  GameConfig config;
  std::string error;
  ASSERT_TRUE(loadGameConfig(temp.path(), config, &error)) << error;
  ASSERT_EQ(config.abilities.size(), 4u);
  EXPECT_EQ(config.abilities[0].model, 700u);
  EXPECT_EQ(config.abilities[1].model, 900u);
  EXPECT_EQ(config.abilities[2].model, 100u);
  EXPECT_EQ(config.abilities[3].model, 100u);
}

TEST(LoadGameConfig, WavesCreaturesAndTiers) {
  GameFiles files;
  // A bare number in the waves array is accepted and becomes a default WaveDef, as the bare 7 in
  // the tier groups becomes a default TierGroup.
  files.waves =
      Json::parse(R"({"waves": [5, {"minute": 2, "mix": {"brute": 2}, "group": 4, "elite": true}]})");
  // Both creatures share wcid 3, and findCreature returns the first, Drudge. paletteBase 67108864
  // is the same value as 0x04000000, and a hex string setup is accepted.
  files.creatures = Json::parse(R"({"creatures": [
    {"wcid": 3, "name": "Drudge", "setup": "0x02000100", "paletteBase": 67108864},
    {"wcid": 3, "name": "Second", "setup": 1}
  ]})");
  files.game["tiers"] = Json::parse(R"({"groups": [7, {"creatures": [3], "healthScale": 2}]})");
  TempFolder temp;
  files.writeTo(temp);
  GameConfig config;
  std::string error;
  ASSERT_TRUE(loadGameConfig(temp.path(), config, &error)) << error;
  ASSERT_EQ(config.waves.size(), 2u);
  EXPECT_EQ(config.waves[0], WaveDef{});  // a bare number is a row of defaults
  EXPECT_EQ(config.waves[1].mix.at("brute"), 2.0f);
  EXPECT_TRUE(config.waves[1].elite);
  ASSERT_EQ(config.tiers.groups.size(), 2u);
  EXPECT_EQ(config.tiers.groups[0], TierGroup{});
  EXPECT_EQ(config.tiers.groups[1].healthScale, 2.0f);
  const CreatureDef* drudge = config.findCreature(3);
  ASSERT_NE(drudge, nullptr);
  EXPECT_EQ(drudge->name, "Drudge");
  EXPECT_EQ(drudge->paletteBase, 0x04000000u);
  // An unknown wcid gives nullptr rather than throwing.
  EXPECT_EQ(config.findCreature(4), nullptr);
}

TEST(LoadGameConfig, TableErrorTexts) {
  struct Case {
    const char* waves;
    const char* creatures;
    const char* spells;
    const char* error;
  };
  // Each case writes only the file it sets and leaves the others at their GameFiles defaults.
  // Messages name the file and the failing row by index, so the second waves case reports waves[1]
  // after an accepted empty row. Range checks use their own wording. A non-object creature row
  // fails at its first key, and a bad hex string carries the stoul message.
  const Case cases[] = {
      {R"({"waves": [{"group": 0}]})", nullptr, nullptr, "waves.json: \"waves[0].group\" must lie in 1..100"},
      {R"({"waves": [{}, {"group": 0}]})", nullptr, nullptr,
       "waves.json: \"waves[1].group\" must lie in 1..100"},
      {R"({"waves": [{"mix": [1]}]})", nullptr, nullptr,
       "waves.json: \"waves[0].mix\": [json.exception.type_error.302] type must be object, but is array"},
      {"{}", nullptr, nullptr,
       "waves.json: \"waves\": [json.exception.out_of_range.403] key 'waves' not found"},
      {nullptr, R"({"creatures": [{"wcid": 1, "name": "x"}]})", nullptr,
       "creatures.json: \"creatures[0].setup\": [json.exception.out_of_range.403] key 'setup' not found"},
      {nullptr, R"({"creatures": ["x"]})", nullptr,
       "creatures.json: \"creatures[0].wcid\": [json.exception.type_error.304] cannot use at() with string"},
      {nullptr, nullptr, R"({"spells": [{"id": 1}]})",
       "spells.json: \"spells[0].name\": [json.exception.out_of_range.403] key 'name' not found"},
      {nullptr, nullptr, R"({"spells": [{"id": 1, "name": "x", "projectileSetup": "-"}]})",
       "spells.json: \"spells[0].projectileSetup\": invalid stoul argument"},
  };
  for (const Case& c : cases) {
    GameFiles files;
    if (c.waves) files.waves = Json::parse(c.waves);
    if (c.creatures) files.creatures = Json::parse(c.creatures);
    if (c.spells) files.spells = Json::parse(c.spells);
    TempFolder temp;
    files.writeTo(temp);
    GameConfig config;
    std::string error;
    EXPECT_FALSE(loadGameConfig(temp.path(), config, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace ve

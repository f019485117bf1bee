/*
 * Checks loadGameConfig, which resets a GameConfig to its defaults and then reads game.json,
 * waves.json, vem/creatures.json and vem/spells.json from a folder. Keys that are present
 * overwrite defaults, and some blocks and keys are required. A failure returns false with a
 * message that names the file and the dotted key path, followed by the JSON library's text or a
 * range rule. GameFiles supplies minimal valid files that each test edits before writing them into
 * a temporary folder.
 */
#include "gamedata/game_config.hpp"

#include <gtest/gtest.h>

#include "tests/gamedata/rule_files.hpp"

namespace ve {
namespace {

using test::GameFiles;
using test::TempFolder;

struct LoadedConfig {
  bool ok = false;
  std::string error;
  GameConfig config;
};

// Writes the files and loads them in one call, keeping the result, the error text and the config.
LoadedConfig loadConfigFiles(const GameFiles& files) {
  TempFolder temp;
  files.writeTo(temp);
  LoadedConfig l;
  l.ok = loadGameConfig(temp.path(), l.config, &l.error);
  return l;
}

// The minimal files change nothing, so the result equals a default GameConfig. The checks below
// pin some of those defaults.
TEST(LoadGameConfig, MinimalFilesLeaveEveryDefault) {
  LoadedConfig l = loadConfigFiles(GameFiles{});
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.config, GameConfig{});
  EXPECT_EQ(l.config.player.setup, 0x02000001u);
  EXPECT_EQ(l.config.classTemplate, "War Mage");
  EXPECT_EQ(l.config.miniBoss.atSeconds, (std::vector<float>{300.0f, 600.0f}));
  EXPECT_EQ(l.config.choiceOptions.costs, (std::vector<int32_t>{100, 250, 500}));
  EXPECT_EQ(l.config.boss.health, 6500.0f);
}

TEST(LoadGameConfig, ReadsBlocksAndIds) {
  GameFiles files;
  files.game["player"] = {{"setup", "0x02000002"}, {"baseSpeed", 7}};
  files.game["skills"]["specializedBonus"] = 20;  // only the one inside "war" counts
  files.game["skills"]["war"]["trainedBonus"] = 6;
  files.game["miniBoss"] = {{"atSeconds", {120}}};
  files.game["runSeconds"] = 600;
  files.game["levelUp"]["attributes"] = {"Strength", "Self"};
  files.game["lifestone"] =
      Json::parse(R"({"choices": 2, "powerups": [{"key": "haste", "effect": "speed", "amount": 0.2}]})");
  LoadedConfig l = loadConfigFiles(files);
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.config.player.setup, 0x02000002u);
  EXPECT_EQ(l.config.player.baseSpeed, 7.0f);
  // specializedBonus at the skills level is ignored, so war keeps its default of 10.
  EXPECT_EQ(l.config.skills.war.specializedBonus, 10.0f);
  EXPECT_EQ(l.config.skills.war.trainedBonus, 6.0f);
  EXPECT_EQ(l.config.miniBoss.atSeconds, std::vector<float>{120.0f});
  EXPECT_EQ(l.config.runSeconds, 600.0f);
  EXPECT_EQ(l.config.levelUp.attributes, (std::vector<std::string>{"Strength", "Self"}));
  ASSERT_EQ(l.config.lifestone.powerups.size(), 1u);
  EXPECT_EQ(l.config.lifestone.powerups[0].effect, "speed");
  // amountStep comes out as 0.1 although only amount, 0.2, was given.
  EXPECT_EQ(l.config.lifestone.powerups[0].amountStep, 0.1f);

  // The same setup id written as the decimal number 33554434 equals 0x02000002.
  files.game["player"]["setup"] = 33554434;
  EXPECT_EQ(loadConfigFiles(files).config.player.setup, 0x02000002u);
}

// Loading again into a config that already holds results gives the same config, so lists such as
// powerups are replaced, not added to.
TEST(LoadGameConfig, LoadingTwiceEqualsLoadingOnce) {
  GameFiles files;
  files.game["lifestone"] = Json::parse(R"({"powerups": [{"key": "a", "effect": "heal"}]})");
  files.waves = Json::parse(R"({"waves": [{"minute": 1}]})");
  TempFolder temp;
  files.writeTo(temp);
  GameConfig once, twice;
  ASSERT_TRUE(loadGameConfig(temp.path(), once));
  ASSERT_TRUE(loadGameConfig(temp.path(), twice));
  ASSERT_TRUE(loadGameConfig(temp.path(), twice));
  EXPECT_EQ(once, twice);
  EXPECT_EQ(twice.lifestone.powerups.size(), 1u);
}

TEST(LoadGameConfig, AnimationTogglesFalseAndNullTurnOff) {
  struct Case {
    const char* hitReact;
    bool horde, pit;
  };
  // false or null switches both parts off, and true or an empty object leaves both on. Inside an
  // object each key sets its own part: null or false turns it off, and a number such as 1 leaves
  // it on. playerDeath is not given and stays at its default.
  const Case cases[] = {
      {"false", false, false},
      {"null", false, false},
      {"true", true, true},
      {"{}", true, true},
      {R"({"pit": null})", true, false},
      {R"({"horde": false, "pit": 1})", false, true},
  };
  for (const Case& c : cases) {
    GameFiles files;
    files.game["animations"] = {{"hitReact", Json::parse(c.hitReact)}};
    LoadedConfig l = loadConfigFiles(files);
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.config.animations.hitReact.horde, c.horde) << c.hitReact;
    EXPECT_EQ(l.config.animations.hitReact.pit, c.pit) << c.hitReact;
    EXPECT_EQ(l.config.animations.playerDeath, AnimationToggle{});
  }
}

TEST(LoadGameConfig, RequiredBlockGivenAsNumberFailsOnlyWhereAKeyIsRequired) {
  GameFiles files;
  // A non-object "xp" is passed over, since none of its keys is required, so xp.first keeps 10.
  // "boss" requires "creature", and at() on a number throws.
  files.game["xp"] = 5;
  LoadedConfig l = loadConfigFiles(files);
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.config.xp.first, 10.0f);
  files.game["boss"] = 5;
  EXPECT_EQ(loadConfigFiles(files).error,
            "game.json: \"boss.creature\": [json.exception.type_error.304] cannot use at() with number");
}

TEST(LoadGameConfig, ErrorTexts) {
  struct Case {
    const char* member;
    Json value;  // null removes the member
    const char* error;
  };
  // Messages read game.json: "path": followed by the exception text. Paths use dots for members
  // and [n] for array entries. Range rules instead end with "must lie in" and the allowed span.
  // Setup text that is not a number fails in stoul.
  const Case cases[] = {
      {"player", nullptr, "game.json: \"player\": [json.exception.out_of_range.403] key 'player' not found"},
      {"rewards", nullptr,
       "game.json: \"rewards\": [json.exception.out_of_range.403] key 'rewards' not found"},
      {"skills", Json::parse(R"({"war": {"id": 34}})"),
       "game.json: \"skills.life\": [json.exception.out_of_range.403] key 'life' not found"},
      {"runSeconds", "long",
       "game.json: \"runSeconds\": [json.exception.type_error.302] type must be number, but is string"},
      {"player", Json::parse(R"({"setup": "player"})"),
       "game.json: \"player.setup\": invalid stoul argument"},
      {"jump", Json::parse(R"({"gravity": null})"),
       "game.json: \"jump.gravity\": [json.exception.type_error.302] type must be number, but is null"},
      {"lifestone", Json::parse(R"({"powerups": [{"key": "a"}]})"),
       "game.json: \"lifestone.powerups[0].effect\": [json.exception.out_of_range.403] key 'effect' not "
       "found"},
      {"lifestone", Json::parse(R"({"singleUse": 1})"),
       "game.json: \"lifestone.singleUse\": [json.exception.type_error.302] type must be boolean, but is "
       "number"},
      {"abilities", Json::parse("[3]"),
       "game.json: \"abilities[0].key\": [json.exception.type_error.304] cannot use at() with number"},
      {"archetypes", Json::parse(R"({"swarmer": {"creatures": []}, "brute": {"creatures": []}})"),
       "game.json: \"archetypes.charger\": [json.exception.out_of_range.403] key 'charger' not found"},
      {"archetypes",
       Json::parse(R"({"swarmer": {"creatures": []}, "brute": {}, "charger": {"creatures": []}})"),
       "game.json: \"archetypes.brute.creatures\": [json.exception.out_of_range.403] key 'creatures' not "
       "found"},
      {"tiers", Json::parse(R"({"periodSeconds": 60})"),
       "game.json: \"tiers.groups\": [json.exception.out_of_range.403] key 'groups' not found"},
      {"xp", Json::parse(R"({"first": 0})"),
       "game.json: \"xp\" (\"first\", \"growth\", \"flat\") lets the experience a level needs fall to 0"},
      {"abilities", Json::parse(R"([{"key": "bolt", "kind": "streak", "speed": 0}])"),
       "game.json: \"abilities[0].speed\" must lie in 0.01..1000"},
      {"choiceOptions", Json::parse(R"({"costs": [100, -5]})"),
       "game.json: \"choiceOptions.costs[1]\" must lie in 0..1000000000"},
  };
  for (const Case& c : cases) {
    GameFiles files;
    // A null value deletes the member, so the messages for missing required keys can be checked.
    if (c.value.is_null()) {
      files.game.erase(c.member);
    } else {
      files.game[c.member] = c.value;
    }
    LoadedConfig l = loadConfigFiles(files);
    EXPECT_FALSE(l.ok) << c.member;
    EXPECT_EQ(l.error, c.error) << c.member;
  }
}

// Refused exactly when some level's need (first * growth^p + flat * p) is 0 or less, or the
// needs shrink toward 0, since levelling would then never stop.
TEST(LoadGameConfig, XpRefusedOnlyWhenALevelWouldNeedNoExperience) {
  struct Case {
    float first, growth, flat;
    bool loads;
  };
  // p is the level minus one. So {10, 1, -1} needs 10 - p, which reaches 0 at p = 10, level 11.
  // For {10, -0.5, 4}, level 2 needs -5 + 4 = -1. For {10, 1.1, -2}, levels 8 and 9 need 10·1.1^7
  // - 14 ≈ 5.49 and 10·1.1^8 - 16 ≈ 5.44. With growth 0, level 1 still needs first, since {10, 0,
  // 3} loads.
  const Case cases[] = {
      {10, 1.16f, 4, true},   // the shipped values
      {10, 0, 3, true},       // the flat part alone
      {10, 1, 0, true},       // the same need at every level
      {10, 1.16f, -1, true},  // the power outgrows a falling flat part
      {10, 1.1f, -2, true},   // lowest need, about 5.4, at levels 8 and 9
      {10, -0.5f, 8, true},   // odd powers outweighed by the flat part
      {0, 1.16f, 4, false},   // level 1
      {10, 0, 0, false},      // level 2
      {10, 0.5f, 0, false},   // needs shrink toward 0
      {10, 1, -1, false},     // 0 at level 11
      {10, 1.1f, -3, false},  // below 0 from level 7 to 18 only
      {10, -0.5f, 4, false},  // below 0 at level 2
      {10, -2, 100, false},   // odd powers win in the end
  };
  for (const Case& c : cases) {
    GameFiles files;
    files.game["xp"] = {{"first", c.first}, {"growth", c.growth}, {"flat", c.flat}};
    LoadedConfig l = loadConfigFiles(files);
    EXPECT_EQ(l.ok, c.loads) << c.first << " " << c.growth << " " << c.flat;
    if (!c.loads) {
      EXPECT_EQ(
          l.error,
          "game.json: \"xp\" (\"first\", \"growth\", \"flat\") lets the experience a level needs fall to 0");
    }
  }
}

TEST(LoadGameConfig, MissingFilesAreNamed) {
  // Each of the four files is removed in turn from an otherwise complete set, and the error must
  // name its full path.
  for (const char* file : {"game.json", "waves.json", "vem/creatures.json", "vem/spells.json"}) {
    TempFolder temp;
    GameFiles{}.writeTo(temp);
    std::filesystem::remove(temp.path() / file);
    GameConfig config;
    std::string error;
    EXPECT_FALSE(loadGameConfig(temp.path(), config, &error));
    EXPECT_EQ(error, "cannot open " + (temp.path() / file).string());
  }
}

TEST(LoadGameConfig, ErrorStringIsOptional) {
  TempFolder temp;
  GameConfig config;
  config.runSeconds = 1.0f;
  // An empty folder fails, and no error string is needed to report it.
  EXPECT_FALSE(loadGameConfig(temp.path(), config));
  EXPECT_EQ(config.runSeconds, 900.0f);  // reset before the file is opened
}

}  // namespace
}  // namespace ve

/*
 * Tests the table of allowed ranges: the rows from ruleRanges, the walk forEachRuleValue makes
 * along a row's path, entryCount, and checkRuleRanges. checkRuleRanges throws a message naming the
 * file, the key path and the range. The tests check that the rows are consistent, that every
 * number in the shipped files is covered by a row and fits it, and the exact refusal texts. They
 * also cover the bounds on table sizes, and that the settings loaders check ranges before they
 * assign any field.
 */
#include "gamedata/rule_ranges.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "gamedata/biome.hpp"
#include "gamedata/camera_settings.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "gamedata/data_folder.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/pit_tuning.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;

const fs::path kRangesDataDir = fs::path(VE_SOURCE_DIR) / "data";

// Collects the address of every number in the document, depth first, to compare with the values
// forEachRuleValue reaches. The addresses stay valid only while the document is unchanged.
void collectNumbers(const Json& value, std::vector<const Json*>& out) {
  if (value.is_number()) out.push_back(&value);
  if (value.is_structured()) {
    for (const Json& child : value) collectNumbers(child, out);
  }
}

// Each row needs finite bounds in order and a reason, and a file and path pair may appear only
// once.
TEST(RuleRanges, RowsAreFiniteAndTheirPathsUnique) {
  std::set<std::pair<RuleFile, std::string>> seen;
  for (const RuleRange& row : ruleRanges()) {
    EXPECT_TRUE(std::isfinite(row.least) && std::isfinite(row.most)) << row.path;
    EXPECT_LE(row.least, row.most) << row.path;
    EXPECT_NE(std::string(row.reason), "") << row.path;
    EXPECT_TRUE(seen.insert({row.file, row.path}).second) << "twice: " << row.path;
  }
}

// Every number of the shipped files has its row and lies inside it, so a key added to a file
// without a range shows here.
TEST(RuleRanges, EveryShippedNumberHasARowAndFitsIt) {
  for (const RuleFile file : {RuleFile::Game, RuleFile::Waves, RuleFile::Creatures, RuleFile::Spells,
                              RuleFile::Biome, RuleFile::Progression, RuleFile::Items}) {
    const Json doc = readJsonFile(kRangesDataDir / ruleFileName(file));
    std::set<const Json*> reached;
    for (const RuleRange& row : ruleRanges()) {
      // Matching by file name rather than by enum also applies the rows of other RuleFile values
      // that read the same file.
      if (std::string(ruleFileName(row.file)) != ruleFileName(file)) continue;
      forEachRuleValue(doc, row, [&](const Json& value, const std::string& keyPath) {
        // A row with entries bounds how many entries a table holds, not its numbers, so the
        // numbers inside the table must be reached by other rows.
        if (row.entries) {
          const auto count = static_cast<double>(entryCount(value));
          EXPECT_TRUE(count >= row.least && count <= row.most)
              << ruleFileName(file) << " " << keyPath << " " << count;
          return;
        }
        // Values at a row's path that are not numbers, such as hex id strings, are neither
        // range-checked nor counted as reached.
        if (!value.is_number()) return;
        reached.insert(&value);
        const double v = value.get<double>();
        EXPECT_TRUE(v >= row.least && v <= row.most) << ruleFileName(file) << " " << keyPath << " " << v;
      });
    }
    std::vector<const Json*> numbers;
    collectNumbers(doc, numbers);
    for (const Json* number : numbers) {
      // A number that no row reached fails the test and is named with its file, which is how a new
      // key without a range shows up.
      EXPECT_TRUE(reached.contains(number)) << ruleFileName(file) << ": no row for the value " << *number;
    }
  }
}

// The cases show that -1e308 is caught, that array items and object members are named as [1] and
// .bolt, and that true counts as 1 while false counts as 0, outside 1..100. Values of other types
// pass, and so do keys that another loader's rows own.
TEST(RuleRanges, RefusalNamesTheFileAndTheKeyPath) {
  struct Case {
    RuleFile file;
    const char* json;
    const char* error;  // kNothingThrown: accepted
  };
  const Case cases[] = {
      {RuleFile::Game, R"({"runSeconds": -1e308})", "f.json: \"runSeconds\" must lie in 1..36000"},
      {RuleFile::Game, R"({"runSeconds": 900})", test::kNothingThrown},
      {RuleFile::Game, R"({"abilities": [{}, {"trail": 4294967295}]})",
       "f.json: \"abilities[1].trail\" must lie in 0..16"},
      {RuleFile::Game, R"({"abilities": {"bolt": {"trail": -1}}})",
       "f.json: \"abilities.bolt.trail\" must lie in 0..16"},
      {RuleFile::Game, R"({"archetypes": {"brute": {"creatures": 1e10}}})",
       "f.json: \"archetypes.brute.creatures\" must lie in -2147483648..2147483647"},
      {RuleFile::Game, R"({"abilities": [{"castAnimation": {"pit": -1}}]})",
       "f.json: \"abilities[0].castAnimation.pit\" must lie in 0..4294967295"},
      {RuleFile::Game, R"({"runSeconds": "long", "bossAtSecond": null})", test::kNothingThrown},  // types are the readers' task
      {RuleFile::Waves, R"({"waves": [{"group": true}]})", test::kNothingThrown},  // read as 1
      {RuleFile::Waves, R"({"waves": [{"group": false}]})", "f.json: \"waves[0].group\" must lie in 1..100"},
      {RuleFile::Waves, R"({"waves": [{"mix": {"swarmer": 1, "brute": 1e9}}]})",
       "f.json: \"waves[0].mix.brute\" must lie in 0..1000"},
      {RuleFile::Biome, R"({"heightmap": {"baseAmplitude": 1e9}})",
       "f.json: \"heightmap.baseAmplitude\" must lie in 0..60"},
      {RuleFile::Pit, R"({"pit": {"reaction": [0.1, 0.2, 11]}})", "f.json: \"pit.reaction[2]\" must lie in 0..10"},
      {RuleFile::Pit, R"({"runSeconds": -5})", test::kNothingThrown},  // another loader's row
  };
  for (const Case& c : cases) {
    // thrownMessage returns the exception's what() text, or kNothingThrown when the call returns
    // normally.
    EXPECT_EQ(test::thrownMessage<std::exception>([&] { checkRuleRanges(Json::parse(c.json), c.file, "f.json"); }),
              c.error)
        << c.json;
  }
}

// A table is bounded by how many entries it holds, counted as the loaders walk it: an array's
// elements, an object's members, a lone value as one, null as none.
TEST(RuleRanges, ATableHoldsAtMostItsBoundOfEntries) {
  auto tableOf = [](size_t n, const char* entry) {
    Json table = Json::array();
    for (size_t i = 0; i < n; ++i) table.push_back(Json::parse(entry));
    return table;
  };
  auto objectOf = [](size_t n) {
    Json table = Json::object();
    for (size_t i = 0; i < n; ++i) table["rule" + std::to_string(i)] = Json::object();
    return table;
  };
  // The parts go into the second template, so the path in the message is templates[1].parts.
  auto landmarks = [](const Json& parts) {
    return Json{{"landmarks", {{"templates", Json::array({Json::object(), Json{{"parts", parts}}})}}}};
  };
  struct Case {
    Json doc;
    std::string error;  // kNothingThrown: accepted
  };
  const std::string noThrow = test::kNothingThrown;
  // The bound itself is accepted and one entry more is refused; an object is counted by its
  // members; null and a lone number are left for the readers.
  const Case cases[] = {
      {{{"scatter", tableOf(kMaxScatterLayers, "{}")}}, noThrow},
      {{{"scatter", tableOf(kMaxScatterLayers + 1, "{}")}},
       "f.json: \"scatter\" must hold at most 16 entries"},
      {{{"scatter", objectOf(kMaxScatterLayers + 1)}}, "f.json: \"scatter\" must hold at most 16 entries"},
      {{{"scatter", nullptr}}, noThrow},  // the readers name what is wrong with these
      {{{"scatter", 5}}, noThrow},
      {{{"scatter", tableOf(300, R"({"spacing": 1})")}}, "f.json: \"scatter\" must hold at most 16 entries"},
      {{{"scatter", Json::array({Json::object(), Json{{"models", tableOf(kMaxScatterModels + 1, "{}")}}})}},
       "f.json: \"scatter[1].models\" must hold at most 16 entries"},
      {{{"terrain", {{"layers", tableOf(kMaxTerrainLayers + 1, "{}")}}}},
       "f.json: \"terrain.layers\" must hold at most 8 entries"},
      {{{"landmarks", {{"templates", tableOf(kMaxLandmarkTemplates + 1, "{}")}}}},
       "f.json: \"landmarks.templates\" must hold at most 16 entries"},
      {landmarks(tableOf(kMaxLandmarkParts, "{}")), noThrow},
      {landmarks(tableOf(kMaxLandmarkParts + 1, "{}")),
       "f.json: \"landmarks.templates[1].parts\" must hold at most 32 entries"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::thrownMessage<std::exception>([&] { checkRuleRanges(c.doc, RuleFile::Biome, "f.json"); }),
              c.error)
        << c.doc.dump().substr(0, 200);
  }
  // The count itself, which the checks of the shipped files share.
  const std::pair<Json, size_t> counts[] = {
      {nullptr, 0}, {5, 1}, {"five", 1}, {Json::array(), 0}, {tableOf(3, "null"), 3}, {objectOf(2), 2}};
  // null counts as 0, a lone number or string as 1, and arrays and objects by their size,
  // including null elements.
  for (const auto& [table, count] : counts) EXPECT_EQ(entryCount(table), count) << table.dump();
  // Another loader's rows.
  EXPECT_EQ(
      test::thrownMessage<std::exception>([&] {
        // The Game rows have no bound on scatter, so the same oversized table passes under
        // RuleFile::Game.
        checkRuleRanges(Json{{"scatter", tableOf(kMaxScatterLayers + 1, "{}")}}, RuleFile::Game, "f.json");
      }),
      noThrow);
}

// The settings loaders refuse a value outside its range before changing any field.
TEST(RuleRanges, SettingsLoadersRefuseBeforeChangingAnything) {
  test::TempFolder temp;
  // In each block, another key is set beside the one out of range. Equality with the defaults
  // after each failure shows that no field was assigned before the refusal.
  temp.write("game.json", R"({"pit": {"cloneSpeed": 9, "reaction": [0.1, 0.2, 1e9]},
                              "colosseum": {"tiers": 9, "wallSegments": 2147483647},
                              "camera": {"fov": 70, "distance": 1e6}})");
  std::string error;
  PitTuning pit;
  EXPECT_FALSE(loadPitTuning(temp.path(), pit, &error));
  const std::string advice = "; correct the value, or remove the key to use its default";
  EXPECT_EQ(error, "game.json: \"pit.reaction[2]\" must lie in 0..10" + advice);
  EXPECT_EQ(pit, PitTuning{});
  ColosseumSettings colosseum;
  EXPECT_FALSE(loadColosseumSettings(temp.path(), colosseum, &error));
  EXPECT_EQ(error, "game.json: \"colosseum.wallSegments\" must lie in 0..256" + advice);
  EXPECT_EQ(colosseum, ColosseumSettings{});
  GameConfig config;
  // Only the camera block is checked here, and its message carries no advice suffix, unlike the
  // pit and colosseum messages.
  EXPECT_FALSE(reloadCameraSettings(temp.path(), config, &error));
  EXPECT_EQ(error, "game.json: \"camera.distance\" must lie in 0.5..500");
  EXPECT_EQ(config.camera, CameraSettings{});
}

}  // namespace
}  // namespace ve

// The messages of broken rule files, as the player reads them: each names the file, the whole key
// path and what is wrong, over a copy of the shipped data folder with one value changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "gamedata/biome.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "gamedata/data_folder.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/pit_tuning.hpp"
#include "gamedata/progression_rules.hpp"
#include "tests/support/big_files.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Every test copies this folder into a temporary one, so the shipped files themselves are never
// written.
const fs::path kShippedData = fs::path(VE_SOURCE_DIR) / "data";

// A copy of the shipped data folder with `file`'s value at `pointer` replaced by `value`.
void copyWithChange(const fs::path& to, const char* file, const char* pointer, const char* value) {
  // The whole folder is copied so every other file stays the shipped one, and only the single
  // change can make the load fail.
  fs::copy(kShippedData, to, fs::copy_options::recursive);
  Json doc = readJsonFile(to / file);
  // Non-const operator[] with a pointer creates any missing member along the path, so a pointer to
  // an absent key adds it.
  doc[Json::json_pointer(pointer)] = Json::parse(value);
  // The temporary ofstream is flushed and closed at the end of this statement, before any loader
  // opens the file.
  std::ofstream(to / file) << doc.dump(2);
}

// The same with the key at `pointer` taken out.
void copyWithout(const fs::path& to, const char* file, const std::string& pointer) {
  fs::copy(kShippedData, to, fs::copy_options::recursive);
  Json doc = readJsonFile(to / file);
  const Json::json_pointer at(pointer);
  // Removes only the last key from its parent, leaving its sibling keys and the rest of the
  // document as shipped.
  doc[at.parent_pointer()].erase(at.back());
  std::ofstream(to / file) << doc.dump(2);
}

using Loader = std::function<bool(const fs::path& data, std::string& error)>;

// Each adapter loads into a local object and keeps only the result and the message, which fits the
// Loader signature that the cases store.
bool gameConfig(const fs::path& data, std::string& error) {
  GameConfig config;
  return loadGameConfig(data, config, &error);
}
bool pitTuning(const fs::path& data, std::string& error) {
  PitTuning tuning;
  return loadPitTuning(data, tuning, &error);
}
bool colosseum(const fs::path& data, std::string& error) {
  ColosseumSettings settings;
  return loadColosseumSettings(data, settings, &error);
}
// loadBiome takes one file rather than the folder; grassland.json is the biome these tests change.
bool biome(const fs::path& data, std::string& error) {
  Biome read;
  return loadBiome(data / "biomes" / "grassland.json", read, &error);
}
bool progression(const fs::path& data, std::string& error) {
  ProgressionRules rules;
  return loadProgression(data, rules, &error);
}

// What the settings blocks' messages end with.
const std::string kAdvice = "; correct the value, or remove the key to use its default";

// Covers type errors at nested and array paths, and ids that std::stoul cannot read. "0x1FFFFFFFF"
// is refused as out of range even though it fits an unsigned long of 64 bits. The cases also cover
// range and sum checks, and ids that are partial, signed, padded or fractional, each of which is
// refused whole.
TEST(RuleFileMessages, EveryValueErrorNamesTheFileAndTheWholeKeyPath) {
  const std::string typeString = ": [json.exception.type_error.302] type must be number, but is string";
  struct Case {
    const char* file;
    const char* pointer;
    const char* value;
    Loader load;
    // The complete expected message, compared exactly, so any change to the prefix, the path or
    // the advice shows up.
    std::string error;
  } cases[] = {
      {"waves.json", "/waves/2/mix/charger", R"("x")", gameConfig,
       "waves.json: \"waves[2].mix.charger\"" + typeString},
      {"game.json", "/camera/distance", R"("x")", gameConfig, "game.json: \"camera.distance\"" + typeString},
      {"game.json", "/camera/lobby/distance", R"("x")", gameConfig,
       "game.json: \"camera.lobby.distance\"" + typeString},
      {"game.json", "/player/setup", R"("zz")", gameConfig,
       "game.json: \"player.setup\": invalid stoul argument"},
      {"game.json", "/player/setup", R"("")", gameConfig,
       "game.json: \"player.setup\": invalid stoul argument"},
      {"game.json", "/player/setup", R"("0x1FFFFFFFF")", gameConfig,
       "game.json: \"player.setup\": stoul argument out of range"},
      {"game.json", "/abilities/0/castAnimation", R"("x")", gameConfig,
       "game.json: \"abilities[0].castAnimation\": invalid stoul argument"},
      {"game.json", "/colosseum/wallModel", R"("zz")", colosseum,
       "game.json: \"colosseum.wallModel\": invalid stoul argument" + kAdvice},
      {"game.json", "/pit/healthScale", R"("x")", pitTuning,
       "game.json: \"pit.healthScale\"" + typeString + kAdvice},
      {"game.json", "/pit/trickle", "1", pitTuning,
       "game.json: \"pit.trickle\": [json.exception.type_error.302] type must be boolean, but is number" +
           kAdvice},
      {"game.json", "/pit/reaction", "[1, 2]", pitTuning,
       "game.json: \"pit.reaction\": [json.exception.out_of_range.401] array index 2 is out of range" +
           kAdvice},
      // Not an array: named as such, where the range check read the number as a one-entry table.
      {"game.json", "/pit/reaction", "-1", pitTuning,
       "game.json: \"pit.reaction\": [json.exception.type_error.302] type must be array, but is number" +
           kAdvice},
      {"game.json", "/pit/healthScale", "1e9", pitTuning,
       "game.json: \"pit.healthScale\" must lie in 0.1..1000" + kAdvice},
      {"game.json", "/colosseum/size", "8", colosseum,
       "game.json: \"colosseum.size\" must lie in 16..1024" + kAdvice},
      {"game.json", "/colosseum", R"({"tierWidth": 0, "rampWidth": 0})", colosseum,
       "game.json: colosseum \"tierWidth\" + \"rampWidth\" must be above 0" + kAdvice},
      // Wholly missing, or not a whole id: refused, never read as 0 or as the digits in front.
      {"game.json", "/colosseum/wallModel", R"("0x")", colosseum,
       "game.json: \"colosseum.wallModel\": invalid stoul argument" + kAdvice},
      {"game.json", "/colosseum/wallModel", R"("-1")", colosseum,
       "game.json: \"colosseum.wallModel\": invalid stoul argument" + kAdvice},
      {"game.json", "/colosseum/wallModel", R"("0x01001201junk")", colosseum,
       "game.json: \"colosseum.wallModel\": invalid stoul argument" + kAdvice},
      {"game.json", "/colosseum/wallModel", R"(" 0x01001201")", colosseum,
       "game.json: \"colosseum.wallModel\": invalid stoul argument" + kAdvice},
      {"game.json", "/colosseum/columnModel", "16781825.5", colosseum,
       "game.json: \"colosseum.columnModel\": invalid stoul argument" + kAdvice},
  };
  // A fresh folder for each case keeps one case's change from leaking into the next.
  for (const Case& c : cases) {
    TempFolder temp;
    copyWithChange(temp / "data", c.file, c.pointer, c.value);
    std::string error;
    // The pointer printed with a failure tells which case broke.
    EXPECT_FALSE(c.load(temp / "data", error)) << c.pointer;
    EXPECT_EQ(error, c.error) << c.pointer;
  }
}

// A biome table with more entries than a start can afford is refused at load, named with the file
// and its key path: among them the 300 scatter layers at 1 m that once held a start for most of a
// minute and gigabytes, every value of them inside its range.
TEST(RuleFileMessages, ABiomeTableBeyondItsBoundNamesTheFileAndItsPath) {
  // `count` copies of the table's first entry, changed by `change`.
  auto grown = [](const Json& table, size_t count, const std::function<void(Json&)>& change = {}) {
    // Copies entry 0 count times, so the shipped table at each pointer must hold at least one
    // entry, since at(0) throws on an empty one. change is applied to each copy.
    Json out = Json::array();
    for (size_t i = 0; i < count; ++i) {
      out.push_back(table.at(0));
      if (change) change(out.back());
    }
    return out;
  };
  // Used only for the 300-layer case, so the refusal there has to come from the count and not from
  // any single value.
  const auto denseLayer = [](Json& layer) {
    layer["spacing"] = 1;
    layer["density"] = 10;
    layer["collide"] = false;
  };
  // The pointers /scatter/1/models and /landmarks/templates/2/parts need the shipped
  // grassland.json to already hold those entries, each with a non-empty table. The expected texts
  // pin the bounds: 16 scatter layers, 16 models, 8 terrain layers, 16 templates and 32 parts.
  struct Case {
    const char* pointer;
    size_t count;
    std::function<void(Json&)> change;
    std::string error;
  } const cases[] = {
      {"/scatter", 300, denseLayer, "grassland.json: \"scatter\" must hold at most 16 entries"},
      {"/scatter", kMaxScatterLayers + 1, {}, "grassland.json: \"scatter\" must hold at most 16 entries"},
      {"/scatter/1/models",
       kMaxScatterModels + 1,
       {},
       "grassland.json: \"scatter[1].models\" must hold at most 16 entries"},
      {"/terrain/layers",
       kMaxTerrainLayers + 1,
       {},
       "grassland.json: \"terrain.layers\" must hold at most 8 entries"},
      {"/landmarks/templates",
       kMaxLandmarkTemplates + 1,
       {},
       "grassland.json: \"landmarks.templates\" must hold at most 16 entries"},
      {"/landmarks/templates/2/parts",
       kMaxLandmarkParts + 1,
       {},
       "grassland.json: \"landmarks.templates[2].parts\" must hold at most 32 entries"},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    fs::copy(kShippedData, temp / "data", fs::copy_options::recursive);
    const fs::path file = temp / "data" / "biomes" / "grassland.json";
    Json doc = readJsonFile(file);
    const Json::json_pointer at(c.pointer);
    // Replaces the table at the pointer with the grown copy, leaving the rest of the document as
    // shipped.
    doc[at] = grown(doc[at], c.count, c.change);
    // Written compact, unlike copyWithChange's indented dump.
    std::ofstream(file) << doc.dump();
    std::string error;
    // Loads through the same biome adapter, which reads only grassland.json.
    EXPECT_FALSE(biome(temp / "data", error)) << c.pointer;
    EXPECT_EQ(error, c.error) << c.pointer;
  }
}

// Each case removes one key, and the expected message is the prefix plus the 403 text built from
// the pointer's last segment.
TEST(RuleFileMessages, AMissingRequiredBlockOrKeyNamesTheFileAndItsPath) {
  struct Case {
    const char* file;
    std::string pointer;
    Loader load;
    std::string error;
  } cases[] = {
      {"game.json", "/player", gameConfig, "game.json: \"player\""},
      {"game.json", "/archetypes/brute", gameConfig, "game.json: \"archetypes.brute\""},
      {"game.json", "/tiers/groups", gameConfig, "game.json: \"tiers.groups\""},
      {"game.json", "/skills/life", gameConfig, "game.json: \"skills.life\""},
      {"waves.json", "/waves", gameConfig, "waves.json: \"waves\""},
      {"biomes/grassland.json", "/interactables/shrine", biome, "grassland.json: \"interactables.shrine\""},
      {"biomes/grassland.json", "/landmarks/templates", biome, "grassland.json: \"landmarks.templates\""},
      {"progression.json", "/tokens/milestones", progression, "progression.json: \"tokens.milestones\""},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    copyWithout(temp / "data", c.file, c.pointer);
    std::string error;
    EXPECT_FALSE(c.load(temp / "data", error)) << c.pointer;
    // The last segment of the pointer: "/archetypes/brute" gives "brute".
    const std::string key = c.pointer.substr(c.pointer.rfind('/') + 1);
    EXPECT_EQ(error, c.error + ": [json.exception.out_of_range.403] key '" + key + "' not found")
        << c.pointer;
  }
  // A table that must be an array is named when it is something else.
  TempFolder temp;
  // Unlike a missing key, a number where the milestones array belongs gives a type error that
  // names the expected array.
  copyWithChange(temp / "data", "progression.json", "/tokens/milestones", "5");
  std::string error;
  EXPECT_FALSE(progression(temp / "data", error));
  EXPECT_EQ(
      error,
      "progression.json: \"tokens.milestones\": [json.exception.type_error.302] type must be array, but "
      "is number");
}

TEST(RuleFileMessages, ARuleFileThatIsNotAnObjectSaysSo) {
  // Each text parses as JSON but is not an object; the message names its type through type_name,
  // such as "null", "array", "number" or "string".
  for (const char* text : {"null", "[1]", "5", "\"x\""}) {
    TempFolder temp;
    fs::copy(kShippedData, temp / "data", fs::copy_options::recursive);
    temp.write("data/game.json", text);
    std::string error;
    EXPECT_FALSE(gameConfig(temp / "data", error)) << text;
    EXPECT_EQ(error, std::string("game.json: the file holds ") + Json::parse(text).type_name() +
                         ", not a JSON object; restore it from the game's own data folder");
  }
  TempFolder temp;
  fs::copy(kShippedData, temp / "data", fs::copy_options::recursive);
  // An empty file gets its own message rather than a parser error.
  temp.write("data/game.json", "");
  std::string error;
  EXPECT_FALSE(gameConfig(temp / "data", error));
  EXPECT_EQ(error, "game.json: the file is empty; restore it from the game's own data folder");
}

// The size and depth limits are checked on the way in, and each refusal names the file that broke
// them.
TEST(RuleFileMessages, AHugeOrDeepRuleFileIsRefusedNamedInBoundedMemory) {
  TempFolder temp;
  fs::copy(kShippedData, temp / "data", fs::copy_options::recursive);
  std::string error;

  // A 100 MiB file, which is far past the 4 MiB limit.
  test::writeSparseFile(temp / "data" / "game.json", size_t{100} << 20);
  EXPECT_FALSE(gameConfig(temp / "data", error));
  EXPECT_EQ(error, "game.json: is larger than 4 MiB, more than a file of this kind ever holds");
  // A second load is measured on its own and must grow memory by less than 16 MiB, so a file that
  // is too large is refused without being read whole.
  EXPECT_LT(test::peakGrowthBytes([&] {
              std::string childError;
              (void)gameConfig(temp / "data", childError);
            }),
            size_t{16} << 20);

  // Just past the bound, and all of it brackets.
  temp.write("data/game.json", std::string((size_t{4} << 20) + 1, '['));
  // A file of 4 MiB plus one byte, all '[' characters, is refused by its size before parsing could
  // ever reach the depth limit.
  EXPECT_FALSE(gameConfig(temp / "data", error));
  EXPECT_EQ(error, "game.json: is larger than 4 MiB, more than a file of this kind ever holds");

  // A waves.json nested 100000 deep. game.json is restored first, so the load reaches waves.json,
  // which must be refused by the 64-level depth limit.
  temp.write("data/waves.json", test::nestedArrays(100000));
  fs::copy_file(kShippedData / "game.json", temp / "data" / "game.json", fs::copy_options::overwrite_existing);
  EXPECT_FALSE(gameConfig(temp / "data", error));
  EXPECT_EQ(error, "waves.json: nested deeper than 64 levels");

  fs::remove(temp / "data" / "progression.json");
  // A link that points at itself, so opening the file fails with a loop error that is added to the
  // usual "cannot open" text.
  fs::create_symlink(temp / "data" / "progression.json", temp / "data" / "progression.json");
  ProgressionRules rules;
  EXPECT_FALSE(loadProgression(temp / "data", rules, &error));
  EXPECT_EQ(error, "cannot open progression.json: is a loop of symbolic links");
}

}  // namespace
}  // namespace ve

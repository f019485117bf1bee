// Every row of the rule ranges, set at 0, -1, 1e9, -1e308, 1e308 and at its own bounds in the
// shipped files (a table's row: the table made of that many copies of its first entry, at its
// bounds and one past): each value is refused at load with its file named, or it loads and the game's
// path (map generation, a horde run into overtime, a Pit bout) plays through without a crash, a
// hang or a blow-up. The horde run plays on a Pit arena map, which is cheap to generate; the
// biome values that only shape a run map are tried on run maps together, one map per probe.
#include "tests/support/rule_playthrough.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string_view>

#include "gamedata/data_folder.hpp"
#include "gamedata/rule_ranges.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;

constexpr int kTicks = 100;  // per phase: from the start, at the boss, in overtime, the bout
constexpr int kShards = 6;

constexpr const char* kFiles[] = {"game.json",          "waves.json",      "vem/creatures.json",
                                  "vem/spells.json",    "progression.json", "vem/items.json",
                                  "biomes/grassland.json"};

// Biome keys only a run map reads (its layout); the Pit arena has its own.
bool shapesOnlyARunMap(std::string_view path) {
  for (const char* prefix : {"heightmap.spawnRadius", "heightmap.arenaRadius", "heightmap.edgeWidth",
                             "heightmap.edgeHeight", "landmarks.", "interactables.chest.spacing",
                             "interactables.shrine.spacing", "interactables.lifestone.count", "bossArena."}) {
    if (path.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Calls change on every value the path reaches; with `make`, makes the objects and lists on the
// way, else passes by what is missing.
void changeAll(Json& value, std::string_view path, bool make, const std::function<void(Json&)>& change) {
  if (path.empty()) {
    change(value);
    return;
  }
  if (path.rfind("[]", 0) == 0) {
    std::string_view rest = path.substr(2);
    if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
    if (make && (!value.is_structured() || value.empty())) value = Json::array({nullptr});
    if (!value.is_structured()) return;
    for (Json& entry : value) changeAll(entry, rest, make, change);
    return;
  }
  const size_t end = path.find_first_of(".[");
  std::string_view rest = end == std::string_view::npos ? std::string_view() : path.substr(end);
  if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
  const std::string key(path.substr(0, end));
  if (make && !value.is_object()) value = Json::object();
  if (!make && !(value.is_object() && value.contains(key))) return;
  changeAll(value[key], rest, make, change);
}

// Sets every value the path reaches to `probe`, making the objects and lists on the way.
void setAll(Json& value, std::string_view path, const Json& probe) {
  changeAll(value, path, true, [&](Json& v) { v = probe; });
}

// Makes every table the path reaches hold `count` copies of its first entry.
void fillAll(Json& value, std::string_view path, size_t count) {
  changeAll(value, path, false, [&](Json& table) {
    const Json first = table.is_array() && !table.empty() ? table.front() : Json();
    table = Json::array();
    for (size_t i = 0; i < count; ++i) table.push_back(first);
  });
}

// A row's probe: a value, or for a table the number of its entries.
void setProbe(Json& doc, const RuleRange& row, double probe) {
  if (row.entries) {
    fillAll(doc, row.path, static_cast<size_t>(probe));
  } else {
    setAll(doc, row.path, probe);
  }
}

// The shipped rules, loaded and written once per test process, and the arena map they make.
struct Shipped {
  test::TempFolder folder;
  std::array<Json, std::size(kFiles)> docs;
  test::RuleSet set;
  MapData arena;
  Shipped() {
    for (size_t i = 0; i < docs.size(); ++i) {
      docs[i] = readJsonFile(fs::path(VE_SOURCE_DIR) / "data" / kFiles[i]);
      folder.write(std::string("data/") + kFiles[i], docs[i].dump());
    }
    std::string error;
    if (!test::loadRuleSet(dataDir(), set, &error)) throw std::runtime_error(error);
    arena = test::playthroughMap(set.biome, kMapKindPitArena);
  }
  fs::path dataDir() const { return folder.path() / "data"; }
  static const Shipped& get() {
    static const Shipped shipped;
    return shipped;
  }
};

// Loads the shipped rules with one file changed; the other parts stay as shipped.
bool loadChanged(const Shipped& shipped, RuleFile file, test::RuleSet& set, std::string& error) {
  const fs::path dir = shipped.dataDir();
  switch (file) {
    case RuleFile::Biome:
      return loadBiome(dir / "biomes" / "grassland.json", set.biome, &error);
    case RuleFile::Progression:
    case RuleFile::Items:
      return loadProgression(dir, set.rules, &error);
    case RuleFile::Pit:
      set.pit = PitTuning{};
      return loadPitTuning(dir, set.pit, &error);
    case RuleFile::Colosseum:
      set.colosseum = ColosseumSettings{};
      return loadColosseumSettings(dir, set.colosseum, &error);
    default:
      return loadGameConfig(dir, set.config, &error);
  }
}

std::set<double> probesOf(const RuleRange& row) {
  if (row.entries)
    return {row.least, row.most, row.most + 1};  // tables of as many copies of their first entry
  return {0.0, -1.0, 1e9, -1e308, 1e308, row.least, row.most};
}

bool inside(const RuleRange& row, double value) { return value >= row.least && value <= row.most; }

// Writes `doc` as the file, loads the set with it and puts the shipped file back.
bool loadWith(const Shipped& shipped, size_t index, RuleFile file, const Json& doc, test::RuleSet& set,
              std::string& error) {
  const std::string relative = std::string("data/") + kFiles[index];
  shipped.folder.write(relative, doc.dump());
  const bool loaded = loadChanged(shipped, file, set, error);
  shipped.folder.write(relative, shipped.docs[index].dump());
  return loaded;
}

size_t fileIndex(RuleFile file) {
  size_t index = 0;
  while (std::string_view(kFiles[index]) != ruleFileName(file)) ++index;
  return index;
}

void probeRow(const RuleRange& row, double value) {
  const Shipped& shipped = Shipped::get();
  const size_t index = fileIndex(row.file);
  Json doc = shipped.docs[index];
  setProbe(doc, row, value);
  test::RuleSet set = shipped.set;
  std::string error;
  const bool loaded = loadWith(shipped, index, row.file, doc, set, error);
  if (!loaded) {
    // Refused with its file named (a range, or a check across keys such as the level needs).
    EXPECT_EQ(error.rfind(fs::path(kFiles[index]).filename().string() + ": ", 0), 0u) << error;
    return;
  }
  EXPECT_TRUE(inside(row, value)) << "accepted outside its range";
  if (row.file == RuleFile::Camera || row.file == RuleFile::Colosseum) return;  // read by the shell only
  if (row.file != RuleFile::Biome) {
    test::playRuleSet(set, shipped.arena, shipped.arena, kTicks);
    return;
  }
  const MapData arena = test::playthroughMap(set.biome, kMapKindPitArena);
  test::playRuleSet(set, arena, arena, kTicks);
}

class RulePlaythrough : public ::testing::TestWithParam<int> {};

TEST_P(RulePlaythrough, EveryRowRefusedOrPlayedAtItsProbes) {
  const auto rows = ruleRanges();
  for (size_t r = static_cast<size_t>(GetParam()); r < rows.size(); r += kShards) {
    const RuleRange& row = rows[r];
    for (const double value : probesOf(row)) {
      // Accepted run-map values play together below.
      if (row.file == RuleFile::Biome && shapesOnlyARunMap(row.path) && inside(row, value)) continue;
      SCOPED_TRACE(std::string(ruleFileName(row.file)) + " " + row.path + " = " + std::to_string(value));
      probeRow(row, value);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RulePlaythrough, ::testing::Range(0, kShards));

// The shipped rules play on the run map they generate, and so do the run-map values: every
// such key at 0, then at -1, at its least and at its most (where the value lies in its range).
TEST(RulePlaythrough, RunMapValuesPlayOnRunMaps) {
  const Shipped& shipped = Shipped::get();
  const MapData shippedMap = test::playthroughMap(shipped.set.biome, kMapKindRun);
  EXPECT_FALSE(shippedMap.placements.empty());
  test::playRuleSet(shipped.set, shippedMap, shipped.arena, kTicks);

  const size_t index = fileIndex(RuleFile::Biome);
  const std::function<double(const RuleRange&)> pickers[] = {[](const RuleRange&) { return 0.0; },
                                                              [](const RuleRange&) { return -1.0; },
                                                              [](const RuleRange& row) { return row.least; },
                                                              [](const RuleRange& row) { return row.most; }};
  for (size_t p = 0; p < std::size(pickers); ++p) {
    Json doc = shipped.docs[index];
    std::string changed;
    // Values first, then the tables, whose copies carry them.
    for (const bool tables : {false, true}) {
      for (const RuleRange& row : ruleRanges()) {
        if (row.file != RuleFile::Biome || row.entries != tables || !shapesOnlyARunMap(row.path) ||
            !inside(row, pickers[p](row)))
          continue;
        setProbe(doc, row, pickers[p](row));
        changed += std::string(" ") + row.path;
      }
    }
    SCOPED_TRACE("probe " + std::to_string(p) + ":" + changed);
    test::RuleSet set = shipped.set;
    std::string error;
    ASSERT_TRUE(loadWith(shipped, index, RuleFile::Biome, doc, set, error)) << error;
    test::playRuleSet(set, test::playthroughMap(set.biome, kMapKindRun),
                      test::playthroughMap(set.biome, kMapKindPitArena), kTicks);
  }
}

}  // namespace
}  // namespace ve

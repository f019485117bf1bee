// The rule-file loaders on the shipped rules changed by the input, then what the game does with
// rules that load: a run map and a Pit arena are generated and a run plays a few hundred ticks.
// A value that loads must neither crash, hang nor exhaust memory downstream; refusing it at load
// is fine. The input is a list of changes separated by NUL bytes, each a byte naming the file
// (its value modulo 6; the digits '0' to '5' in the seeds) followed by a JSON merge patch for
// that file (RFC 7386: objects merge, anything else replaces).
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "gamedata/biome.hpp"
#include "gamedata/data_folder.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "platform/os.hpp"
#include "run/map_generation.hpp"
#include "run/run.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;

// The files an input may change, in the order its file numbers count; the item catalogue is
// copied as shipped.
constexpr std::array<const char*, 6> kRuleFiles = {
    "game.json",        "waves.json",         "biomes/grassland.json",
    "progression.json", "vem/creatures.json", "vem/spells.json"};
constexpr int kRunTicks = 300;

struct Shipped {
  std::array<Json, kRuleFiles.size()> docs;
  fs::path folder;  // this process's data folder, rewritten per input
  Shipped() {
    const fs::path source = fs::path(VE_SOURCE_DIR) / "data";
    for (size_t i = 0; i < kRuleFiles.size(); ++i) docs[i] = readJsonFile(source / kRuleFiles[i]);
    folder = tempFolder() / ("ve_fuzz_rules_" + std::to_string(::getpid())) / "data";
    fs::create_directories(folder / "biomes");
    fs::create_directories(folder / "vem");
    fs::copy_file(source / "vem" / "items.json", folder / "vem" / "items.json",
                  fs::copy_options::overwrite_existing);
  }
  ~Shipped() {
    std::error_code ignored;
    fs::remove_all(folder.parent_path(), ignored);
  }
  Shipped(const Shipped&) = delete;
  Shipped& operator=(const Shipped&) = delete;
};

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Plays like the game's automatic modes: every offer takes its first choice, the player circles
// the spawn point.
void playRun(const GameConfig& config, const ProgressionRules& rules, const MapData& map) {
  Simulation sim(nullptr);
  sim.setMap(&map);
  RunSetup setup;
  setup.seed = 7;
  setup.timelineScale = 0.5f / 15.0f;
  for (size_t k = 0; k < config.creatures.size(); ++k) {
    setup.creatureModels.push_back({config.creatures[k].wcid, static_cast<int32_t>(k % 4)});
  }
  for (const Placement& p : map.placements) {
    if (p.category == PlacementCategory::Chest) setup.chests.push_back({p.x, p.z});
    if (p.category == PlacementCategory::Lifestone) setup.lifestones.push_back({p.x, p.z});
    if (p.category == PlacementCategory::Shrine) setup.shrines.push_back({p.x, p.z});
  }
  setup.rules = &rules;
  Run run(config, sim, setup);
  for (int t = 0; t < kRunTicks; ++t) {
    run.autoPick();
    const float phase = static_cast<float>(t) * 0.02f;
    run.tick(P2{std::cos(phase), std::sin(phase)});
  }
}

}  // namespace
}  // namespace ve

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ve;
  static Shipped shipped;
  std::array<Json, kRuleFiles.size()> docs = shipped.docs;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start < input.size();) {
    size_t end = input.find('\0', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view change = input.substr(start, end - start);
    start = end + 1;
    if (change.empty()) continue;
    const Json patch = Json::parse(change.substr(1), nullptr, false);
    if (!patch.is_discarded()) docs[static_cast<uint8_t>(change[0]) % docs.size()].merge_patch(patch);
  }
  for (size_t i = 0; i < docs.size(); ++i) {
    // Texts that are not UTF-8 cannot be written back as JSON; such an input changes nothing.
    writeText(shipped.folder / kRuleFiles[i], docs[i].dump(-1, ' ', false, Json::error_handler_t::replace));
  }

  Biome biome;
  GameConfig config;
  ProgressionRules rules;
  if (!loadBiome(shipped.folder / "biomes" / "grassland.json", biome) ||
      !loadGameConfig(shipped.folder, config) || !loadProgression(shipped.folder, rules)) {
    return 0;  // refused at load: nothing downstream sees the values
  }
  // Map generation is most of an input's time; the same biome always gives the same maps, so the
  // last biome's run map is kept for inputs that change only other files.
  static Biome lastBiome;
  static MapData lastMap;
  static bool haveMap = false;
  if (!haveMap || !(biome == lastBiome)) {
    const FootprintProvider footprints = [](uint32_t) { return ModelFootprint{}; };
    (void)generateMap({3, kMapKindPitArena}, biome, footprints);
    lastMap = generateMap({5, kMapKindRun}, biome, footprints);
    lastBiome = biome;
    haveMap = true;
  }
  playRun(config, rules, lastMap);
  return 0;
}

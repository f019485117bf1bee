// The rule-file loaders on the shipped rules changed by the input, then what the game does with
// rules that load (tests/support/rule_playthrough.hpp, the path the rule-range test drives too): a
// run map and a Pit arena are generated, a horde run plays from its start, at the boss and in
// overtime, and a Pit bout follows. A value that loads must neither crash, hang nor exhaust memory
// downstream; refusing it at load is fine. The input is a list of changes separated by NUL bytes,
// each a byte naming the file (its value modulo 6; the digits '0' to '5' in the seeds) followed by
// a JSON merge patch for that file (RFC 7386: objects merge, anything else replaces). A file byte
// with its top bit set instead writes the file raw: the next byte k, then a text repeated until the
// file holds at least 2^(k % 24) bytes, so an input can reach any nesting and sizes past the
// rule files' bound (4 MiB) with a few bytes.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "gamedata/data_folder.hpp"
#include "platform/os.hpp"
#include "tests/support/rule_playthrough.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;

// The files an input may change, in the order its file numbers count; the item catalogue is
// copied as shipped.
constexpr std::array<const char*, 6> kRuleFiles = {
    "game.json",        "waves.json",         "biomes/grassland.json",
    "progression.json", "vem/creatures.json", "vem/spells.json"};
constexpr int kTicks = 100;  // per phase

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

}  // namespace
}  // namespace ve

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ve;
  static Shipped shipped;
  std::array<Json, kRuleFiles.size()> docs = shipped.docs;
  std::array<std::string, kRuleFiles.size()> raw;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start < input.size();) {
    size_t end = input.find('\0', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view change = input.substr(start, end - start);
    start = end + 1;
    if (change.empty()) continue;
    const size_t file = static_cast<uint8_t>(change[0]) % docs.size();
    if ((static_cast<uint8_t>(change[0]) & 0x80) != 0) {
      if (change.size() < 3) continue;
      const size_t least = size_t{1} << (static_cast<uint8_t>(change[1]) % 24);
      const std::string_view unit = change.substr(2);
      raw[file].clear();
      while (raw[file].size() < least) raw[file] += unit;
      continue;
    }
    const Json patch = Json::parse(change.substr(1), nullptr, false);
    if (!patch.is_discarded()) docs[file].merge_patch(patch);
  }
  for (size_t i = 0; i < docs.size(); ++i) {
    // Texts that are not UTF-8 cannot be written back as JSON; such an input changes nothing.
    writeText(shipped.folder / kRuleFiles[i],
              raw[i].empty() ? docs[i].dump(-1, ' ', false, Json::error_handler_t::replace) : raw[i]);
  }

  test::RuleSet set;
  if (!test::loadRuleSet(shipped.folder, set)) return 0;  // refused at load: nothing downstream sees it
  // Map generation is most of an input's time; the same biome always gives the same maps, so the
  // last biome's maps are kept for inputs that change only other files.
  static Biome lastBiome;
  static MapData runMap, arena;
  static bool haveMaps = false;
  if (!haveMaps || !(set.biome == lastBiome)) {
    arena = test::playthroughMap(set.biome, kMapKindPitArena);
    runMap = test::playthroughMap(set.biome, kMapKindRun);
    lastBiome = set.biome;
    haveMaps = true;
  }
  test::playRuleSet(set, runMap, arena, kTicks);
  return 0;
}

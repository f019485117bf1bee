#pragma once
// The data folder that holds the rule files, and reading one rule file as JSON.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/json_read.hpp"

namespace ve {

// The "data" folder beside the executable or up to five folders above it, the first
// that holds "biomes"; else the fallback folder chosen at build time. Never fails.
std::filesystem::path findDataDir();
// The same search starting from a given executable path.
std::filesystem::path findDataDirFrom(const std::filesystem::path& executable);

struct DataDirSearch {
  std::filesystem::path dir;
  bool fallback = false;  // nothing found: `dir` is the fallback folder
  // "data" folders the search passed over because they lack "biomes", nearest first.
  std::vector<std::filesystem::path> passedOver;
};
DataDirSearch searchDataDir(const std::filesystem::path& executable);

// The rule files read at start-up that `dataDir` lacks, as paths relative to it.
std::vector<std::string> missingRuleFiles(const std::filesystem::path& dataDir);
// The folder used when the search finds nothing.
std::filesystem::path fallbackDataDir();

// The most a rule file may hold: the shipped ones are a few KiB.
inline constexpr size_t kRuleFileBytes = size_t{4} << 20;

// Parses one file. Throws std::runtime_error "cannot open " + path (and why, when it is not a
// file, too large, or nested deeper than kJsonDepthLimit) when it cannot be read, and the JSON
// library's parse error when it is not JSON. The size is checked before the file is read.
Json readJsonFile(const std::filesystem::path& path, const std::string& shownName = {});

// The same for a rule file, whose root must be an object: anything else throws
// "the file holds <type>, not a JSON object".
// `shownName` replaces the full path in "cannot open" when given.
Json readRuleFile(const std::filesystem::path& path, const std::string& shownName = {});

// A loader's error text for an exception raised while reading `fileName`, whose document is
// `doc` when it was read: a value that did not convert is named with the file and its whole key
// path in front ("game.json: \"camera.lobby.distance\": ..."), any other exception keeps its own
// text.
std::string ruleFileErrorText(const std::exception& e, const std::string& fileName, const Json& doc = Json());

}  // namespace ve

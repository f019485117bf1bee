#pragma once
// The data folder that holds the rule files, and reading one rule file as JSON.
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

// Parses one file. Throws std::runtime_error "cannot open " + path when it cannot be
// opened, and the JSON library's parse error when it is not JSON.
Json readJsonFile(const std::filesystem::path& path);

// A loader's error text for an exception raised while reading `fileName`: a value that did not
// convert is named with the file in front ("game.json: \"runSeconds\": ..."), any other
// exception keeps its own text.
std::string ruleFileErrorText(const std::exception& e, const std::string& fileName);

}  // namespace ve

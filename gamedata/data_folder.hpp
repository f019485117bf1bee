#pragma once
// The data folder that holds the rule files, and reading one rule file as JSON.
#include <filesystem>

#include "gamedata/json_read.hpp"

namespace ve {

// The "data" folder beside the executable or up to five folders above it, the first
// that holds "biomes"; else the fallback folder chosen at build time. Never fails.
std::filesystem::path findDataDir();
// The same search starting from a given executable path.
std::filesystem::path findDataDirFrom(const std::filesystem::path& executable);
// The folder used when the search finds nothing.
std::filesystem::path fallbackDataDir();

// Parses one file. Throws std::runtime_error "cannot open " + path when it cannot be
// opened, and the JSON library's parse error when it is not JSON.
Json readJsonFile(const std::filesystem::path& path);

}  // namespace ve

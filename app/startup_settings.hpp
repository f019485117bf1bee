#pragma once
// Settings the entry derives from the launch options at start-up: where the save data lives and
// which server to talk to.
#include <filesystem>

#include "app/launch_options.hpp"

namespace ve {

struct ServerConfig;

// The folder that holds the save file, or "profiles/<name>" inside it with a profile.
std::filesystem::path saveFolderFor(const LaunchOptions& options, const std::filesystem::path& saveFile);

// The server options replace what the settings files said; empty options change nothing, and
// the LAN address "none" empties it.
void applyServerOverrides(const LaunchOptions& options, ServerConfig& config);

}  // namespace ve

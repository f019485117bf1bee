#pragma once
// Settings the entry derives from the launch options at start-up: where the save data lives and
// which server to talk to.
#include <cstdio>
#include <filesystem>

#include "app/launch_options.hpp"
#include "net/token_seal.hpp"

namespace ve {

struct ServerConfig;
struct ServiceConfig;
struct PitTuning;

// The folder that holds the save file, or "profiles/<name>" inside it with a profile.
std::filesystem::path saveFolderFor(const LaunchOptions& options, const std::filesystem::path& saveFile);

// The install folder's "server.json" (beside the data folder), then the save folder's; each file
// that exists overrides the keys it holds. A broken one is named on `err` with the reason.
void loadServerSettings(const std::filesystem::path& dataDir, const std::filesystem::path& saveFolder,
                        ServerConfig& config, std::FILE* err);

// "service.json" of the data folder; a broken one is named on `err` and the defaults stay.
void loadServiceSettings(const std::filesystem::path& dataDir, ServiceConfig& config, std::FILE* err);

// The "pit" block of game.json; a broken value is named on `err` (file and key path) and every
// value not read keeps its default.
void loadPitSettings(const std::filesystem::path& dataDir, PitTuning& tuning, std::FILE* err);

// Names a saved login ("session.json") that cannot be used, and a key for it ("session.key")
// that cannot be, on `err`, so the player knows why the game asks to log in again.
void reportSavedLogin(const std::filesystem::path& saveFolder, std::FILE* err,
                      const std::filesystem::path& keyPath = tokenKeyPath());

// Names a save folder that is there but cannot be read (a file, a link loop, no permission) on
// `err`, since its settings, saved login and old save are then passed over without a word.
void reportSaveFolder(const std::filesystem::path& saveFolder, std::FILE* err);

// The server options replace what the settings files said; empty options change nothing, and
// the LAN address "none" empties it.
void applyServerOverrides(const LaunchOptions& options, ServerConfig& config);

}  // namespace ve

#pragma once
// The per-user configuration folder, where keys that must not travel with the save folder live.
#include <filesystem>

namespace ve {

// XDG_CONFIG_HOME, else ~/.config; empty when neither is known.
std::filesystem::path userConfigFolder();

}  // namespace ve

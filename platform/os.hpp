#pragma once
// The few operating-system services the game needs: its own path, the per-user
// data folder, environment lookup, the temporary folder and debugger output.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ve {

// Path of the running executable; empty when it cannot be determined.
std::filesystem::path executablePath();

// The per-user local data folder: XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path localDataFolder();

// The variable's value, or nothing when it is not set (an empty value is returned as set).
std::optional<std::string> envVar(const char* name);

// The variable's value when set and not empty.
std::optional<std::string> envVarNonEmpty(const char* name);

std::filesystem::path tempFolder();

// Diagnostics meant for a debugger; stderr on this platform.
void debugOutput(std::string_view text);

}  // namespace ve

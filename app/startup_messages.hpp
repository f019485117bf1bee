#pragma once
// Texts of start-up problems, worded so the player can act on them: which file, why, and what
// to do next. Every text that may carry bytes from a file goes through printableText first.
#include <filesystem>
#include <string>
#include <string_view>

#include "dat/dat_set.hpp"
#include "gamedata/data_folder.hpp"

namespace ve {

// The text with every byte that is not valid UTF-8, and every control character but line feed
// and tab, written as "\xNN", so nothing from a file can garble or drive the terminal.
std::string printableText(std::string_view text);

// "data/game.json: " + the loader's error: the failed file named from the data folder's own
// name down. A refusal that already starts with the file's name gets the longer name instead,
// and "cannot open <full path>" is left as it is.
std::string ruleFileMessage(const std::filesystem::path& dataDir, const std::filesystem::path& failedFile,
                            const std::string& error);

// The line that follows a rule file's message on stderr: what to do about it.
std::string ruleFileHint(const std::filesystem::path& dataDir, const std::filesystem::path& failedFile);

// The error box's text when the portal archive is not open: "client_portal.dat not found", or
// the set's problem line for it (the system's reason, or the archive's error).
std::string portalMessage(const DatSet& datSet);

enum class DatFolderSource { Option, Environment, Default };

// Where the archive folder came from: --dat when given, else VE_DAT_DIR when set, else the default.
DatFolderSource datFolderSource(bool datOptionGiven);

// The lines that follow the portal message on stderr: where the archives were looked for and
// how to point the game at them.
std::string datFolderHint(const std::filesystem::path& folder, DatFolderSource source);

// The lines that follow the portal message on stderr: for an archive that is there but broken,
// what to do about it; otherwise datFolderHint, noting a folder that is not a folder.
std::string portalHint(const DatSet& datSet, DatFolderSource source);

// Why the game ends before its window: SDL's video did not start (`reason` is SDL's error text),
// or it started but the window could not be made; each followed by what to do, ending in a line feed.
std::string videoStartMessage(const std::string& reason);
std::string windowMessage(const std::string& reason);

// Why the terrain is grey: "terrain textures not loaded: " + the scene's error and what to do.
std::string terrainTextureMessage(const std::string& error);

// Why a --profile value is refused.
std::string profileNameMessage(const std::string& name);

// A line per "data" folder the search passed over (with the rule files it lacks) and the folder
// used instead; empty when the search found a complete folder.
std::string dataDirReport(const DataDirSearch& search);

}  // namespace ve

#pragma once
// The start-up read of the old save database for the import offer. The player's save is
// never opened: a private working copy is read and removed again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/character_record.hpp"

namespace ve {

inline constexpr const char* kLegacyImportMarker = "legacy_imported.txt";
// A save or write-ahead log larger than this is not copied.
inline constexpr uint64_t kMaxLegacySaveBytes = uint64_t{64} << 20;
// Working folders are named this prefix + "<pid>_" + six random letters and digits.
inline constexpr const char* kLegacyWorkPrefix = "velmoras_legacy_";

// Removes the working folders a killed earlier run left in `tempRoot`: only folders of this
// user named as above, whose process has ended and which were last written before `before`.
// Returns how many were removed.
size_t removeStaleLegacyCopies(const std::filesystem::path& tempRoot, std::filesystem::file_time_type before);

// Reads the characters of `saveFile` (normally savePath()) through a working copy made in a
// new private folder under `tempRoot` (normally tempFolder()), removed before returning.
// Nothing happens, and the result is false with `error` empty, when the save does not exist
// or the import marker sits beside it. A save that cannot be looked at or copied (larger than
// kMaxLegacySaveBytes included) or is not a readable save of a known version gives false, the
// reason in `error` and one line on stderr naming the save.
bool readLegacyCharacters(const std::filesystem::path& saveFile, const std::filesystem::path& tempRoot,
                          std::vector<CharacterRecord>& characters, std::string& error);

}  // namespace ve

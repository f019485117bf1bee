#pragma once
// The start-up read of the old save database for the import offer. The player's save is
// never opened: a private working copy is read and removed again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "gamedata/bounded_json.hpp"
#include "gamedata/character_record.hpp"

namespace ve {

inline constexpr const char* kLegacyImportMarker = "legacy_imported.txt";
// A save or write-ahead log larger than this is not copied.
inline constexpr uint64_t kMaxLegacySaveBytes = uint64_t{64} << 20;
// Working folders are named this prefix + "<pid>_" + six random letters and digits.
inline constexpr const char* kLegacyWorkPrefix = "velmoras_legacy_";

// What one import carries, far above a player's own save; a save beyond these bounds is offered
// in part, and what was left out is told.
inline constexpr size_t kMaxImportCharacters = 200;
// Skills, owned items or item levels of one character: the game's own reader takes no wider object.
inline constexpr size_t kMaxImportRowsPerList = kJsonMembersLimit;
// One character's JSON text: its four lists at their bound, with the widest numbers, take 125 KiB.
inline constexpr size_t kMaxImportCharacterBytes = size_t{256} << 10;
// All characters' texts together, the body of the import request.
inline constexpr size_t kMaxImportBytes = size_t{4} << 20;
// Names of characters left out are kept to this many bytes.
inline constexpr size_t kLeftOutNameBytes = 64;

// The characters of one import in the save's order, within the bounds above, with their JSON
// texts, and what the save held beyond them.
struct LegacyImport {
  std::vector<CharacterRecord> characters;
  std::vector<std::string> texts;     // of `characters`, in the same order
  size_t textBytes = 0;               // of all texts
  uint64_t saveCount = 0;             // characters in the save
  std::vector<std::string> tooLarge;  // names (cut) of characters left out for their size, in order
  bool full = false;

  // Takes the next character of the save. One read only in part (`partial`: a list or a value past
  // its bound) or whose text passes kMaxImportCharacterBytes is left out and named in `tooLarge`
  // (its name cut to kLeftOutNameBytes). False once the import is full: kMaxImportCharacters looked
  // at, or a text that would pass kMaxImportBytes (that character and every later one are left out).
  bool add(CharacterRecord character, bool partial);
  // Characters of the save that found no room in this import.
  uint64_t leftOutForRoom() const;
};

// The same bounds over a list of characters (`saveCount` is the list's length).
LegacyImport legacyImportOf(std::vector<CharacterRecord> characters);

// Removes the working folders a killed earlier run left in `tempRoot`: only folders of this
// user named as above, whose process has ended and which were last written before `before`.
// Returns how many were removed.
size_t removeStaleLegacyCopies(const std::filesystem::path& tempRoot, std::filesystem::file_time_type before);

// Reads the characters of `saveFile` (normally savePath()) for one import, within its bounds,
// through a working copy made in a new private folder under `tempRoot` (normally tempFolder()),
// removed before returning. Only the characters looked at are read, and the copy is read as an
// untrusted file within SaveDb's limits and work budget, so the time, memory and disk a read takes
// are bounded whatever the save holds. Nothing happens, and the result is false with `error` empty,
// when the save does not exist or the import marker sits beside it. A save that cannot be looked at
// or copied (larger than kMaxLegacySaveBytes included), is not a readable save of a known version,
// holds what no save of the game has (anything but the game's plain tables: triggers, views, indexes
// of its own, CHECK constraints, generated columns...) or takes more than its budget gives false, the
// reason in `error` and one line on stderr naming the save. Once `stop` is asked the read ends soon,
// false with `error` empty and nothing printed, unless it had run out of its budget first.
bool readLegacyCharacters(const std::filesystem::path& saveFile, const std::filesystem::path& tempRoot,
                          LegacyImport& import, std::string& error, std::stop_token stop = {});

}  // namespace ve

#pragma once
// The character's text form, as the game service sends and receives it and as the legacy
// import posts it.
#include <string>
#include <string_view>

#include "gamedata/character_record.hpp"
#include "gamedata/record_json.hpp"

namespace ve {

// Compact JSON; `pitRating` and `pitBest` are not written.
std::string characterRecordToJson(const CharacterRecord& record);

// True with `out` replaced by the record read; false with `out` untouched.
bool parseCharacterRecord(std::string_view text, CharacterRecord& out);
// The same from a value already read (an element of a service reply).
bool readCharacterRecord(const OrderedJson& value, CharacterRecord& out);

// Reads a JSON object of appearance keys; missing keys take the defaults.
bool parseAppearanceJson(std::string_view text, Appearance& out);

}  // namespace ve

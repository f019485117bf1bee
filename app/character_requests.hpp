#pragma once
// The character requests of the creation screen and the legacy import and what an import answer
// means for the player: its toast and the marker that stops the offer for good.
#include <string>
#include <vector>

#include "gamedata/character_record.hpp"
#include "gamedata/legacy_save_read.hpp"
#include "net/service_requests.hpp"
#include "ui/characters/char_gen_state.hpp"

namespace ve {

struct ApiReply;

inline constexpr const char* kServerRefusedCharacter = "The server refused the character";
// Finish on a heritage that offers no class template.
inline constexpr const char* kNoProfession = "This heritage has no profession. Please choose another heritage.";

// The creation screen's character for the service's create request, the appearance in the
// character's own JSON form.
ServiceRequest characterCreateRequest(const CreateCharacterRequest& request);

// The import's characters in the character's JSON form, in the save's order.
ServiceRequest legacyImportRequest(const LegacyImport& import);

// What the old save held beyond one import, for the offer; empty when nothing was left out.
std::string legacyLeftOutText(const LegacyImport& import);

// The longest import answer the marker keeps.
inline constexpr size_t kMaxImportMarkerReplyBytes = size_t{64} << 10;

struct ImportOutcome {
  std::string toast;
  bool answered = false;     // a 2xx answer: the offer goes away
  bool writeMarker = false;  // the answer read as expected
  std::string markerText;
};

// What an answer to the import request means. `account` and `server` name where the
// characters went, for the marker.
ImportOutcome legacyImportOutcome(const ApiReply& reply, const std::string& account, const std::string& server);

}  // namespace ve

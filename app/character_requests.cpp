#include "app/character_requests.hpp"

#include "app/startup_messages.hpp"
#include "gamedata/character_json.hpp"
#include "gamedata/record_json.hpp"
#include "net/server_api.hpp"

namespace ve {

namespace {

// The size of a JSON value as the answer counts it: 0 for null, the members of an array or
// object, else 1.
size_t countOf(const OrderedJson& value) {
  if (value.is_null()) return 0;
  if (value.is_array() || value.is_object()) return value.size();
  return 1;
}

// A missing text reads as empty; a value that is not a text throws, so the reply counts as
// unreadable instead of passing for an answer.
std::string textOr(const OrderedJson& entry, const char* key) {
  auto it = entry.find(key);
  return it != entry.end() ? serviceText(it->get_ref<const std::string&>()) : std::string();
}

}  // namespace

ServiceRequest characterCreateRequest(const CreateCharacterRequest& request) {
  CharacterRecord look;
  look.appearance = request.appearance;
  const nlohmann::json appearance = nlohmann::json::parse(characterRecordToJson(look)).at("appearance");
  return createCharacterRequest(request.className, request.gender, request.heritage, request.name, appearance);
}

ServiceRequest legacyImportRequest(const LegacyImport& import) { return importRequest(import.texts); }

std::string legacyLeftOutText(const LegacyImport& import) {
  // A few names say which; the count says how many.
  constexpr size_t kNamesShown = 3;
  std::string text;
  if (const uint64_t room = import.leftOutForRoom(); room > 0) {
    text = std::to_string(room) + " of the " + std::to_string(import.saveCount) +
           " characters in the old save are left out: one import takes at most " +
           std::to_string(kMaxImportCharacters) + " characters and " + std::to_string(kMaxImportBytes >> 20) +
           " MiB.";
  }
  if (!import.tooLarge.empty()) {
    if (!text.empty()) text += ' ';
    text += "Left out as too large (more than " + std::to_string(kMaxImportRowsPerList) +
            " skills, items or item levels, or " + std::to_string(kMaxImportCharacterBytes >> 10) + " KiB): ";
    for (size_t i = 0; i < import.tooLarge.size() && i < kNamesShown; ++i)
      text += (i > 0 ? ", " : "") + printableText(import.tooLarge[i]);
    if (import.tooLarge.size() > kNamesShown)
      text += " and " + std::to_string(import.tooLarge.size() - kNamesShown) + " more";
    text += '.';
  }
  return text;
}

ImportOutcome legacyImportOutcome(const ApiReply& reply, const std::string& account, const std::string& server) {
  ImportOutcome outcome;
  if (!answered2xx(reply)) {
    outcome.toast = "Import failed: " + reply.error;
    return outcome;
  }
  outcome.answered = true;
  try {
    if (!reply.json) throw std::runtime_error("not JSON");
    const OrderedJson& body = *reply.json;
    const size_t imported = countOf(body.at("imported"));
    const OrderedJson& rejected = body.at("rejected");
    const size_t refused = countOf(rejected);
    std::string toast = "Imported " + std::to_string(imported) + " character" + (imported == 1 ? "" : "s");
    if (refused != 0) {
      if (!rejected.is_array()) throw OrderedJson::type_error::create(302, "rejected must be an array", nullptr);
      const OrderedJson& first = rejected.at(0);
      if (!first.is_object()) throw OrderedJson::type_error::create(302, "rejected entry must be an object", nullptr);
      toast += ", " + std::to_string(refused) + " refused (" + textOr(first, "name") + ": " + textOr(first, "error") + ")";
    }
    outcome.toast = std::move(toast);
    outcome.writeMarker = true;
    // A real answer is a few KiB; a longer one is named by its size, so neither writing it out nor
    // the file costs the frame.
    outcome.markerText =
        "imported into " + account + " on " + server + "\n" +
        (reply.body.size() <= kMaxImportMarkerReplyBytes
             ? dumpIndented(body)
             : "(the service's answer, " + std::to_string(reply.body.size()) + " bytes, is not kept)") +
        "\n";
  } catch (const std::exception&) {  // not JSON, past the reply bounds or of another shape
    outcome.toast = "Import finished";
    outcome.writeMarker = false;
  }
  return outcome;
}

}  // namespace ve

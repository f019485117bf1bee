// The roster's flows: a new character from the creation screen, deleting one, and importing
// (or dismissing) the characters of the old local save. Online each sends one request and
// the reply applies the answer on a later frame; offline the roster changes at once.
#include <string>

#include "app/character_requests.hpp"
#include "app/shell.hpp"
#include "gamedata/character_json.hpp"
#include "gamedata/file_write.hpp"
#include "gamedata/legacy_save_read.hpp"
#include "net/server_api.hpp"
#include "net/server_config.hpp"

namespace ve {

namespace {
constexpr float kCharacterToastSeconds = 5.0f;
constexpr float kImportToastSeconds = 8.0f;

bool answered2xx(const ApiReply& reply) { return reply.ok && reply.status >= 200 && reply.status <= 299; }
}  // namespace

void Shell::createCharacter() {
  // A heritage without class templates would make a character of nothing.
  const Heritage* heritage = charGen.heritage(*objects.charScreens);
  if (!heritage || !templateAt(*heritage, charGen.templateIndex)) {
    charGen.message = kNoProfession;
    return;
  }
  ServerApi* api = objects.serverApi;
  if (!api) {
    CharacterRecord character = charGen.toCharacterRecord(*objects.charScreens);
    character.id = nextOfflineCharacterId(roster);
    roster.push_back(std::move(character));
    hub.selected = static_cast<int32_t>(roster.size()) - 1;
    screen = Screen::Select;
    return;
  }
  ++hub.pending;
  enqueueRequest(*api, characterCreateRequest(charGen.toCreateRequest(*objects.charScreens)),
                 [this](const ApiReply& reply) { onCharacterCreated(reply); });
}

void Shell::onCharacterCreated(const ApiReply& reply) {
  --hub.pending;
  CharacterRecord character;
  if (answered2xx(reply) && parseCharacterRecord(reply.body, character)) {
    hub.selected = static_cast<int32_t>(putCharacter(roster, character));
    hub.showToast("Welcome to Kyrnol, " + character.name + ".", kCharacterToastSeconds);
    charGen.reset(*objects.charScreens);
    screen = Screen::Select;
    return;
  }
  // A 2xx answer carries no error text, so a body that is not a character reads as refused.
  charGen.message = reply.error.empty() ? std::string(kServerRefusedCharacter) : reply.error;
}

void Shell::deleteCharacter() {
  const int32_t index = hub.selected;
  if (index < 0 || static_cast<size_t>(index) >= roster.size()) return;
  if (ServerApi* api = objects.serverApi) {
    ++hub.pending;
    enqueueRequest(*api, deleteCharacterRequest(roster[static_cast<size_t>(index)].id),
                   [this](const ApiReply& reply) { onCharacterDeleted(reply); });
    return;
  }
  roster.erase(roster.begin() + index);
  hub.selected = roster.empty() ? -1 : 0;
}

void Shell::onCharacterDeleted(const ApiReply& reply) {
  --hub.pending;
  hub.showToast(answered2xx(reply) ? std::string("Character deleted") : "Delete failed: " + reply.error,
                kCharacterToastSeconds);
  hub.resync(hubData);
}

void Shell::importLegacyCharacters() {
  ServerApi* api = objects.serverApi;
  if (!api) return;
  ++hub.pending;
  enqueueRequest(*api, legacyImportRequest(legacyCharacters),
                 [this](const ApiReply& reply) { onLegacyImported(reply); });
}

void Shell::onLegacyImported(const ApiReply& reply) {
  --hub.pending;
  ServerApi* api = objects.serverApi;
  const ImportOutcome outcome =
      legacyImportOutcome(reply, api ? api->username() : std::string(),
                          api ? serverDisplayName(api->config()) : std::string());
  hub.showToast(outcome.toast, kImportToastSeconds);
  if (!outcome.answered) return;  // the offer stays for another try
  // A marker that cannot be written only means the offer comes back at the next start.
  if (outcome.writeMarker) replaceFileContents(objects.saveFolder / kLegacyImportMarker, outcome.markerText);
  hubData.oldSaveCount = 0;
  hub.resync(hubData);
}

void Shell::dismissLegacyImport() { hubData.oldSaveCount = 0; }

}  // namespace ve

// The roster's flows: a new character from the creation screen, deleting one, and importing
// (or dismissing) the characters of the old local save. Online each sends one request and
// the reply applies the answer on a later frame; offline the roster changes at once.
#include <string>

#include "app/character_requests.hpp"
#include "app/menu_flow.hpp"
#include "gamedata/character_json.hpp"
#include "gamedata/file_write.hpp"
#include "gamedata/legacy_save_read.hpp"
#include "net/server_api.hpp"
#include "net/server_config.hpp"

namespace ve {

namespace {
constexpr float kCharacterToastSeconds = 5.0f;
constexpr float kImportToastSeconds = 8.0f;

}  // namespace

void MenuFlow::createCharacter() {
  // A heritage without class templates would make a character of nothing.
  const Heritage* heritage = charGen_.heritage(*context_.objects.charScreens);
  if (!heritage || !templateAt(*heritage, charGen_.templateIndex)) {
    charGen_.message = kNoProfession;
    return;
  }
  ServerApi* api = context_.objects.serverApi;
  if (!api) {
    CharacterRecord character = charGen_.toCharacterRecord(*context_.objects.charScreens);
    character.id = nextOfflineCharacterId(roster_);
    roster_.push_back(std::move(character));
    hub_.selected = static_cast<int32_t>(roster_.size()) - 1;
    screen_ = Screen::Select;
    return;
  }
  ++hub_.pending;
  enqueueRequest(*api, characterCreateRequest(charGen_.toCreateRequest(*context_.objects.charScreens)),
                 [this](const ApiReply& reply) { onCharacterCreated(reply); });
}

void MenuFlow::onCharacterCreated(const ApiReply& reply) {
  --hub_.pending;
  if (answered2xx(reply) && !reply.characters.empty()) {
    const CharacterRecord& character = reply.characters.front();
    hub_.selected = static_cast<int32_t>(putCharacter(roster_, character));
    hub_.showToast("Welcome to Kyrnol, " + character.name + ".", kCharacterToastSeconds);
    charGen_.reset(*context_.objects.charScreens);
    screen_ = Screen::Select;
    return;
  }
  // A 2xx answer carries no error text, so a body that is not a character reads as refused.
  charGen_.message = reply.error.empty() ? std::string(kServerRefusedCharacter) : reply.error;
}

void MenuFlow::deleteCharacter() {
  const int32_t index = hub_.selected;
  if (index < 0 || static_cast<size_t>(index) >= roster_.size()) return;
  if (ServerApi* api = context_.objects.serverApi) {
    ++hub_.pending;
    enqueueRequest(*api, deleteCharacterRequest(roster_[static_cast<size_t>(index)].id),
                   [this](const ApiReply& reply) { onCharacterDeleted(reply); });
    return;
  }
  roster_.erase(roster_.begin() + index);
  hub_.selected = roster_.empty() ? -1 : 0;
}

void MenuFlow::onCharacterDeleted(const ApiReply& reply) {
  --hub_.pending;
  hub_.showToast(answered2xx(reply) ? std::string("Character deleted") : "Delete failed: " + reply.error,
                kCharacterToastSeconds);
  hub_.resync(hubData());
}

void MenuFlow::importLegacyCharacters() {
  ServerApi* api = context_.objects.serverApi;
  if (!api) return;
  ++hub_.pending;
  // Built when the save was read: a click only queues it.
  enqueueRequest(*api, legacyOffer_.request, [this](const ApiReply& reply) { onLegacyImported(reply); });
}

void MenuFlow::onLegacyImported(const ApiReply& reply) {
  --hub_.pending;
  ServerApi* api = context_.objects.serverApi;
  const ImportOutcome outcome =
      legacyImportOutcome(reply, api ? api->username() : std::string(),
                          api ? serverDisplayName(api->config()) : std::string());
  hub_.showToast(outcome.toast, kImportToastSeconds);
  if (!outcome.answered) return;  // the offer stays for another try
  // A marker that cannot be written only means the offer comes back at the next start.
  if (outcome.writeMarker) replaceFileContents(context_.objects.saveFolder / kLegacyImportMarker, outcome.markerText);
  dismissLegacyImport();
  hub_.resync(hubData());
}

void MenuFlow::dismissLegacyImport() {
  hubData_.oldSaveCount = 0;
  hubData_.importNote.clear();
}

void MenuFlow::offerLegacyImport(LegacyOffer offer) {
  legacyOffer_ = std::move(offer);
  // The hub's count is a 32-bit number; one import holds far fewer.
  hubData_.oldSaveCount = static_cast<int32_t>(legacyOffer_.characters.size());
  hubData_.importNote = legacyOffer_.leftOut;
}

}  // namespace ve

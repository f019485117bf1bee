// The hub's traffic with the game service: the roster and Pit list fetches, the character
// actions and the create form's request, with their reply handlers. Every handler runs on the
// main thread inside ServerApi::pump and refers to the hub and its data by address.
#include <algorithm>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "gamedata/character_build.hpp"
#include "gamedata/character_json.hpp"
#include "gamedata/clone_snapshot_json.hpp"
#include "net/json_text.hpp"
#include "net/server_api.hpp"
#include "net/service_requests.hpp"
#include "ui/hub/hub.hpp"
#include "ui/characters/name_rules.hpp"

namespace ve {

using Json = nlohmann::json;

int64_t nextOfflineCharacterId(const std::vector<CharacterRecord>& roster) {
  int64_t largest = 0;
  for (const CharacterRecord& c : roster) largest = std::max(largest, c.id);
  if (largest < std::numeric_limits<int64_t>::max()) return largest + 1;
  for (int64_t id = 1;; ++id)  // every id up to the top taken: the smallest free one
    if (std::none_of(roster.begin(), roster.end(), [id](const CharacterRecord& c) { return c.id == id; }))
      return id;
}

size_t putCharacter(std::vector<CharacterRecord>& roster, const CharacterRecord& character) {
  for (size_t i = 0; i < roster.size(); ++i) {
    if (roster[i].id == character.id) {
      roster[i] = character;
      return i;
    }
  }
  roster.push_back(character);
  return roster.size() - 1;
}

void Hub::showToast(std::string text, float seconds) {
  toast = std::move(text);
  toastSeconds = seconds;
}

void Hub::resync(HubData& data) {
  if (!data.api()) return;
  ++pending;
  enqueueRequest(*data.api(), listCharactersRequest(), [this, &data](const ApiReply& reply) {
    --pending;
    if (!answered2xx(reply)) {
      showToast("Could not load characters: " + reply.error);
      return;
    }
    const Json doc = Json::parse(reply.body, nullptr, false);
    if (!doc.is_object() || !doc.contains("characters")) {
      showToast("Could not read the character list from the server");
      return;
    }
    std::vector<CharacterRecord> fresh;
    const Json& list = doc["characters"];
    if (list.is_array()) {
      for (const Json& element : list) {
        CharacterRecord character;
        if (parseCharacterRecord(compactJson(element), character)) fresh.push_back(std::move(character));
      }
    }
    const CharacterRecord* current = selectedCharacter(data);
    const int64_t keepId = current ? current->id : 0;
    *data.roster = std::move(fresh);
    selected = data.roster->empty() ? -1 : 0;
    for (size_t i = 0; i < data.roster->size(); ++i)
      if ((*data.roster)[i].id == keepId) selected = static_cast<int32_t>(i);
    rosterLoaded = true;
  });
}

void Hub::requestPitList(HubData& data, const CharacterRecord& character) {
  if (!data.api()) return;
  enqueueRequest(*data.api(), cloneListRequest(data.api()->accountId(), character.id), [this](const ApiReply& reply) {
    if (!answered2xx(reply)) return;
    const Json doc = Json::parse(reply.body, nullptr, false);
    if (!doc.is_object()) return;
    auto clones = doc.find("clones");
    if (clones == doc.end() || !clones->is_array()) return;
    std::vector<CloneSnapshot> kept;
    for (const Json& element : *clones) {
      CloneSnapshot snapshot;
      if (parseCloneSnapshot(compactJson(element), snapshot)) kept.push_back(std::move(snapshot));
    }
    takePitList(std::move(kept), true);
  });
}

void Hub::act(HubData& data, const CharacterRecord& character, std::string_view op, std::string_view argName,
              int64_t argValue, std::string doneText) {
  if (!data.api()) {
    if (!doneText.empty()) showToast(std::move(doneText));
    return;
  }
  ++pending;
  enqueueRequest(*data.api(), characterActionRequest(character.id, op, argName, argValue),
                 [this, &data, done = std::move(doneText)](const ApiReply& reply) {
                   --pending;
                   if (answered2xx(reply)) {
                     CharacterRecord fresh;
                     if (parseCharacterRecord(reply.body, fresh)) putCharacter(*data.roster, fresh);
                     if (!done.empty()) showToast(done);
                     return;
                   }
                   if (reply.ok && reply.status == 409) {
                     // A refusal carries the service's current record: apply it before refetching.
                     const Json doc = Json::parse(reply.body, nullptr, false);
                     if (doc.is_object() && doc.contains("character")) {
                       CharacterRecord fresh;
                       if (parseCharacterRecord(compactJson(doc["character"]), fresh))
                         putCharacter(*data.roster, fresh);
                     }
                   }
                   showToast(reply.ok ? reply.error : std::string("Server unavailable: the change was not saved"));
                   resync(data);
                 });
}

void Hub::addCreatedCharacter(HubData& data, const CharacterRecord& character) {
  selected = static_cast<int32_t>(putCharacter(*data.roster, character));
  mode = HubMode::Sheet;
  tab = HubTab::Attributes;
  showToast("Welcome to Kyrnol, " + character.name + ".");
}

void Hub::submitCreate(HubData& data) {
  const std::vector<Heritage>* heritages = data.heritages;
  if (!heritages || createHeritage < 0 || createHeritage >= static_cast<int32_t>(heritages->size())) return;
  const Heritage& heritage = (*heritages)[static_cast<size_t>(createHeritage)];
  if (createTemplate < 0 || createTemplate >= static_cast<int32_t>(heritage.templates.size())) return;
  const HeritageTemplate& classTemplate = heritage.templates[static_cast<size_t>(createTemplate)];
  const std::string name(createName, strnlen(createName, sizeof(createName)));
  // The same rules as the legacy creation screen.
  if (std::string problem = characterNameProblem(name); !problem.empty()) {
    showToast(std::move(problem));
    return;
  }
  if (data.api()) {
    ++pending;
    enqueueRequest(*data.api(), createCharacterRequest(classTemplate.name, createGender, heritage.name, name),
                   [this, &data](const ApiReply& reply) {
                     --pending;
                     CharacterRecord created;
                     if (answered2xx(reply) && parseCharacterRecord(reply.body, created)) {
                       addCreatedCharacter(data, created);
                       return;
                     }
                     showToast(reply.error.empty() ? std::string("Could not create the character") : reply.error);
                   });
    return;
  }
  CharacterRecord character =
      newCharacterRecord(name, heritage.name, classTemplate, createGender, data.skillTable(), *data.rules);
  character.id = nextOfflineCharacterId(*data.roster);
  addCreatedCharacter(data, character);
}

}  // namespace ve

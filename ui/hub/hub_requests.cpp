// The hub's traffic with the game service: the roster and Pit list fetches, the character
// actions and the create form's request, with their reply handlers. Every handler runs on the
// main thread inside ServerApi::pump and refers to the hub and its data by address.
#include <algorithm>
#include <cstring>
#include <limits>

#include "gamedata/character_build.hpp"
#include "net/server_api.hpp"
#include "net/service_requests.hpp"
#include "ui/characters/name_rules.hpp"
#include "ui/hub/hub.hpp"

namespace ve {

namespace {

// A reply's list holding entries none of which reads is no list: what is shown stays.
bool noneRead(const OrderedJson& list, size_t read) { return list.is_array() && !list.empty() && read == 0; }

}  // namespace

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
  enqueueRequest(*data.api(), listCharactersRequest(), [this, &data](ApiReply& reply) {
    --pending;
    if (!answered2xx(reply)) {
      showToast("Could not load characters: " + reply.error);
      return;
    }
    // The records were read on the worker; a null "characters" gives none. Anything else that is
    // no list, or a list whose characters all fail to read, is no roster: the one shown stays.
    const OrderedJson* listed = replyMember(reply, "characters");
    if (!listed || !(listed->is_array() || listed->is_null()) || noneRead(*listed, reply.characters.size())) {
      rosterProblem_ = "Could not read the character list from the server";
      showToast(rosterProblem_);
      return;
    }
    rosterProblem_.clear();
    const CharacterRecord* current = selectedCharacter(data);
    const int64_t keepId = current ? current->id : 0;
    // Swapped: the old roster is freed with the reply, on the worker.
    data.roster->swap(reply.characters);
    selected = data.roster->empty() ? -1 : 0;
    for (size_t i = 0; i < data.roster->size(); ++i)
      if ((*data.roster)[i].id == keepId) selected = static_cast<int32_t>(i);
    rosterLoaded = true;
    // What the service holds now is what a failed change falls back to.
    for (auto it = confirmed_.begin(); it != confirmed_.end();) {
      auto fresh = std::find_if(data.roster->begin(), data.roster->end(),
                                [&](const CharacterRecord& c) { return c.id == it->first; });
      if (fresh == data.roster->end()) {
        it = confirmed_.erase(it);
      } else {
        it->second.record = *fresh;
        ++it;
      }
    }
  });
}

void Hub::forgetRoster(HubData& data) {
  data.roster->clear();
  selected = -1;
  rosterLoaded = false;
  rosterProblem_.clear();
}

void Hub::requestPitList(HubData& data, const CharacterRecord& character) {
  pitListCharacterId_ = character.id;
  if (!data.api()) return;
  pitListProblem_.clear();
  enqueueRequest(*data.api(), cloneListRequest(data.api()->accountId(), character.id),
                 [this, id = character.id](ApiReply& reply) {
                   // The list of a character no longer shown is not the shown one's; a request
                   // new settings cancelled was never answered.
                   if (id != pitListCharacterId_ || requestCancelled(reply)) return;
                   if (!answered2xx(reply)) {
                     pitListFailed("Could not get the opponents: " + reply.error);
                     return;
                   }
                   const OrderedJson* clones = replyMember(reply, "clones");
                   if (!clones || !clones->is_array() || noneRead(*clones, reply.clones.size())) {
                     pitListFailed("Could not read the opponent list from the server");
                     return;
                   }
                   // The old list goes back into the reply, to be freed on the worker.
                   reply.clones = takePitList(std::move(reply.clones), true);
                 });
}

void Hub::pitListFailed(std::string why) { pitListProblem_ = std::move(why); }

void Hub::keepConfirmed(const HubData& data, const CharacterRecord& character) {
  if (data.api()) confirmed_.try_emplace(character.id, ConfirmedRecord{character, 0});
}

void Hub::settleChange(HubData& data, int64_t id, bool taken) {
  auto it = confirmed_.find(id);
  if (it == confirmed_.end()) return;
  auto entry = std::find_if(data.roster->begin(), data.roster->end(),
                            [id](const CharacterRecord& c) { return c.id == id; });
  if (entry != data.roster->end()) {
    if (taken)
      it->second.record = *entry;
    else
      *entry = it->second.record;
  }
  if (--it->second.inFlight <= 0) confirmed_.erase(it);
}

void Hub::act(HubData& data, const CharacterRecord& character, std::string_view op, std::string_view argName,
              int64_t argValue, std::string doneText) {
  if (!data.api()) {
    if (!doneText.empty()) showToast(std::move(doneText));
    return;
  }
  ++pending;
  const int64_t id = character.id;
  if (auto it = confirmed_.find(id); it != confirmed_.end()) ++it->second.inFlight;
  enqueueRequest(*data.api(), characterActionRequest(id, op, argName, argValue),
                 [this, &data, id, done = std::move(doneText)](const ApiReply& reply) {
                   --pending;
                   if (answered2xx(reply)) {
                     if (!reply.characters.empty()) putCharacter(*data.roster, reply.characters.front());
                     settleChange(data, id, true);
                     if (!done.empty()) showToast(done);
                     return;
                   }
                   // A refusal carries the service's current record: apply it before refetching.
                   // Without one the change falls back to what the service last confirmed, so the
                   // sheet shows nothing it did not take even when the refetch fails too.
                   const bool refusedWithRecord =
                       reply.ok && reply.status == 409 && !reply.characters.empty();
                   if (refusedWithRecord) putCharacter(*data.roster, reply.characters.front());
                   settleChange(data, id, refusedWithRecord);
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
                     if (answered2xx(reply) && !reply.characters.empty()) {
                       addCreatedCharacter(data, reply.characters.front());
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

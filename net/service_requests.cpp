/*
 * Builds each game-service request as a `ServiceRequest` value holding its method, path, compact
 * JSON body, whether the login session goes along and an optional reader, and hands it to
 * `ServerApi::enqueue` through `enqueueRequest`. The readers run on the reply.
 * `readCharacterList`, `readCharacter` and `readCloneList` check the status, pull records out of
 * the reply's JSON (through `readEach` for arrays), and pass the shown texts through `serviceName`
 * before storing them in `reply.characters` or `reply.clones`. Delete, pit-result, import and
 * game-session requests carry an empty reader.
 */
#include "net/service_requests.hpp"

#include "gamedata/character_json.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/clone_snapshot_json.hpp"
#include "gamedata/record_json.hpp"

namespace ve {

using Json = nlohmann::json;

namespace {

// For id 42 this gives "/v1/characters/42"; the delete, action, run and pit paths all start from
// it.
std::string characterPath(int64_t characterId) { return "/v1/characters/" + std::to_string(characterId); }

// The elements of the array under `key` that read as records, in reply order; the rest skipped.
// They were read with the reply, within its bounds, and are taken as they are.
template <typename Record, typename Read>
std::vector<Record> readEach(const ApiReply& reply, std::string_view key, Read read) {
  std::vector<Record> records;
  const OrderedJson* list = replyMember(reply, key);
  // A missing member, or one that is not an array, gives an empty list rather than a failure.
  if (!list || !list->is_array()) return records;
  for (const OrderedJson& element : *list) {
    // Each element starts from a default Record, so fields read from an earlier element never
    // carry into the next one.
    Record record;
    if (read(element, record)) records.push_back(std::move(record));
  }
  return records;
}

// A character or clone as read, its texts the screens show within kMaxServiceNameBytes: a longer
// one is cut, so the record stays in the roster or the list.
template <typename Record>
bool readShown(bool (*read)(const OrderedJson&, Record&), const OrderedJson& value, Record& record) {
  if (!read(value, record)) return false;
  // Only these three texts are replaced in place by `serviceName`'s result; every other field
  // keeps the value it was read with.
  for (std::string* text : {&record.name, &record.heritage, &record.className})
    *text = serviceName(std::move(*text));
  return true;
}

bool readCharacterShown(const OrderedJson& value, CharacterRecord& record) {
  return readShown(readCharacterRecord, value, record);
}

bool readCloneShown(const OrderedJson& value, CloneSnapshot& record) {
  return readShown(readCloneSnapshot, value, record);
}

void readCharacterList(ApiReply& reply) {
  if (answered2xx(reply))
    reply.characters = readEach<CharacterRecord>(reply, "characters", readCharacterShown);
}

// A refusal (409) carries the service's current record under "character".
void readCharacter(ApiReply& reply) {
  CharacterRecord record;
  // A 2xx reply whose whole body reads as a character comes first. Only when that does not apply
  // is a 409 examined, and there the record sits under "character" rather than being the body.
  if (answered2xx(reply) && reply.json && readCharacterShown(*reply.json, record)) {
    reply.characters.push_back(std::move(record));
  } else if (reply.ok && reply.status == 409) {
    const OrderedJson* refused = replyMember(reply, "character");
    if (refused && readCharacterShown(*refused, record)) reply.characters.push_back(std::move(record));
  }
}

void readCloneList(ApiReply& reply) {
  if (answered2xx(reply)) reply.clones = readEach<CloneSnapshot>(reply, "clones", readCloneShown);
}

}  // namespace

void enqueueRequest(ServerApi& api, const ServiceRequest& request, ApiCallback callback) {
  api.enqueue(request.method, request.path, request.body, std::move(callback), request.auth, request.reader);
}

bool healthRequiresInvite(std::string_view body) {
  // This is a raw text search, not a parse. "inviteRequired": false with a space, an empty body or
  // any other spelling all count as asking for an invite.
  return body.find("\"inviteRequired\":false") == std::string_view::npos;
}

ServiceRequest listCharactersRequest() { return {"GET", "/v1/characters", "", true, readCharacterList}; }

ServiceRequest createCharacterRequest(std::string_view className, int32_t gender, std::string_view heritage,
                                      std::string_view name, const Json& appearance) {
  Json body{{"class", className}, {"gender", gender}, {"heritage", heritage}, {"name", name}};
  if (!appearance.is_null()) body["appearance"] = appearance;
  // The body's keys are "class", "gender", "heritage" and "name", plus "appearance" when one is
  // given.
  return {"POST", "/v1/characters", compactJson(body), true, readCharacter};
}

ServiceRequest deleteCharacterRequest(int64_t characterId) {
  // There is no body and no reader, so only the reply's status is left to the callback.
  return {"DELETE", characterPath(characterId), "", true};
}

ServiceRequest characterActionRequest(int64_t characterId, std::string_view op, std::string_view argumentKey,
                                      int64_t argument) {
  Json body{{"op", op}};
  // With `argumentKey` "skill" and `argument` 7, the body holds "op" and "skill": 7; the key is
  // taken as given.
  body[std::string(argumentKey)] = argument;
  return {"POST", characterPath(characterId) + "/action", compactJson(body), true, readCharacter};
}

ServiceRequest postRunRequest(int64_t characterId, std::string runResultJson) {
  return {"POST", characterPath(characterId) + "/run", std::move(runResultJson), true, readCharacter};
}

ServiceRequest pitResultRequest(int64_t characterId, std::string_view opponentCloneId, bool won) {
  return {"POST", characterPath(characterId) + "/pit",
          compactJson(Json{{"opponent", opponentCloneId}, {"won", won}}), true};
}

ServiceRequest importRequest(const std::vector<std::string>& characterJsons) {
  std::string body = "{\"characters\":[";
  // The entries are joined with commas and never parsed. Each must already be valid JSON for the
  // body to be valid; an empty vector sends an empty array.
  for (size_t i = 0; i < characterJsons.size(); ++i) {
    if (i > 0) body += ',';
    body += characterJsons[i];
  }
  body += "]}";
  return {"POST", "/v1/import", std::move(body), true};
}

ServiceRequest cloneListRequest(int64_t accountId, int64_t characterId) {
  // The query asks for up to 80 full snapshots and excludes the clone id built from the caller's
  // own account and character.
  return {"GET", "/v1/clones?limit=80&full=1&exclude=" + cloneId(accountId, characterId), "", true,
          readCloneList};
}

// The body is an empty JSON object, not an empty string.
ServiceRequest gameSessionRequest() { return {"POST", "/v1/game/session", "{}", true}; }

}  // namespace ve

#pragma once
// The game-service requests the hub and the shell send, built in one place so their wire
// form (method, path, body, session) and what is read from their replies are fixed:
// `ServiceRequest` records for `enqueueRequest`, plus the health reply's invite flag (clone ids
// are the snapshot's own, `cloneId`). Log-in, accounts, refresh and log-out are `ServerApi`
// operations.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "net/server_api.hpp"

namespace ve {

struct ServiceRequest {
  std::string method;
  std::string path;
  std::string body;
  bool auth = true;      // carries the login session
  ApiCallback reader{};  // the records its handler takes, read on the worker
};

void enqueueRequest(ServerApi& api, const ServiceRequest& request, ApiCallback callback);

// A health answer asks for an invite unless its raw body holds exactly "inviteRequired":false.
bool healthRequiresInvite(std::string_view body);

// Reply records: "characters" (each element that reads as a character) into `characters`.
ServiceRequest listCharactersRequest();
// Create, action and run replies: the character the body is (2xx) or holds under "character" (409)
// into `characters`, when it reads. `appearance` is added under "appearance" unless it is null.
ServiceRequest createCharacterRequest(std::string_view className, int32_t gender, std::string_view heritage,
                                      std::string_view name, const nlohmann::json& appearance = nullptr);
ServiceRequest deleteCharacterRequest(int64_t characterId);
// "op" with one integer argument under `argumentKey` ("attribute", "skill", "wcid", "slot").
ServiceRequest characterActionRequest(int64_t characterId, std::string_view op, std::string_view argumentKey,
                                      int64_t argument);
// `runResultJson` is the run result's own JSON text, sent unchanged.
ServiceRequest postRunRequest(int64_t characterId, std::string runResultJson);
ServiceRequest pitResultRequest(int64_t characterId, std::string_view opponentCloneId, bool won);
// Each entry is one character's JSON text, sent unchanged in the "characters" array.
ServiceRequest importRequest(const std::vector<std::string>& characterJsons);
// Reply records: "clones" (each element that reads as a snapshot) into `clones`.
ServiceRequest cloneListRequest(int64_t accountId, int64_t characterId);
ServiceRequest gameSessionRequest();

}  // namespace ve

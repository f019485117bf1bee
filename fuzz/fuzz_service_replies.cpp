// A game-service reply body through what the client does with it: the worker's check against the
// reply bounds, the error text of a refused answer, then what the screens do with an accepted one
// (copy it, write its parts out again, read characters and clone snapshots from them). Nothing
// may crash, recurse past the stack or take unbounded memory, however deep or long the body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gamedata/character_json.hpp"
#include "gamedata/clone_snapshot_json.hpp"
#include "gamedata/record_json.hpp"
#include "net/server_api.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ve;
  const std::string body(reinterpret_cast<const char*>(data), size);
  (void)replyErrorText(body, 409);
  std::string refusal;
  const Json doc = parseBoundedJsonOr(body, refusal, kReplyLimits);
  if (doc.is_discarded()) return 0;  // refused or not JSON: no screen sees it
  const Json copy = doc;
  if (!(copy == doc)) __builtin_trap();
  (void)compactJson(doc);
  CharacterRecord character;
  CloneSnapshot snapshot;
  (void)parseCharacterRecord(body, character);
  (void)parseCloneSnapshot(body, snapshot);
  if (!doc.is_object()) return 0;
  for (const char* list : {"characters", "clones"}) {
    const auto it = doc.find(list);
    if (it == doc.end() || !it->is_array()) continue;
    for (const Json& element : *it) {
      (void)parseCharacterRecord(compactJson(element), character);
      (void)parseCloneSnapshot(compactJson(element), snapshot);
    }
  }
  if (const auto it = doc.find("character"); it != doc.end()) (void)parseCharacterRecord(compactJson(*it), character);
  return 0;
}

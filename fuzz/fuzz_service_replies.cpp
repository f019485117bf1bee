// A game-service reply body through what the client does with it: the worker's reading within the
// reply bounds (the value handed over, or the refusal's text), the error text of a refused answer,
// the records each request's reader takes out of it, then what the screens do with the value
// (copy it, write it out again). Nothing may crash, recurse past the stack or take unbounded memory,
// however deep or long the body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gamedata/record_json.hpp"
#include "net/server_api.hpp"
#include "net/service_requests.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ve;
  const std::string body(reinterpret_cast<const char*>(data), size);
  (void)replyErrorText(body, 409);
  // A 409 is read only by the character requests (its "character"); a 2xx by every reader.
  const ServiceRequest action = characterActionRequest(1, "buy", "wcid", 100);
  const ServiceRequest requests[] = {action, listCharactersRequest(), cloneListRequest(1, 2)};
  for (const int32_t status : {200, 409}) {
    HttpResult result;
    result.ok = true;
    result.status = status;
    result.body = body;
    const ApiReply reply = answeredReply(HttpRequest{"GET", "/v1/characters", "", {}}, result);
    for (const ServiceRequest& request : requests) {
      ApiReply read = reply;
      request.reader(read);
      if (status == 409) break;
    }
    if (!reply.json) continue;  // refused or not JSON: no screen sees a value
    const OrderedJson copy = *reply.json;
    if (!(copy == *reply.json)) __builtin_trap();
    (void)compactJson(copy);
  }
  return 0;
}

#pragma once
// One HTTPS request against the game service and what came back. A transport is any
// callable of the `HttpTransport` shape; it keeps no state between calls, so the request
// client can be handed another route or a test's own callable.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "net/server_config.hpp"

namespace ve {

struct HttpRequest {
  std::string method;  // "GET", "POST" or "DELETE", compared exactly; anything else is a GET
  std::string path;    // path and query, appended to the base URL as is
  std::string body;    // sent with "POST" only
  std::vector<std::pair<std::string, std::string>> headers;  // applied after the defaults
  const std::atomic<bool>* cancel = nullptr;                 // when set and it turns true, the transfer stops
};

struct HttpResult {
  bool ok = false;  // an HTTP answer arrived, whatever its status
  int32_t status = 0;
  std::string body;
  std::string error;  // the transfer error when `ok` is false
  double elapsedMs = 0.0;
  std::string location{};  // where a 3xx answer points, as printable text; redirects are never followed
};

using HttpTransport = std::function<HttpResult(const HttpRequest&)>;

// The standard transport over libcurl: base URL, bounded time-out and, for a LAN address without
// a full URL, a resolve entry sending `host`:`webPort` to `lanAddress` (the URL, the Host
// header and the certificate check keep the host name). Certificates and host names are
// always verified; `caBundle`, when given, replaces the system's trusted roots with the
// certificates in that file (a test service's own authority). A redirect is an answer like any
// other: the requests carry passwords and tokens, which must never follow it elsewhere.
HttpTransport cprTransport(const ServerConfig& config, const std::filesystem::path& caBundle = {});

// The largest reply body a transport reads; a longer one fails the request.
inline constexpr size_t kMaxReplyBodyBytes = size_t{16} << 20;

// The time-out a transport uses: the configured one within 1..60000 ms, else 60000 (0 and
// negatives would mean no limit to the transfer library).
int32_t boundedTimeoutMs(int32_t timeoutMs);

// Half the total time-out, at least 500 ms.
int32_t connectTimeoutMs(int32_t timeoutMs);

}  // namespace ve

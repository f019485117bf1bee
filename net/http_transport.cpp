#include "net/http_transport.hpp"

#include <cpr/cpr.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ve {

namespace {
constexpr int32_t kMaxTimeoutMs = 60000;
// The longest Location text a 3xx answer is reported with.
constexpr size_t kMaxLocationBytes = 200;

// `text` as one line of printable ASCII for a message: every other byte becomes '?', and a text
// longer than `limit` bytes is cut there with "..." after it.
std::string printableLine(std::string_view text, size_t limit) {
  std::string line;
  for (const char c : text.substr(0, limit)) line += c >= 0x20 && c <= 0x7E ? c : '?';
  if (text.size() > limit) line += "...";
  return line;
}
}  // namespace

int32_t boundedTimeoutMs(int32_t timeoutMs) {
  return timeoutMs >= 1 && timeoutMs <= kMaxTimeoutMs ? timeoutMs : kMaxTimeoutMs;
}

int32_t connectTimeoutMs(int32_t timeoutMs) { return std::max(timeoutMs / 2, 500); }

namespace {

struct Route {
  std::string base;
  std::optional<cpr::Resolve> resolve;
  int32_t timeoutMs = 0;
  std::filesystem::path caBundle;
};

HttpResult perform(const Route& route, const HttpRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  cpr::Session session;
  session.SetUrl(cpr::Url{route.base + request.path});
  session.SetTimeout(cpr::Timeout{std::chrono::milliseconds(route.timeoutMs)});
  session.SetConnectTimeout(
      cpr::ConnectTimeout{std::chrono::milliseconds(connectTimeoutMs(route.timeoutMs))});
  if (route.resolve) session.SetResolve(*route.resolve);
  // Not followed: the answer itself comes back, so a body with a password is never sent on.
  session.SetRedirect(cpr::Redirect{0L, false, false, cpr::PostRedirectFlags::NONE});
  if (!route.caBundle.empty())
    session.SetSslOptions(cpr::Ssl(cpr::ssl::CaInfo{std::filesystem::path(route.caBundle)}));
  // cpr's header map compares names without regard to case, so a caller's "content-type"
  // replaces the default.
  cpr::Header headers{{"Content-Type", "application/json"}};
  for (const auto& [name, value] : request.headers) headers[name] = value;
  session.SetHeader(headers);

  // The body is taken in here so an endless reply stops at the bound instead of filling memory.
  std::string body;
  bool tooLong = false;
  session.SetWriteCallback(cpr::WriteCallback([&](const std::string_view& data, intptr_t) {
    if (data.size() > kMaxReplyBodyBytes - body.size()) {
      tooLong = true;
      return false;
    }
    body.append(data);
    return true;
  }));
  // libcurl asks at least once a second while it waits, so a cancel never waits for the time-out.
  if (const std::atomic<bool>* cancel = request.cancel) {
    session.SetProgressCallback(
        cpr::ProgressCallback([cancel](cpr::cpr_pf_arg_t, cpr::cpr_pf_arg_t, cpr::cpr_pf_arg_t,
                                       cpr::cpr_pf_arg_t, intptr_t) { return !cancel->load(); }));
  }

  cpr::Response response;
  if (request.method == "POST") {
    session.SetBody(cpr::Body{request.body});
    response = session.Post();
  } else if (request.method == "DELETE") {
    response = session.Delete();
  } else {
    response = session.Get();
  }

  HttpResult result;
  result.elapsedMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  result.status = static_cast<int32_t>(response.status_code);
  result.ok = response.error.code == cpr::ErrorCode::OK && result.status != 0;
  if (tooLong) {
    result.error =
        "the reply is larger than " + std::to_string(kMaxReplyBodyBytes >> 20) + " MiB and was not read";
  } else if (request.cancel && request.cancel->load() && !result.ok) {
    result.error = "request cancelled";
  } else if (!result.ok) {
    result.error = response.error.message.empty() ? "no response" : response.error.message;
  } else {
    result.body = std::move(body);
    if (result.status >= 300 && result.status <= 399)
      result.location = printableLine(response.header["Location"], kMaxLocationBytes);
  }
  return result;
}

}  // namespace

HttpTransport cprTransport(const ServerConfig& config, const std::filesystem::path& caBundle) {
  Route route;
  route.base = baseUrl(config);
  route.timeoutMs = boundedTimeoutMs(config.timeoutMs);
  route.caBundle = caBundle;
  if (config.url.empty() && !config.lanAddress.empty()) {
    route.resolve = cpr::Resolve{config.host, config.lanAddress, {static_cast<uint16_t>(config.webPort)}};
  }
  return [route](const HttpRequest& request) { return perform(route, request); };
}

}  // namespace ve

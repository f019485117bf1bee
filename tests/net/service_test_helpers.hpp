#pragma once
// Shared by the game-service client tests: settings that reach the loopback test service,
// a transport that trusts it, and a bounded wait that pumps a client.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <functional>
#include <thread>

#include "net/http_transport.hpp"
#include "net/server_api.hpp"
#include "net/server_config.hpp"
#include "tests/support/test_service.hpp"

namespace ve::test {

// Reaches the service by its URL; the display name is that URL. The loopback service always
// answers, so the time-out is the longest a transport takes: a loaded machine never turns a slow
// answer (a large reply under the sanitizers) into a failure.
inline ServerConfig configFor(const TestService& service) {
  ServerConfig config;
  config.url = service.url();
  config.lanFallback.clear();
  config.timeoutMs = 60000;
  return config;
}

// A transport that never reaches anything: every request fails with "refused".
inline HttpTransport refusingTransport() {
  return [](const HttpRequest&) {
    HttpResult result;
    result.error = "refused";
    return result;
  };
}

// Points XDG_CONFIG_HOME (where the sealing key of a remembered login lives) at a test folder
// for the scope's lifetime.
class ConfigHomeScope {
 public:
  explicit ConfigHomeScope(const std::filesystem::path& folder) {
    if (const char* old = getenv("XDG_CONFIG_HOME")) saved_ = old, had_ = true;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  ~ConfigHomeScope() {
    if (had_) setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  ConfigHomeScope(const ConfigHomeScope&) = delete;
  ConfigHomeScope& operator=(const ConfigHomeScope&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

// A 200 answer to the game-session request with `body`, as the client's worker hands it over.
inline ApiReply sessionAnswer(const std::string& body) {
  HttpResult answer;
  answer.ok = true;
  answer.status = 200;
  answer.body = body;
  return answeredReply(HttpRequest{"POST", "/v1/game/session", "{}", {}}, answer);
}

inline HttpTransport trustingTransport(const ServerConfig& config, const TestService& service) {
  return cprTransport(config, service.certificateFile());
}

// Pumps until `done` holds; gives up after a generous bound so a broken client fails the
// test instead of hanging it.
inline bool pumpUntil(ServerApi& api, const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    api.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace ve::test

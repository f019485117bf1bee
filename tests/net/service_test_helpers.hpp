#pragma once
// Shared by the game-service client tests: settings that reach the loopback test service,
// a transport that trusts it, and a bounded wait that pumps a client.
#include <chrono>
#include <functional>
#include <thread>

#include "net/http_transport.hpp"
#include "net/server_api.hpp"
#include "net/server_config.hpp"
#include "tests/support/test_service.hpp"

namespace ve::test {

// Reaches the service by its URL; the display name is that URL.
inline ServerConfig configFor(const TestService& service) {
  ServerConfig config;
  config.url = service.url();
  config.lanFallback.clear();
  return config;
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

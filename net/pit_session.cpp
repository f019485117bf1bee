#include "net/pit_session.hpp"

#include <sodium.h>

namespace ve {

namespace {

std::string pitHost(const ServerConfig& config, bool usingFallback) {
  if (!config.url.empty()) {
    // The service's own host, as the select screen names it; the Pit link wants an IPv6
    // address bare.
    const std::string host = serverHost(config);
    return host.size() > 2 && host.front() == '[' && host.back() == ']' ? host.substr(1, host.size() - 2)
                                                                        : host;
  }
  if (!config.lanAddress.empty()) return config.lanAddress;
  if (!config.lanFallback.empty() && usingFallback) return config.lanFallback;
  return config.host;
}

}  // namespace

PitRoute pitRoute(const ServerConfig& config, bool usingFallback) {
  return {pitHost(config, usingFallback), config.gamePort};
}

bool parseSessionKey(std::string_view text, SessionKey& out) {
  if (text.size() != out.size() * 2) return false;
  size_t written = 0;
  // sodium_hex2bin stops at the first non-hexadecimal character, so a short count means a bad digit.
  if (sodium_hex2bin(out.data(), out.size(), text.data(), text.size(), nullptr, &written, nullptr) != 0 ||
      written != out.size()) {
    sodium_memzero(out.data(), out.size());
    return false;
  }
  return true;
}

}  // namespace ve

#pragma once
// What the Pit link takes from the server settings and the game service's session reply
// to open its channel: the Pit server's host and the session key's text form.
#include <cstdint>
#include <string>
#include <string_view>

#include "net/server_config.hpp"
#include "net/udp_channel.hpp"

namespace ve {

// Where the Pit server is: the host chosen from the server settings, and the port used
// when the session reply names port 0.
struct PitRoute {
  std::string host;
  int32_t gamePort = 9001;
};

// A set url decides (its host part); else a LAN address; else the fallback while the
// service is reached through it; else the host.
PitRoute pitRoute(const ServerConfig& config, bool usingFallback);

// 64 hexadecimal digits of either case into the 32-byte key; false for anything else.
bool parseSessionKey(std::string_view text, SessionKey& out);

}  // namespace ve

#pragma once
// The login screen's server settings fields: filled from the settings in use and turned back
// into settings by Apply. A base URL, when one is set, replaces the host, web port and LAN
// address, so the fields show the host and port it reaches (urlAuthority); applied, the URL stays
// with its scheme and path, and takes a changed host or port.
#include <cstdint>
#include <string>

#include "net/server_config.hpp"

namespace ve {

struct ServerFields {
  std::string host;
  int32_t webPort = 443;
  int32_t gamePort = 9001;
  std::string lanAddress;

  bool operator==(const ServerFields&) const = default;
};

// The server the settings reach, as the fields show it.
ServerFields serverFieldsOf(const ServerConfig& config);

// The settings in use with the fields applied, ports clamped (clampPort). A URL stays, given the
// fields' host and web port (withUrlAuthority) when they changed; the game port is no part of it.
// A LAN address, which works only without a URL, puts the host, web port and LAN address in the
// URL's place. Time-out and LAN fallback are kept.
ServerConfig withServerFields(const ServerConfig& current, const ServerFields& fields);

}  // namespace ve

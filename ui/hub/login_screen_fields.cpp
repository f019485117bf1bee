/*
 * Turns a server configuration into the settings fields and back; withServerFields compares the
 * edited fields with what serverFieldsOf shows for the current configuration, so that only a
 * change rewrites the URL.
 */
#include "ui/hub/login_screen_fields.hpp"

#include "ui/hub/login_screen.hpp"

namespace ve {

ServerFields serverFieldsOf(const ServerConfig& config) {
  if (config.url.empty())
    return {.host = config.host,
            .webPort = config.webPort,
            .gamePort = config.gamePort,
            .lanAddress = config.lanAddress};
  // With a URL set, host and web port come from its authority, and the LAN address is left empty.
  return {.host = serverHost(config),
          .webPort = urlAuthority(config.url).port,
          .gamePort = config.gamePort,
          .lanAddress = {}};
}

ServerConfig withServerFields(const ServerConfig& current, const ServerFields& fields) {
  ServerConfig edited = current;
  edited.gamePort = clampPort(fields.gamePort);
  // Unchanged fields leave the URL exactly as it was.
  const ServerFields shown = serverFieldsOf(current);
  // A URL leaves no room for a LAN address: one given takes the URL's place.
  if (!current.url.empty() && fields.lanAddress == shown.lanAddress) {
    if (fields.host != shown.host || fields.webPort != shown.webPort)
      edited.url = withUrlAuthority(current.url, {.host = fields.host, .port = clampPort(fields.webPort)});
    return edited;
  }
  // Without a URL, or with a new LAN address, the fields replace the URL, which is then cleared.
  edited.host = fields.host;
  edited.webPort = clampPort(fields.webPort);
  edited.lanAddress = fields.lanAddress;
  edited.url.clear();
  return edited;
}

}  // namespace ve

#include "ui/hub/login_screen_fields.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "ui/hub/login_screen.hpp"

namespace ve {

namespace {

// The port a base URL names: the one after its host, else its scheme's (80 for "http", 443
// otherwise); a port outside 1..65535 counts as none.
int32_t urlPort(std::string_view url) {
  std::string_view rest = url;
  std::string_view scheme;
  if (const size_t mark = rest.find("://");
      mark != std::string_view::npos && mark < rest.find_first_of("/?#")) {
    scheme = rest.substr(0, mark);
    rest.remove_prefix(mark + 3);
  }
  const bool plain = scheme.size() == 4 && std::equal(scheme.begin(), scheme.end(), "http",
                                                      [](char a, char b) { return (a | 0x20) == b; });
  const int32_t schemePort = plain ? 80 : 443;
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  // A bracketed IPv6 address holds colons of its own; the port follows the bracket.
  if (rest.starts_with('[')) rest.remove_prefix(std::min(rest.find(']'), rest.size()));
  const size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos) return schemePort;
  const std::string_view digits = rest.substr(colon + 1);
  int32_t port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535)
    return schemePort;
  return port;
}

}  // namespace

ServerFields serverFieldsOf(const ServerConfig& config) {
  if (config.url.empty())
    return {.host = config.host,
            .webPort = config.webPort,
            .gamePort = config.gamePort,
            .lanAddress = config.lanAddress};
  return {.host = serverHost(config),
          .webPort = urlPort(config.url),
          .gamePort = config.gamePort,
          .lanAddress = {}};
}

ServerConfig withServerFields(const ServerConfig& current, const ServerFields& fields) {
  ServerConfig edited = current;
  edited.gamePort = clampPort(fields.gamePort);
  if (!current.url.empty()) {
    ServerFields sameServer = serverFieldsOf(current);
    sameServer.gamePort = fields.gamePort;
    if (fields == sameServer) return edited;
  }
  edited.host = fields.host;
  edited.webPort = clampPort(fields.webPort);
  edited.lanAddress = fields.lanAddress;
  edited.url.clear();
  return edited;
}

}  // namespace ve

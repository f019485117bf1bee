#include "net/server_config.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

#include "gamedata/data_folder.hpp"
#include "gamedata/file_write.hpp"
#include "gamedata/json_read.hpp"
#include "platform/file_io.hpp"

namespace ve {

namespace {

// A port is a number in 1..65535; anything else is refused before the field changes.
void readPort(const Json& doc, const char* key, int32_t& field) {
  const Json* value = findKey(doc, key);
  if (!value) return;
  if (!value->is_number() || !(value->get<double>() >= 1 && value->get<double>() <= 65535)) {
    throw std::runtime_error(std::string("\"") + key + "\" must be a port number in 1..65535");
  }
  readIfPresent(doc, key, field);
}

}  // namespace

bool loadServerConfig(const std::filesystem::path& path, ServerConfig& config, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (error) error->clear();
  if (nothingAt(path)) return false;  // no settings here: nothing to report
  Json doc;
  try {
    doc = readJsonFileWithin(path, kSettingsFileBytes);
  } catch (const std::exception& e) {
    return fail(e.what() + std::string(kSettingsFileAdvice));
  }
  try {
    readIfPresent(doc, "host", config.host);
    readPort(doc, "webPort", config.webPort);
    readPort(doc, "gamePort", config.gamePort);
    readIfPresent(doc, "lanAddress", config.lanAddress);
    readIfPresent(doc, "lanFallback", config.lanFallback);
    readIfPresent(doc, "url", config.url);
    // Milliseconds, a number only: true would read as a 1 ms time-out that fails every request.
    if (const Json* timeout = findKey(doc, "timeoutMs"))
      config.timeoutMs = readUnderKey("timeoutMs", [&] { return jsonNumberI32(*timeout); });
    return true;
  } catch (const std::exception& e) {
    return fail(e.what() + std::string(kSettingsValueAdvice));
  }
}

bool saveServerConfig(const std::filesystem::path& path, const ServerConfig& config, std::string* error) {
  Json doc = Json::object();
  doc["host"] = config.host;
  doc["webPort"] = config.webPort;
  doc["gamePort"] = config.gamePort;
  doc["lanAddress"] = config.lanAddress;
  doc["lanFallback"] = config.lanFallback;
  doc["timeoutMs"] = config.timeoutMs;
  if (!config.url.empty()) doc["url"] = config.url;
  // Invalid UTF-8 in a text is replaced rather than thrown on: saving only reports true or false.
  return writeFileAtomic(path, doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", error);
}

std::string baseUrl(const ServerConfig& config) {
  if (!config.url.empty()) return config.url;
  std::string text = "https://" + config.host;
  if (config.webPort != 443) text += ":" + std::to_string(config.webPort);
  return text;
}

std::string serverDisplayName(const ServerConfig& config) {
  if (!config.url.empty()) return config.url;
  std::string text = config.host;
  if (config.webPort != 443) text += ":" + std::to_string(config.webPort);
  if (!config.lanAddress.empty()) text += " via " + config.lanAddress;
  return text;
}

namespace {

// "scheme://user@host:port/rest", every part optional.
struct UrlParts {
  std::string_view scheme;  // without "://"
  std::string_view user;    // with its '@'
  std::string_view host;
  std::string_view port;  // without its ':'
  std::string_view rest;  // from the first '/', '?' or '#' after the authority
};

UrlParts splitUrl(std::string_view url) {
  UrlParts parts;
  std::string_view authority = url;
  // A scheme comes before any path, query or fragment, which may hold a "://" of their own.
  if (const size_t mark = authority.find("://");
      mark != std::string_view::npos && mark < authority.find_first_of("/?#")) {
    parts.scheme = authority.substr(0, mark);
    authority.remove_prefix(mark + 3);
  }
  const size_t end = std::min(authority.find_first_of("/?#"), authority.size());
  parts.rest = authority.substr(end);
  authority = authority.substr(0, end);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    parts.user = authority.substr(0, at + 1);
    authority.remove_prefix(at + 1);
  }
  // A bracketed IPv6 address holds colons of its own; the port follows the bracket. Without the
  // closing bracket there is no host.
  const size_t hostEnd = authority.starts_with('[')
                             ? (authority.find(']') == std::string_view::npos ? 0 : authority.find(']') + 1)
                             : std::min(authority.find(':'), authority.size());
  parts.host = authority.substr(0, hostEnd);
  if (hostEnd < authority.size() && authority[hostEnd] == ':') parts.port = authority.substr(hostEnd + 1);
  return parts;
}

int32_t schemePort(std::string_view scheme) {
  const bool plain =
      scheme.empty() || (scheme.size() == 4 && std::equal(scheme.begin(), scheme.end(), "http",
                                                          [](char a, char b) { return (a | 0x20) == b; }));
  return plain ? 80 : 443;
}

}  // namespace

UrlAuthority urlAuthority(std::string_view url) {
  const UrlParts parts = splitUrl(url);
  UrlAuthority authority{.host = std::string(parts.host), .port = schemePort(parts.scheme)};
  int32_t port = 0;
  const char* end = parts.port.data() + parts.port.size();
  if (const auto [last, error] = std::from_chars(parts.port.data(), end, port);
      error == std::errc() && last == end && port >= 1 && port <= 65535)
    authority.port = port;
  return authority;
}

std::string withUrlAuthority(std::string_view url, const UrlAuthority& authority) {
  const UrlParts parts = splitUrl(url);
  std::string text;
  if (!parts.scheme.empty()) text.append(parts.scheme).append("://");
  text.append(parts.user).append(authority.host);
  if (authority.port != schemePort(parts.scheme)) text += ":" + std::to_string(authority.port);
  return text.append(parts.rest);
}

std::string serverHost(const ServerConfig& config) {
  if (config.url.empty()) return config.host;
  std::string host = urlAuthority(config.url).host;
  return host.empty() ? config.host : host;
}

}  // namespace ve

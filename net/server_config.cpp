#include "net/server_config.hpp"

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

std::string serverHost(const ServerConfig& config) {
  if (config.url.empty()) return config.host;
  std::string_view rest = config.url;
  // A scheme comes before any path, query or fragment, which may hold a "://" of their own.
  if (const size_t scheme = rest.find("://");
      scheme != std::string_view::npos && scheme < rest.find_first_of("/?#")) {
    rest.remove_prefix(scheme + 3);
  }
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  // A bracketed IPv6 address holds colons of its own; the port follows the bracket.
  const std::string_view host = rest.starts_with('[') ? rest.substr(0, rest.find(']') + 1) : rest.substr(0, rest.find(':'));
  return host.empty() ? config.host : std::string(host);
}

}  // namespace ve

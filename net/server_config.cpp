#include "net/server_config.hpp"

#include "gamedata/file_write.hpp"
#include "gamedata/json_read.hpp"
#include "platform/file_io.hpp"

namespace ve {

namespace {

bool readText(const Json& doc, const char* key, std::string& field) {
  const Json* value = findKey(doc, key);
  if (!value) return true;
  if (!value->is_string()) return false;
  field = value->get<std::string>();
  return true;
}

bool readNumber(const Json& doc, const char* key, int32_t& field) {
  const Json* value = findKey(doc, key);
  if (!value) return true;
  if (!value->is_number()) return false;
  field = jsonI32(*value);
  return true;
}

bool readPort(const Json& doc, const char* key, int32_t& field) {
  const Json* value = findKey(doc, key);
  if (!value) return true;
  if (!value->is_number()) return false;
  const double port = value->get<double>();
  if (!(port >= 1 && port <= 65535)) return false;
  field = jsonI32(*value);
  return true;
}

}  // namespace

bool loadServerConfig(const std::filesystem::path& path, ServerConfig& config) {
  const std::string text = readTextFile(path);
  if (text.empty()) return false;
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  return readText(doc, "host", config.host) && readPort(doc, "webPort", config.webPort) &&
         readPort(doc, "gamePort", config.gamePort) && readText(doc, "lanAddress", config.lanAddress) &&
         readText(doc, "lanFallback", config.lanFallback) && readText(doc, "url", config.url) &&
         readNumber(doc, "timeoutMs", config.timeoutMs);
}

bool saveServerConfig(const std::filesystem::path& path, const ServerConfig& config) {
  Json doc = Json::object();
  doc["host"] = config.host;
  doc["webPort"] = config.webPort;
  doc["gamePort"] = config.gamePort;
  doc["lanAddress"] = config.lanAddress;
  doc["lanFallback"] = config.lanFallback;
  doc["timeoutMs"] = config.timeoutMs;
  if (!config.url.empty()) doc["url"] = config.url;
  // Invalid UTF-8 in a text is replaced rather than thrown on: saving only reports true or false.
  return writeFileAtomic(path, doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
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

}  // namespace ve

/*
 * Fills a ServiceConfig from the data folder's service.json, reading each key only when it is
 * present, so the caller's values stay as defaults. Reading stops at the first failure: the file
 * cannot be read or parsed, a value has the wrong type, or botCount is out of range. Fields read
 * before that point keep their new values, and the reason plus advice goes out through `fail`.
 */
#include "gamedata/service_config.hpp"

#include <stdexcept>
#include <string_view>

#include "gamedata/data_folder.hpp"
#include "gamedata/json_read.hpp"
#include "platform/file_io.hpp"

namespace ve {

bool loadServiceConfig(const std::filesystem::path& dataDir, ServiceConfig& c, std::string* error) {
  const std::filesystem::path path = dataDir / "service.json";
  auto fail = [&](const std::string& reason, std::string_view advice) {
    if (error) *error = reason + std::string(advice);
    return false;
  };
  // A missing file counts as success and leaves every field of `c` as the caller passed it.
  if (nothingAt(path)) return true;  // the service's own defaults
  Json doc;
  try {
    doc = readJsonFileWithin(path, kSettingsFileBytes);
  } catch (const std::exception& e) {
    return fail(e.what(), kSettingsFileAdvice);
  }
  try {
    readIfPresent(doc, "host", c.host);
    readIfPresent(doc, "port", c.port);
    c.url = "http://" + c.host + ":" + std::to_string(c.port);
    readIfPresent(doc, "url", c.url);
    // Read into a local first, so an out-of-range value never reaches c.botCount.
    int32_t botCount = c.botCount;
    readIfPresent(doc, "botCount", botCount);
    // The bot list is built from it.
    if (botCount < 0 || botCount > kMaxBotCount) {
      return fail("\"botCount\" must lie in 0.." + std::to_string(kMaxBotCount), kSettingsValueAdvice);
    }
    c.botCount = botCount;
    if (const Json* seed = findKey(doc, "botSeed")) c.botSeed = readUnderKey("botSeed", [&] { return jsonU64(*seed); });
    readIfPresent(doc, "requestTimeoutMs", c.requestTimeoutMs);
    readIfPresent(doc, "hideBotsAt", c.hideBotsAt);
    readIfPresent(doc, "database", c.database);
    readIfPresent(doc, "datDirectory", c.datDirectory);
    readIfPresent(doc, "behindTls", c.behindTls);
    readIfPresent(doc, "requireInvite", c.requireInvite);
    readIfPresent(doc, "udpHost", c.udpHost);
    readIfPresent(doc, "udpPort", c.udpPort);
    return true;
  } catch (const std::exception& e) {
    return fail(e.what(), kSettingsValueAdvice);
  }
}

}  // namespace ve

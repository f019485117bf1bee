#include "gamedata/service_config.hpp"

#include <fstream>
#include <stdexcept>

#include "gamedata/json_read.hpp"

namespace ve {

bool loadServiceConfig(const std::filesystem::path& dataDir, ServiceConfig& c) {
  std::ifstream in(dataDir / "service.json");
  if (!in) return true;
  try {
    Json doc = Json::parse(in);
    if (!doc.is_object()) return false;
    readIfPresent(doc, "host", c.host);
    readIfPresent(doc, "port", c.port);
    c.url = "http://" + c.host + ":" + std::to_string(c.port);
    readIfPresent(doc, "url", c.url);
    int32_t botCount = c.botCount;
    readIfPresent(doc, "botCount", botCount);
    // The bot list is built from it.
    if (botCount < 0 || botCount > kMaxBotCount) return false;
    c.botCount = botCount;
    if (const Json* seed = findKey(doc, "botSeed")) c.botSeed = jsonU64(*seed);
    readIfPresent(doc, "requestTimeoutMs", c.requestTimeoutMs);
    readIfPresent(doc, "hideBotsAt", c.hideBotsAt);
    readIfPresent(doc, "database", c.database);
    readIfPresent(doc, "datDirectory", c.datDirectory);
    readIfPresent(doc, "behindTls", c.behindTls);
    readIfPresent(doc, "requireInvite", c.requireInvite);
    readIfPresent(doc, "udpHost", c.udpHost);
    readIfPresent(doc, "udpPort", c.udpPort);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ve

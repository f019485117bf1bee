#pragma once
// ServiceConfig: service.json, the game service's own settings file, which the game
// shares to generate the same bot opponents (botCount, botSeed). The other keys are
// read so that a wrong type stops reading, as the service does.
#include <cstdint>
#include <filesystem>
#include <string>

namespace ve {

struct ServiceConfig {
  std::string host = "127.0.0.1";
  int32_t port = 8770;
  std::string url = "http://127.0.0.1:8770";
  int32_t botCount = 12;
  uint64_t botSeed = 6060;
  int32_t requestTimeoutMs = 1500;
  int32_t hideBotsAt = 8;
  std::string database;
  std::string datDirectory;
  bool behindTls = false;
  bool requireInvite = true;
  std::string udpHost = "127.0.0.1";
  int32_t udpPort = 9001;
  bool operator==(const ServiceConfig&) const = default;
};

inline constexpr int32_t kMaxBotCount = 256;

// True when service.json is missing or was read completely; false on any JSON error or
// a "botCount" outside 0..256, keeping the fields read before it, with the reason and what to
// do about it in `error` when given. Never throws.
bool loadServiceConfig(const std::filesystem::path& dataDir, ServiceConfig& config,
                       std::string* error = nullptr);

}  // namespace ve

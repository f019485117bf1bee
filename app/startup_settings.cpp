#include "app/startup_settings.hpp"

#include "net/server_config.hpp"

namespace ve {

std::filesystem::path saveFolderFor(const LaunchOptions& options, const std::filesystem::path& saveFile) {
  const std::filesystem::path folder = saveFile.parent_path();
  if (options.profile.empty()) return folder;
  return folder / "profiles" / options.profile;
}

void applyServerOverrides(const LaunchOptions& options, ServerConfig& config) {
  if (!options.serverHost.empty()) config.host = options.serverHost;
  if (!options.serverLan.empty()) config.lanAddress = options.serverLan == "none" ? "" : options.serverLan;
  if (!options.serverUrl.empty()) config.url = options.serverUrl;
  if (options.noLan) config.lanFallback.clear();
}

}  // namespace ve

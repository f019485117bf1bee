#include "app/startup_settings.hpp"

#include "app/startup_messages.hpp"
#include "gamedata/service_config.hpp"
#include "net/saved_login.hpp"
#include "net/server_config.hpp"

namespace ve {

std::filesystem::path saveFolderFor(const LaunchOptions& options, const std::filesystem::path& saveFile) {
  const std::filesystem::path folder = saveFile.parent_path();
  if (options.profile.empty()) return folder;
  return folder / "profiles" / options.profile;
}

namespace {

void report(std::FILE* err, const std::filesystem::path& file, const std::string& reason,
            const char* outcome) {
  std::fprintf(err, "%s\n", printableText(file.string() + ": " + reason + "; " + outcome).c_str());
}

}  // namespace

void loadServerSettings(const std::filesystem::path& dataDir, const std::filesystem::path& saveFolder,
                        ServerConfig& config, std::FILE* err) {
  for (const std::filesystem::path& file :
       {dataDir.parent_path() / "server.json", saveFolder / "server.json"}) {
    std::string reason;
    if (!loadServerConfig(file, config, &reason) && !reason.empty()) {
      report(err, file, reason, "its remaining settings keep their defaults");
    }
  }
}

void loadServiceSettings(const std::filesystem::path& dataDir, ServiceConfig& config, std::FILE* err) {
  std::string reason;
  if (!loadServiceConfig(dataDir, config, &reason)) {
    report(err, dataDir / "service.json", reason, "its remaining settings keep their defaults");
  }
}

void reportSavedLogin(const std::filesystem::path& saveFolder, std::FILE* err) {
  const std::string problem = savedLoginProblem(saveFolder);
  if (!problem.empty()) report(err, savedLoginPath(saveFolder), problem, "the saved login is not used");
}

void applyServerOverrides(const LaunchOptions& options, ServerConfig& config) {
  if (!options.serverHost.empty()) config.host = options.serverHost;
  if (!options.serverLan.empty()) config.lanAddress = options.serverLan == "none" ? "" : options.serverLan;
  if (!options.serverUrl.empty()) config.url = options.serverUrl;
  if (options.noLan) config.lanFallback.clear();
}

}  // namespace ve

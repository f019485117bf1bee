/*
 * Loads the optional settings files and checks the save folder and the saved login at start-up.
 * Each problem goes to stderr as one line of file, reason and outcome through report, which runs
 * the whole line through printableText. None of these calls stops start-up; they only report.
 * Server settings are read first from the install folder's file and then from the save folder's
 * into one config, and applyServerOverrides then lets the launch options win over both.
 */
#include "app/startup_settings.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "app/startup_messages.hpp"
#include "gamedata/pit_tuning.hpp"
#include "gamedata/service_config.hpp"
#include "net/saved_login.hpp"
#include "net/server_config.hpp"
#include "platform/file_io.hpp"

namespace ve {

std::filesystem::path saveFolderFor(const LaunchOptions& options, const std::filesystem::path& saveFile) {
  // With save file saves/save.db and profile "alt" the folder is saves/profiles/alt; start-up ends
  // earlier when the profile name is not plain.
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
  // Both files load into the same config, and the save folder's file comes second, so what it
  // holds overrides the install folder's values.
  for (const std::filesystem::path& file :
       {dataDir.parent_path() / "server.json", saveFolder / "server.json"}) {
    std::string reason;
    // A failure that gives no reason is not reported.
    if (!loadServerConfig(file, config, &reason) && !reason.empty()) {
      report(err, file, reason, "its remaining settings keep their defaults");
    }
  }
}

void loadServiceSettings(const std::filesystem::path& dataDir, ServiceConfig& config, std::FILE* err) {
  std::string reason;
  // Unlike the server files, every failure here is reported, even one with an empty reason.
  if (!loadServiceConfig(dataDir, config, &reason)) {
    report(err, dataDir / "service.json", reason, "its remaining settings keep their defaults");
  }
}

void loadPitSettings(const std::filesystem::path& dataDir, PitTuning& tuning, std::FILE* err) {
  std::string error;
  // Stays quiet when the loader gives no error text, or when nothingAt holds for game.json in the
  // data folder.
  if (!loadPitTuning(dataDir, tuning, &error) && !error.empty() && !nothingAt(dataDir / "game.json")) {
    std::fprintf(err, "%s\n",
                 printableText(error + "; Pit bouts use the default for every value not read").c_str());
  }
}

void reportSavedLogin(const std::filesystem::path& saveFolder, std::FILE* err,
                      const std::filesystem::path& keyPath) {
  const std::string problem = savedLoginProblem(saveFolder);
  if (!problem.empty()) report(err, savedLoginPath(saveFolder), problem, "the saved login is not used");
  // The key check runs whatever the login check found, so both problems can be reported together.
  const TokenKeyProblem key = tokenKeyProblem(keyPath);
  if (!key.reason.empty()) report(err, keyPath, key.reason, key.outcome.c_str());
}

namespace {

// Why the save folder cannot be read, or empty: a folder not made yet is no problem (it is made
// when something is first saved).
std::string saveFolderProblem(const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(folder, ec);
  // The error_code overload of status also sets ec for a missing path, so not_found is tested
  // before ec; otherwise a folder not yet made would be reported as an error.
  if (status.type() == std::filesystem::file_type::not_found) return {};
  if (ec) return ec.message();
  // status follows links, so a link to a folder passes this test.
  if (!std::filesystem::is_directory(status)) return "not a folder";
  // Read permission lists the folder and execute permission enters it; errno is read right after
  // access fails.
  if (::access(folder.c_str(), R_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

void reportSaveFolder(const std::filesystem::path& saveFolder, std::FILE* err) {
  const std::string problem = saveFolderProblem(saveFolder);
  if (problem.empty()) return;
  report(err, saveFolder, "save folder cannot be read: " + problem,
         "its settings, saved login and old save are passed over: make it a folder you can read, or set "
         "VE_SAVE_DIR to another");
}

void applyServerOverrides(const LaunchOptions& options, ServerConfig& config) {
  if (!options.serverHost.empty()) config.host = options.serverHost;
  // The value "none" clears the LAN address, while an empty option leaves the loaded address as it
  // is.
  if (!options.serverLan.empty()) config.lanAddress = options.serverLan == "none" ? "" : options.serverLan;
  if (!options.serverUrl.empty()) config.url = options.serverUrl;
  // noLan empties the fallback list whatever the settings files set.
  if (options.noLan) config.lanFallback.clear();
}

}  // namespace ve

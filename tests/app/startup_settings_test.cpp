#include "app/startup_settings.hpp"

#include <gtest/gtest.h>

#include "net/server_config.hpp"

namespace ve {
namespace {

TEST(StartupSettings, ProfilesLiveBesideTheSave) {
  LaunchOptions options;
  EXPECT_EQ(saveFolderFor(options, "/home/p/.local/share/VelmorasStalwarts/save.db"),
            "/home/p/.local/share/VelmorasStalwarts");
  options.profile = "alt";
  EXPECT_EQ(saveFolderFor(options, "/s/save.db"), "/s/profiles/alt");
}

TEST(StartupSettings, ServerOptionsOverrideTheSettingsFiles) {
  ServerConfig config;
  config.host = "file-host";
  config.lanAddress = "127.0.0.2";
  config.url = "https://file";
  config.lanFallback = "127.0.0.3";

  ServerConfig unchanged = config;
  applyServerOverrides(LaunchOptions{}, unchanged);
  EXPECT_EQ(unchanged.host, "file-host");
  EXPECT_EQ(unchanged.lanAddress, "127.0.0.2");
  EXPECT_EQ(unchanged.url, "https://file");
  EXPECT_EQ(unchanged.lanFallback, "127.0.0.3");

  LaunchOptions options;
  options.serverHost = "localhost";
  options.serverLan = "none";
  options.serverUrl = "https://127.0.0.1:8443";
  options.noLan = true;
  applyServerOverrides(options, config);
  EXPECT_EQ(config.host, "localhost");
  EXPECT_EQ(config.lanAddress, "");
  EXPECT_EQ(config.url, "https://127.0.0.1:8443");
  EXPECT_EQ(config.lanFallback, "");

  options.serverLan = "None";  // only the exact word empties the address
  applyServerOverrides(options, config);
  EXPECT_EQ(config.lanAddress, "None");
}

}  // namespace
}  // namespace ve

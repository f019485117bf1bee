#include "net/server_config.hpp"

#include <gtest/gtest.h>

#include "platform/file_io.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

using test::TempFolder;

TEST(ServerConfigTest, DefaultsPointAtLoopbackWithoutFallback) {
  const ServerConfig config;
  EXPECT_EQ(config.host, "localhost");
  EXPECT_EQ(config.webPort, 443);
  EXPECT_EQ(config.gamePort, 9001);
  EXPECT_EQ(config.lanAddress, "");
  EXPECT_EQ(config.url, "");
  EXPECT_EQ(config.lanFallback, "");
  EXPECT_EQ(config.timeoutMs, 6000);
}

TEST(ServerConfigTest, SavesSortedIndentedKeysWithFinalLineFeed) {
  TempFolder folder;
  ServerConfig config;
  config.host = "game.example";
  config.lanAddress = "127.0.0.1";
  ASSERT_TRUE(saveServerConfig(folder / "server.json", config));
  EXPECT_EQ(readTextFile(folder / "server.json"),
            "{\n  \"gamePort\": 9001,\n  \"host\": \"game.example\",\n  \"lanAddress\": \"127.0.0.1\",\n"
            "  \"lanFallback\": \"\",\n  \"timeoutMs\": 6000,\n  \"webPort\": 443\n}\n");

  config.url = "https://127.0.0.1:8443/game";
  ASSERT_TRUE(saveServerConfig(folder / "nested" / "server.json", config));
  EXPECT_NE(
      readTextFile(folder / "nested" / "server.json").find("  \"url\": \"https://127.0.0.1:8443/game\",\n"),
      std::string::npos);
}

TEST(ServerConfigTest, LaterFilesOverrideOnlyTheKeysTheyHold) {
  TempFolder folder;
  const auto install = folder.write("install/server.json", R"({"host":"play.example","timeoutMs":2500})");
  const auto save = folder.write("save/server.json", R"({"webPort":8443})");
  ServerConfig config;
  EXPECT_FALSE(loadServerConfig(folder / "missing.json", config));
  EXPECT_TRUE(loadServerConfig(install, config));
  EXPECT_TRUE(loadServerConfig(save, config));
  EXPECT_EQ(config.host, "play.example");
  EXPECT_EQ(config.timeoutMs, 2500);
  EXPECT_EQ(config.webPort, 8443);
  EXPECT_EQ(config.gamePort, 9001);
  EXPECT_EQ(baseUrl(config), "https://play.example:8443");
}

TEST(ServerConfigTest, SavedFileWithoutUrlKeepsTheCurrentUrl) {
  TempFolder folder;
  ASSERT_TRUE(saveServerConfig(folder / "server.json", ServerConfig{}));
  ServerConfig config;
  config.url = "https://127.0.0.1:9";
  EXPECT_TRUE(loadServerConfig(folder / "server.json", config));
  EXPECT_EQ(config.url, "https://127.0.0.1:9");
}

TEST(ServerConfigTest, BadFilesFailTheLoad) {
  struct Case {
    const char* text;
    const char* hostAfter;  // keys read before the bad one keep their new values
  };
  const Case cases[] = {
      {"", "localhost"},
      {"{not json", "localhost"},
      {R"(["host","other"])", "localhost"},
      {R"({"host":"taken.example","webPort":"443"})", "taken.example"},
      {R"({"host":"taken.example","webPort":0})", "taken.example"},
      {R"({"host":"taken.example","gamePort":65536})", "taken.example"},
      {R"({"host":"taken.example","timeoutMs":"6000"})", "taken.example"},
      {R"({"host":7})", "localhost"},
      {R"({"host":"taken.example","url":false})", "taken.example"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const auto path = folder.write("server.json", c.text);
    ServerConfig config;
    EXPECT_FALSE(loadServerConfig(path, config)) << c.text;
    EXPECT_EQ(config.host, c.hostAfter) << c.text;
    EXPECT_EQ(config.webPort, 443) << c.text;
    EXPECT_EQ(config.gamePort, 9001) << c.text;
  }
}

TEST(ServerConfigTest, AcceptsPortsAtTheEndsOfTheRange) {
  TempFolder folder;
  const auto path = folder.write("server.json", R"({"webPort":1,"gamePort":65535})");
  ServerConfig config;
  EXPECT_TRUE(loadServerConfig(path, config));
  EXPECT_EQ(config.webPort, 1);
  EXPECT_EQ(config.gamePort, 65535);
}

TEST(ServerConfigTest, BaseUrlAndDisplayName) {
  struct Case {
    std::string host;
    int32_t port;
    std::string lan;
    std::string url;
    std::string base;
    std::string display;
  };
  const Case cases[] = {
      {"play.example", 443, "", "", "https://play.example", "play.example"},
      {"play.example", 8443, "", "", "https://play.example:8443", "play.example:8443"},
      {"play.example", 443, "127.0.0.1", "", "https://play.example", "play.example via 127.0.0.1"},
      {"play.example", 8443, "127.0.0.1", "", "https://play.example:8443", "play.example:8443 via 127.0.0.1"},
      {"play.example", 8443, "127.0.0.1", "https://127.0.0.1:1/api", "https://127.0.0.1:1/api",
       "https://127.0.0.1:1/api"},
  };
  for (const Case& c : cases) {
    ServerConfig config;
    config.host = c.host;
    config.webPort = c.port;
    config.lanAddress = c.lan;
    config.url = c.url;
    EXPECT_EQ(baseUrl(config), c.base);
    EXPECT_EQ(serverDisplayName(config), c.display);
  }
}

TEST(ServerConfigTest, FailedReplaceKeepsWhatIsThere) {
  TempFolder folder;
  // A folder in the file's place cannot be replaced by a rename.
  const auto blocked = folder / "server.json";
  folder.write("server.json/keep.txt", "kept");
  EXPECT_FALSE(saveServerConfig(blocked, ServerConfig{}));
  EXPECT_EQ(readTextFile(blocked / "keep.txt"), "kept");
}

}  // namespace
}  // namespace ve

#include "net/server_config.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/file_io.hpp"
#include "tests/support/fifo.hpp"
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

TEST(ServerConfigTest, BadFilesFailTheLoadAndSayWhyAndWhatToDo) {
  const std::string value = "; correct the value, or remove the key to use its default";
  const std::string file = "; write it as a JSON object of settings, or remove it to use the defaults";
  struct Case {
    const char* text;
    const char* hostAfter;  // keys read before the bad one keep their new values
    std::string error;
  };
  const Case cases[] = {
      {"", "localhost", "the file is empty" + file},
      {"{not json", "localhost",
       "[json.exception.parse_error.101] parse error at line 1, column 3: syntax error while parsing object "
       "key - "
       "invalid literal; last read: '{no'; expected string literal" +
           file},
      {R"(["host","other"])", "localhost", "the file holds array, not a JSON object" + file},
      {R"({"host":"taken.example","webPort":"443"})", "taken.example",
       "\"webPort\" must be a port number in 1..65535" + value},
      {R"({"host":"taken.example","webPort":0})", "taken.example",
       "\"webPort\" must be a port number in 1..65535" + value},
      {R"({"host":"taken.example","gamePort":65536})", "taken.example",
       "\"gamePort\" must be a port number in 1..65535" + value},
      {R"({"host":"taken.example","timeoutMs":"6000"})", "taken.example",
       "\"timeoutMs\": [json.exception.type_error.302] type must be number, but is string" + value},
      // true once read as a 1 ms time-out, and every request failed.
      {R"({"host":"taken.example","timeoutMs":true})", "taken.example",
       "\"timeoutMs\": [json.exception.type_error.302] type must be number, but is boolean" + value},
      {R"({"host":"taken.example","timeoutMs":false})", "taken.example",
       "\"timeoutMs\": [json.exception.type_error.302] type must be number, but is boolean" + value},
      {R"({"host":7})", "localhost",
       "\"host\": [json.exception.type_error.302] type must be string, but is number" + value},
      {R"({"host":"taken.example","url":false})", "taken.example",
       "\"url\": [json.exception.type_error.302] type must be string, but is boolean" + value},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const auto path = folder.write("server.json", c.text);
    ServerConfig config;
    std::string error;
    EXPECT_FALSE(loadServerConfig(path, config, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(config.host, c.hostAfter) << c.text;
    EXPECT_EQ(config.webPort, 443) << c.text;
    EXPECT_EQ(config.gamePort, 9001) << c.text;
    EXPECT_EQ(config.timeoutMs, 6000) << c.text;
  }
  // A number is taken as it is, a fraction cut toward zero.
  TempFolder folder;
  ServerConfig config;
  EXPECT_TRUE(loadServerConfig(folder.write("server.json", R"({"timeoutMs":2500.9})"), config));
  EXPECT_EQ(config.timeoutMs, 2500);
}

TEST(ServerConfigTest, AMissingFileIsNoProblemAndAFifoDoesNotBlock) {
  TempFolder folder;
  ServerConfig config;
  std::string error = "stale";
  EXPECT_FALSE(loadServerConfig(folder / "server.json", config, &error));
  EXPECT_EQ(error, "");

  test::makeFifo(folder / "server.json");
  bool loaded = true;
  EXPECT_TRUE(test::returnsWithoutBlocking(
      folder / "server.json", [&] { loaded = loadServerConfig(folder / "server.json", config, &error); }));
  EXPECT_FALSE(loaded);
  EXPECT_EQ(error,
            "is a FIFO (named pipe), not a file; write it as a JSON object of settings, or remove it "
            "to use the defaults");
  EXPECT_EQ(config.host, ServerConfig{}.host);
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

// The select screen names this host: the URL's when one is set, since the URL replaces the host.
TEST(ServerConfigTest, HostIsTheOneTheServiceIsReachedAt) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "localhost"},
      {"https://127.0.0.1:40123", "127.0.0.1"},
      {"https://127.0.0.1", "127.0.0.1"},
      {"https://play.example/api/v1?x=1", "play.example"},
      {"https://user:secret@play.example:8443/", "play.example"},
      {"https://[::1]:8443/api", "[::1]"},
      {"127.0.0.1:8443", "127.0.0.1"},
      {"https://[::1", "localhost"},
      {"https://:8443", "localhost"},
      // Without a scheme, a "://" in the path or query is not one.
      {"play.example/p?u=http://x", "play.example"},
      {"127.0.0.1:8443?next=https://x", "127.0.0.1"},
      {"play.example#https://x", "play.example"},
  };
  for (const auto& [url, host] : cases) {
    ServerConfig config;
    config.url = url;
    EXPECT_EQ(serverHost(config), host) << url;
  }
  ServerConfig named;
  named.host = "play.example";
  named.lanAddress = "127.0.0.1";
  EXPECT_EQ(serverHost(named), "play.example") << "the LAN address only resolves the name";
}

// The host and port a URL reaches, as libcurl reads it: the port it names, else its scheme's,
// and for a URL without a scheme plain HTTP's, since libcurl then speaks HTTP.
TEST(ServerConfigTest, AUrlsAuthorityIsItsHostAndThePortUsed) {
  const struct {
    const char* url;
    const char* host;
    int32_t port;
  } cases[] = {
      {"https://127.0.0.1:40123", "127.0.0.1", 40123},
      {"https://play.example/api/v1?x=1", "play.example", 443},
      {"http://127.0.0.1", "127.0.0.1", 80},
      {"HTTP://127.0.0.1/", "127.0.0.1", 80},
      {"127.0.0.1", "127.0.0.1", 80},
      {"localhost/api", "localhost", 80},
      {"127.0.0.1:5000", "127.0.0.1", 5000},
      {"https://user:secret@play.example:8443/", "play.example", 8443},
      {"https://[::1]:9443/api", "[::1]", 9443},
      {"https://[::1]", "[::1]", 443},
      {"https://[::1", "", 443},
      {"https://:8443", "", 8443},
      // No port a settings file takes: the scheme's.
      {"https://127.0.0.1:99999", "127.0.0.1", 443},
      {"https://127.0.0.1:0", "127.0.0.1", 443},
      {"http://127.0.0.1:80x", "127.0.0.1", 80},
      {"https://127.0.0.1:", "127.0.0.1", 443},
      {"127.0.0.1:8443?next=https://x", "127.0.0.1", 8443},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const UrlAuthority authority = urlAuthority(c.url);
    EXPECT_EQ(authority.host, c.host);
    EXPECT_EQ(authority.port, c.port);
  }
}

// A URL given another host and port keeps the rest: scheme (or none), user name, path, query
// and fragment; the port is written only when it is not the scheme's.
TEST(ServerConfigTest, AUrlWithANewHostAndPortKeepsItsSchemeAndPath) {
  const struct {
    const char* url;
    const char* host;
    int32_t port;
    const char* result;
  } cases[] = {
      {"http://127.0.0.1:8080/api", "127.0.0.1", 8081, "http://127.0.0.1:8081/api"},
      {"http://127.0.0.1:8080/api", "play.example", 80, "http://play.example/api"},
      {"https://ann@127.0.0.1:77/p?x=1#f", "127.0.0.2", 443, "https://ann@127.0.0.2/p?x=1#f"},
      {"127.0.0.1:5000/v1", "127.0.0.2", 5000, "127.0.0.2:5000/v1"},
      {"127.0.0.1", "127.0.0.1", 443, "127.0.0.1:443"},
      {"https://[::1]:9443/x", "[::2]", 9443, "https://[::2]:9443/x"},
      {"https://[::1]", "127.0.0.1", 8443, "https://127.0.0.1:8443"},
      {"https://:8443/x", "play.example", 8443, "https://play.example:8443/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const std::string rebuilt = withUrlAuthority(c.url, {.host = c.host, .port = c.port});
    EXPECT_EQ(rebuilt, c.result);
    const UrlAuthority reached = urlAuthority(rebuilt);
    EXPECT_EQ(reached.host, c.host);
    EXPECT_EQ(reached.port, c.port);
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

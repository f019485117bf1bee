// The login screen's server settings fields: the server in use, and back into settings.
#include "ui/hub/login_screen_fields.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

// Started with a URL, the fields showed the settings' host and port, which the URL replaces, and
// Apply then switched to that other server. They show the server the URL names (the port libcurl
// uses), and applied as they are they keep the URL (with its scheme and path).
TEST(LoginScreenFields, AUrlInUseShowsItsHostAndPortAndAppliedUnchangedStays) {
  struct Case {
    const char* url;
    const char* host;
    int32_t webPort;
  } cases[] = {
      {"https://127.0.0.1:1", "127.0.0.1", 1},
      {"https://127.0.0.1:8443/game/v2", "127.0.0.1", 8443},
      {"https://play.example", "play.example", 443},
      {"http://127.0.0.1", "127.0.0.1", 80},
      {"HTTP://127.0.0.1/", "127.0.0.1", 80},
      {"https://[::1]:9443", "[::1]", 9443},
      {"https://ann@127.0.0.1:77?x=1", "127.0.0.1", 77},
      {"127.0.0.1:5000", "127.0.0.1", 5000},
      // Without a scheme libcurl speaks plain HTTP.
      {"127.0.0.1", "127.0.0.1", 80},
      {"localhost/api", "localhost", 80},
      {"https://127.0.0.1:99999", "127.0.0.1", 443},  // no port a settings file takes: the scheme's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    ServerConfig inUse;
    inUse.host = "localhost";
    inUse.webPort = 8000;
    inUse.gamePort = 9100;
    inUse.lanAddress = "127.0.0.7";  // not used while a URL is
    inUse.url = c.url;
    inUse.lanFallback = "127.0.0.9";
    inUse.timeoutMs = 1234;
    const ServerFields shown = serverFieldsOf(inUse);
    EXPECT_EQ(shown.host, c.host);
    EXPECT_EQ(shown.webPort, c.webPort);
    EXPECT_EQ(shown.gamePort, 9100);
    EXPECT_EQ(shown.lanAddress, "");

    ServerFields edited = shown;
    edited.gamePort = 9200;  // not part of the URL: it stays in use
    ServerConfig applied = withServerFields(inUse, edited);
    EXPECT_EQ(applied.url, c.url);
    EXPECT_EQ(applied.gamePort, 9200);
    EXPECT_EQ(applied.host, "localhost");
    EXPECT_EQ(applied.lanAddress, "127.0.0.7");
    EXPECT_EQ(applied.lanFallback, "127.0.0.9");
    EXPECT_EQ(applied.timeoutMs, 1234);

    // A changed host or web port is put into the URL, which keeps its scheme and path.
    for (int field = 0; field < 2; ++field) {
      ServerFields changed = shown;
      if (field == 0) changed.host = "127.0.0.2";
      if (field == 1) changed.webPort = shown.webPort == 1 ? 2 : 1;
      applied = withServerFields(inUse, changed);
      EXPECT_EQ(applied.url, withUrlAuthority(c.url, {.host = changed.host, .port = changed.webPort}))
          << field;
      EXPECT_EQ(serverFieldsOf(applied), changed) << field;
      EXPECT_EQ(applied.host, "localhost") << field;
      EXPECT_EQ(applied.lanAddress, "127.0.0.7") << field;
    }
    // A LAN address only works without a URL: the URL goes, the fields name the server.
    ServerFields viaLan = shown;
    viaLan.lanAddress = "127.0.0.5";
    applied = withServerFields(inUse, viaLan);
    EXPECT_EQ(applied.url, "");
    EXPECT_EQ(applied.host, shown.host);
    EXPECT_EQ(applied.webPort, shown.webPort);
    EXPECT_EQ(applied.lanAddress, "127.0.0.5");
    EXPECT_EQ(serverFieldsOf(applied), viaLan);
  }
}

// Changing the port of "http://127.0.0.1:8080/api" made it "https://127.0.0.1:8081": the scheme
// and path stay.
TEST(LoginScreenFields, AChangedPortKeepsTheUrlsSchemeAndPath) {
  ServerConfig inUse;
  inUse.url = "http://127.0.0.1:8080/api";
  ServerFields fields = serverFieldsOf(inUse);
  fields.webPort = 8081;
  EXPECT_EQ(withServerFields(inUse, fields).url, "http://127.0.0.1:8081/api");
  fields.webPort = 80;
  fields.host = "localhost";
  EXPECT_EQ(withServerFields(inUse, fields).url, "http://localhost/api");
  fields.webPort = 70000;  // clamped as any port
  EXPECT_EQ(withServerFields(inUse, fields).url, "http://localhost:65535/api");
}

TEST(LoginScreenFields, WithoutAUrlTheFieldsAreTheSettingsAndPortsAreClamped) {
  ServerConfig inUse;
  inUse.host = "play.example";
  inUse.webPort = 8443;
  inUse.gamePort = 9001;
  inUse.lanAddress = "127.0.0.5";
  const ServerFields shown = serverFieldsOf(inUse);
  EXPECT_EQ(shown.host, "play.example");
  EXPECT_EQ(shown.webPort, 8443);
  EXPECT_EQ(shown.lanAddress, "127.0.0.5");
  ServerConfig applied = withServerFields(inUse, shown);
  EXPECT_EQ(applied.host, "play.example");
  EXPECT_EQ(applied.webPort, 8443);
  EXPECT_EQ(applied.url, "");

  struct Case {
    int32_t web, game, webSaved, gameSaved;
  } cases[] = {{0, 70000, 1, 65535}, {-5, 1, 1, 1}, {443, 9001, 443, 9001}};
  for (const Case& c : cases) {
    ServerFields edited = shown;
    edited.webPort = c.web;
    edited.gamePort = c.game;
    applied = withServerFields(inUse, edited);
    EXPECT_EQ(applied.webPort, c.webSaved);
    EXPECT_EQ(applied.gamePort, c.gameSaved);
  }
}

}  // namespace
}  // namespace ve

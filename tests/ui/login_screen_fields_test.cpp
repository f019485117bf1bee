// The login screen's server settings fields: the server in use, and back into settings.
#include "ui/hub/login_screen_fields.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

// Started with a URL, the fields showed the settings' host and port, which the URL replaces, and
// Apply then switched to that other server. They show the server the URL names, and applied as
// they are they keep the URL (with its scheme and path).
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

    // A changed host, web port or LAN address names a server of its own: the URL goes.
    for (int field = 0; field < 3; ++field) {
      ServerFields changed = shown;
      if (field == 0) changed.host = "other.example";
      if (field == 1) changed.webPort = shown.webPort == 1 ? 2 : 1;
      if (field == 2) changed.lanAddress = "127.0.0.5";
      applied = withServerFields(inUse, changed);
      EXPECT_EQ(applied.url, "") << field;
      EXPECT_EQ(applied.host, changed.host) << field;
      EXPECT_EQ(applied.webPort, changed.webPort) << field;
      EXPECT_EQ(applied.lanAddress, changed.lanAddress) << field;
    }
  }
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

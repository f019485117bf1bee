/*
 * Checks two free functions of the session code through table-driven cases: pitRoute, which picks
 * the game host from a ServerConfig and a fallback flag, and parseSessionKey, which turns hex text
 * into a SessionKey. The route rows show the order of choice: a URL's host wins over the rest,
 * then, with the fallback flag set, a LAN address beats the LAN fallback, and otherwise
 * config.host stands. The key rows accept the helper's hex in either letter case and refuse any
 * text of another length or with a non-hex character.
 */
#include "net/pit_session.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/pit_test_peer.hpp"

namespace ve {
namespace {

TEST(PitSessionTest, HostChoice) {
  // Each row gives the config inputs, the fallback flag and the host expected; the game port 9100
  // must come through unchanged in every row.
  struct Case {
    const char* lanAddress;
    const char* lanFallback;
    const char* url;
    bool usingFallback;
    const char* host;
  };
  const Case cases[] = {
      {"", "", "", false, "pit-host"},
      {"", "127.0.0.2", "", false, "pit-host"},
      {"", "127.0.0.2", "", true, "127.0.0.2"},
      {"127.0.0.3", "127.0.0.2", "", true, "127.0.0.3"},  // a LAN address beats the fallback
      {"127.0.0.3", "", "https://game-host:8443/api", true, "game-host"},
      {"", "", "game-host:8443/api", false, "game-host"},
      {"", "", "localhost/api", false, "localhost"},
      {"", "", "http://localhost", false, "localhost"},
      // The URL's host as the select screen names it; an IPv6 address bare, without its brackets.
      {"", "", "https://user:pw@game-host/", false, "game-host"},
      {"", "", "https://user@game-host:8443", false, "game-host"},
      {"", "", "https://[::1]:8443", false, "::1"},
      {"", "", "game-host/p?u=http://x", false, "game-host"},
  };
  for (const Case& c : cases) {
    ServerConfig config;
    config.host = "pit-host";
    config.gamePort = 9100;
    config.lanAddress = c.lanAddress;
    config.lanFallback = c.lanFallback;
    config.url = c.url;
    const PitRoute route = pitRoute(config, c.usingFallback);
    // Streaming c.url names the failing row, since most rows differ in their URL.
    EXPECT_EQ(route.host, c.host) << c.url;
    EXPECT_EQ(route.gamePort, 9100);
  }
}

TEST(PitSessionTest, KeyText) {
  SessionKey key{};
  ASSERT_TRUE(parseSessionKey(test::testSessionKeyHex(), key));
  EXPECT_EQ(key, test::testSessionKey());

  std::string upper = test::testSessionKeyHex();
  // Upper-casing the whole hex text shows that the parser takes A to F as well as a to f.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(parseSessionKey(upper, key));
  EXPECT_EQ(key, test::testSessionKey());

  const std::string good = test::testSessionKeyHex();
  // The refused texts: empty, cut by two characters, two characters extra, cut by one, the last
  // character swapped for 'g', and a space in place of the character at index 31.
  const std::string bad[] = {"",
                             good.substr(0, 62),
                             good + "00",
                             good.substr(0, 63),
                             good.substr(0, 63) + "g",
                             good.substr(0, 31) + " " + good.substr(32)};
  for (const std::string& text : bad) {
    key.fill(0xFF);
    EXPECT_FALSE(parseSessionKey(text, key)) << text;
  }
}

}  // namespace
}  // namespace ve

#include "gamedata/service_config.hpp"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

using test::TempFolder;

struct Loaded {
  bool ok = false;
  ServiceConfig config;
};

Loaded load(const char* serviceJson) {
  TempFolder temp;
  temp.write("service.json", serviceJson);
  Loaded l;
  l.ok = loadServiceConfig(temp.path(), l.config);
  return l;
}

TEST(LoadServiceConfig, MissingFileKeepsTheDefaults) {
  TempFolder temp;
  ServiceConfig c;
  EXPECT_TRUE(loadServiceConfig(temp.path(), c));
  EXPECT_EQ(c, ServiceConfig{});
  EXPECT_EQ(c.botCount, 12);
  EXPECT_EQ(c.botSeed, 6060u);
  EXPECT_EQ(c.url, "http://127.0.0.1:8770");
}

TEST(LoadServiceConfig, UrlFollowsHostAndPortUnlessGiven) {
  Loaded l = load(R"({"host": "localhost", "port": 9000})");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.config.url, "http://localhost:9000");
  l = load(R"({"host": "localhost", "port": 9000, "url": "http://[::1]:1"})");
  EXPECT_EQ(l.config.url, "http://[::1]:1");
  l = load(R"({"botSeed": 18446744073709551615, "requireInvite": false, "port": 8000.9})");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.config.botSeed, 18446744073709551615ull);
  EXPECT_EQ(l.config.port, 8000);
  EXPECT_FALSE(l.config.requireInvite);
}

TEST(LoadServiceConfig, AWrongTypeStopsReading) {
  Loaded l = load(R"({"host": "localhost", "port": 1, "botCount": "many", "botSeed": 3})");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.config.url, "http://localhost:1");
  EXPECT_EQ(l.config.botCount, 12);
  EXPECT_EQ(l.config.botSeed, 6060u);

  l = load(R"({"database": "a.db", "behindTls": 1, "udpPort": 5})");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.config.database, "a.db");
  EXPECT_EQ(l.config.udpPort, 9001);

  EXPECT_FALSE(load(R"({"botSeed": true})").ok);
  EXPECT_FALSE(load("[]").ok);
  EXPECT_FALSE(load("{").ok);
}

TEST(LoadServiceConfig, BotCountOutsideItsRangeIsRefused) {
  for (const char* text : {R"({"botCount": -1, "botSeed": 1})", R"({"botCount": 257, "botSeed": 1})"}) {
    Loaded l = load(text);
    EXPECT_FALSE(l.ok) << text;
    EXPECT_EQ(l.config.botCount, 12) << text;
    EXPECT_EQ(l.config.botSeed, 6060u) << text;
  }
  EXPECT_EQ(load(R"({"botCount": 256})").config.botCount, 256);
  EXPECT_EQ(load(R"({"botCount": 0})").config.botCount, 0);
}

}  // namespace
}  // namespace ve

/*
 * Tests loadServiceConfig, which reads service.json from a folder into a ServiceConfig.
 * loadServiceDoc writes the given text into a fresh temporary folder and collects the result, the
 * config and the error. A missing file succeeds and keeps the defaults. A bad value stops the
 * reading and returns false: keys read before it keep their new values, and those after it keep
 * their defaults.
 */
#include "gamedata/service_config.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

using test::TempFolder;

struct LoadedService {
  bool ok = false;
  ServiceConfig config;
  std::string error;
};

// The temporary folder is removed on return, after the config has been loaded into the result.
LoadedService loadServiceDoc(const char* serviceJson) {
  TempFolder temp;
  temp.write("service.json", serviceJson);
  LoadedService l;
  l.ok = loadServiceConfig(temp.path(), l.config, &l.error);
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
  // url is built from host and port unless the file gives url itself, in which case that text is
  // used as written.
  LoadedService l = loadServiceDoc(R"({"host": "localhost", "port": 9000})");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.config.url, "http://localhost:9000");
  l = loadServiceDoc(R"({"host": "localhost", "port": 9000, "url": "http://[::1]:1"})");
  EXPECT_EQ(l.config.url, "http://[::1]:1");
  // botSeed takes the full unsigned 64-bit range, and a fractional port of 8000.9 truncates to
  // 8000.
  l = loadServiceDoc(R"({"botSeed": 18446744073709551615, "requireInvite": false, "port": 8000.9})");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.config.botSeed, 18446744073709551615ull);
  EXPECT_EQ(l.config.port, 8000);
  EXPECT_FALSE(l.config.requireInvite);
}

TEST(LoadServiceConfig, AWrongTypeStopsReading) {
  LoadedService l = loadServiceDoc(R"({"host": "localhost", "port": 1, "botCount": "many", "botSeed": 3})");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.config.url, "http://localhost:1");
  EXPECT_EQ(l.config.botCount, 12);
  EXPECT_EQ(l.config.botSeed, 6060u);

  l = loadServiceDoc(R"({"database": "a.db", "behindTls": 1, "udpPort": 5})");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.config.database, "a.db");
  EXPECT_EQ(l.config.udpPort, 9001);

  EXPECT_FALSE(loadServiceDoc(R"({"botSeed": true})").ok);
  EXPECT_FALSE(loadServiceDoc("[]").ok);
  EXPECT_FALSE(loadServiceDoc("{").ok);
}

TEST(LoadServiceConfig, BotCountOutsideItsRangeIsRefused) {
  // An out-of-range botCount fails the load and leaves both it and the later botSeed at their
  // defaults; 0 and 256 are the accepted ends.
  for (const char* text : {R"({"botCount": -1, "botSeed": 1})", R"({"botCount": 257, "botSeed": 1})"}) {
    LoadedService l = loadServiceDoc(text);
    EXPECT_FALSE(l.ok) << text;
    EXPECT_EQ(l.config.botCount, 12) << text;
    EXPECT_EQ(l.config.botSeed, 6060u) << text;
  }
  EXPECT_EQ(loadServiceDoc(R"({"botCount": 256})").config.botCount, 256);
  EXPECT_EQ(loadServiceDoc(R"({"botCount": 300})").error,
            "\"botCount\" must lie in 0..256; correct the value, or remove the key to use its default");
  EXPECT_EQ(loadServiceDoc(R"({"botCount": 0})").config.botCount, 0);
}

TEST(LoadServiceConfig, AFailureSaysWhy) {
  struct Case {
    std::string text;
    std::string error;
  };
  // A bad value's message ends with advice to fix or remove the key, and a file-level failure's
  // message with advice to rewrite or remove the file.
  const std::string valueAdvice = "; correct the value, or remove the key to use its default";
  const std::string fileAdvice = "; write it as a JSON object of settings, or remove it to use the defaults";
  const Case cases[] = {
      {R"({"botSeed": true})",
       "\"botSeed\": [json.exception.type_error.302] type must be number, but is boolean" + valueAdvice},
      {R"({"host": "h", "udpPort": "x"})",
       "\"udpPort\": [json.exception.type_error.302] type must be number, but is string" + valueAdvice},
      {"[]", "the file holds array, not a JSON object" + fileAdvice},
      {"", "the file is empty" + fileAdvice},
      {"{",
       "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while parsing object "
       "key - "
       "unexpected end of input; expected string literal" +
           fileAdvice},
  };
  for (const Case& c : cases) EXPECT_EQ(loadServiceDoc(c.text.c_str()).error, c.error) << c.text;
  // An empty object is valid and leaves the error empty.
  EXPECT_EQ(loadServiceDoc("{}").error, "");

  TempFolder temp;
  test::makeFifo(temp / "service.json");
  ServiceConfig config;
  std::string error;
  bool ok = true;
  // A FIFO in place of service.json must be refused by its type without blocking, and the config
  // keeps every default.
  EXPECT_TRUE(test::returnsWithoutBlocking(temp / "service.json",
                                           [&] { ok = loadServiceConfig(temp.path(), config, &error); }));
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "is a FIFO (named pipe), not a file" + fileAdvice);
  EXPECT_EQ(config, ServiceConfig{});
}

}  // namespace
}  // namespace ve

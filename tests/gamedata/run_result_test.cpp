/*
 * Pins the exact JSON text that runResultToJson writes for a default RunResult and for a fully set
 * one, including key order, spacing and number formatting.
 */
#include "gamedata/run_result.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

TEST(RunResultJson, EmptyResultText) {
  EXPECT_EQ(
      runResultToJson(RunResult{}),
      R"({"characterId":0,"seed":0,"seconds":0.0,"kills":0,"level":0,"victory":false,"bossKilled":false,)"
      R"("loot":{"attributeTokens":0,"skillTokens":0,"specTokens":0,"items":[]},"build":"","pyrealsSpent":0})");
}

TEST(RunResultJson, FullResultText) {
  RunResult r;
  r.characterId = -3;
  // These extremes check that 64-bit and unsigned values are written whole, and that the float 0.1
  // is printed at double precision as 0.10000000149011612.
  r.seed = 18446744073709551615ull;
  r.seconds = 0.1f;
  r.kills = 4000000000u;
  r.level = 23;
  r.victory = true;
  r.bossKilled = true;
  r.loot = {1, 2, 3, {9, 4, 9}};
  // build is written as a JSON string with its quotes escaped, not as a nested object.
  r.build = R"({"schemaVersion":2,"name":"A"})";
  r.pyrealsSpent = 6000000000;
  EXPECT_EQ(
      runResultToJson(r),
      R"({"characterId":-3,"seed":18446744073709551615,"seconds":0.10000000149011612,"kills":4000000000,)"
      R"("level":23,"victory":true,"bossKilled":true,)"
      R"("loot":{"attributeTokens":1,"skillTokens":2,"specTokens":3,"items":[9,4,9]},)"
      R"("build":"{\"schemaVersion\":2,\"name\":\"A\"}","pyrealsSpent":6000000000})");
}

}  // namespace
}  // namespace ve

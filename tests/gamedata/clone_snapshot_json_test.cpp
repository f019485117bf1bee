/*
 * Checks that cloneSnapshotToJson writes a CloneSnapshot as one exact, compact JSON text and that
 * parseCloneSnapshot reads such text back into an equal snapshot. Parsing is all or nothing: when
 * a text is refused, the target keeps all of its earlier values. When parsing succeeds, optional
 * keys that are absent are reset to their defaults. Test texts are either a default snapshot or a
 * filled sample, and variants of the default text are made by replacing or removing one member
 * through test::withMember.
 */
#include "gamedata/clone_snapshot_json.hpp"

#include <gtest/gtest.h>

#include "gamedata/json_read.hpp"
#include "tests/gamedata/character_fixtures.hpp"

namespace ve {
namespace {

// The exact output for a default-constructed snapshot, with key order included. It is also the
// base that snapshotWithMember edits, so each variant differs from a valid text in a single
// member.
constexpr const char* kDefaultSnapshotText =
    R"({"schemaVersion":2,"id":"","playerId":"","characterId":0,"name":"","heritage":"","class":"",)"
    R"("gender":0,"level":1,"attributes":[0.0,0.0,0.0,0.0,0.0,0.0],"attributeUnlocked":[0,0,0,0,0,0],)"
    R"("skills":{},"skillRanks":{},"warRanks":0.0,"lifeRanks":0.0,"abilities":[],)"
    R"("equipped":[0,0,0,0,0,0,0,0,0],"itemLevels":[0,0,0,0,0,0,0,0,0],"wins":0,"losses":0,"bot":false})";

// Every field differs from its default and several hold edge values: a negative characterId,
// 1e30f, and a negative item level. The slot id 4000000000 fits in an unsigned 32-bit value but
// not a signed one.
CloneSnapshot sampleSnapshot() {
  CloneSnapshot s;
  s.schemaVersion = 3;
  s.id = "a17:42";
  s.playerId = "a17";
  s.name = "Marek";
  s.heritage = "Sho";
  s.className = "Soldier";
  s.characterId = -42;
  s.gender = 1;
  s.level = 17;
  s.attributes = {10.0f, 0.1f, 55.5f, 1e30f, 3.0f, 4.0f};
  s.attributeUnlocked = {1, 0, 1, 0, 0, 1};
  s.skills = {{6, 0}, {33, 1}, {34, 2}};
  s.skillRanks = {{6, 2.5f}, {7, 0.3f}};
  s.warRanks = 15.0f;
  s.lifeRanks = 0.7f;
  s.abilities = {{"bolt", 3}, {"heal", 1}};
  s.equipped = {1, 2, 3, 4, 5, 6, 7, 8, 4000000000u};
  s.itemLevels = {1, 0, -1, 0, 0, 0, 0, 0, 10};
  s.wins = 3;
  s.losses = 9;
  s.bot = true;
  return s;
}

// Passing a null value removes the member instead of replacing it, which is how the missing-key
// cases are built.
std::string snapshotWithMember(const char* key, const char* value) {
  return test::withMember(kDefaultSnapshotText, key, value);
}

TEST(CloneSnapshotJson, DefaultTextIsExact) { EXPECT_EQ(cloneSnapshotToJson(CloneSnapshot{}), kDefaultSnapshotText); }

// Floats are written as the double they widen to, in shortest round-trip form: 0.1f becomes
// 0.10000000149011612 and 0.7f becomes 0.699999988079071. Values that are exact in binary, such as
// 55.5, keep a one-digit fraction. Keys of the skill maps are written as decimal strings.
TEST(CloneSnapshotJson, SampleTextIsExact) {
  EXPECT_EQ(cloneSnapshotToJson(sampleSnapshot()),
            R"({"schemaVersion":3,"id":"a17:42","playerId":"a17","characterId":-42,"name":"Marek",)"
            R"("heritage":"Sho","class":"Soldier","gender":1,"level":17,)"
            R"("attributes":[10.0,0.10000000149011612,55.5,1.0000000150474662e+30,3.0,4.0],)"
            R"("attributeUnlocked":[1,0,1,0,0,1],"skills":{"6":0,"33":1,"34":2},)"
            R"("skillRanks":{"6":2.5,"7":0.30000001192092896},"warRanks":15.0,"lifeRanks":0.699999988079071,)"
            R"("abilities":[{"key":"bolt","level":3},{"key":"heal","level":1}],)"
            R"("equipped":[1,2,3,4,5,6,7,8,4000000000],"itemLevels":[1,0,-1,0,0,0,0,0,10],)"
            R"("wins":3,"losses":9,"bot":true})");
}

TEST(CloneSnapshotJson, RoundTrip) {
  for (const CloneSnapshot& written : {CloneSnapshot{}, sampleSnapshot()}) {
    CloneSnapshot read;
    // A stale value the parse must overwrite, so a parse that skipped "name" would fail the
    // comparison below.
    read.name = "old";
    ASSERT_TRUE(parseCloneSnapshot(cloneSnapshotToJson(written), read));
    EXPECT_EQ(read, written);
  }
}

TEST(CloneSnapshotJson, FailuresLeaveTheSnapshotUntouched) {
  struct Case {
    const char* why;
    std::string text;
  };
  // The refused cases cover these faults. Some are missing required keys. Some arrays have the
  // wrong length: attributes and unlocked flags need 6 entries, while slots and item levels need
  // 9. Others have a skill state above 2, map keys with no leading digits, or members of the wrong
  // JSON type, such as a number where a bool or string is expected.
  const Case cases[] = {
      {"not JSON", "{"},
      {"not an object", "[]"},
      {"schemaVersion missing", snapshotWithMember("schemaVersion", nullptr)},
      {"name missing", snapshotWithMember("name", nullptr)},
      {"heritage missing", snapshotWithMember("heritage", nullptr)},
      {"class missing", snapshotWithMember("class", nullptr)},
      {"level missing", snapshotWithMember("level", nullptr)},
      {"attributes missing", snapshotWithMember("attributes", nullptr)},
      {"skills missing", snapshotWithMember("skills", nullptr)},
      {"abilities missing", snapshotWithMember("abilities", nullptr)},
      {"equipped missing", snapshotWithMember("equipped", nullptr)},
      {"5 attributes", snapshotWithMember("attributes", "[1,2,3,4,5]")},
      {"5 unlocked flags", snapshotWithMember("attributeUnlocked", "[1,1,1,1,1]")},
      {"8 equipped slots", snapshotWithMember("equipped", "[0,0,0,0,0,0,0,0]")},
      {"10 item levels", snapshotWithMember("itemLevels", "[0,0,0,0,0,0,0,0,0,0]")},
      {"skill state 3", snapshotWithMember("skills", R"({"6":3})")},
      {"skill key of letters", snapshotWithMember("skills", R"({"abc":1})")},
      {"rank key of letters", snapshotWithMember("skillRanks", R"({"abc":1})")},
      {"numeric bot", snapshotWithMember("bot", "1")},
      {"numeric id", snapshotWithMember("id", "5")},
      {"ability without key", snapshotWithMember("abilities", R"([{"level":1}])")},
      {"ability level a string", snapshotWithMember("abilities", R"([{"key":"a","level":"1"}])")},
      {"ability not an object", snapshotWithMember("abilities", "[1]")},
      {"equipped entry a string", snapshotWithMember("equipped", R"([0,0,0,0,0,0,0,0,"1"])")},
  };
  // Each case starts from the sample, so a partly applied parse would show up as a difference from
  // sampleSnapshot().
  for (const Case& c : cases) {
    CloneSnapshot s = sampleSnapshot();
    EXPECT_FALSE(parseCloneSnapshot(c.text, s)) << c.why;
    EXPECT_EQ(s, sampleSnapshot()) << c.why;
  }
}

// Starting from the filled sample shows that absent optional keys are reset rather than left as
// they were. Numbers are read loosely: a boolean counts as 0 or 1, a fraction is truncated, and a
// map key only has to begin with digits after optional spaces, so "12abc" reads as 12 and " 7" as
// 7.
TEST(CloneSnapshotJson, OptionalKeysDefaultAndNumbersAreLenient) {
  Json doc = Json::parse(kDefaultSnapshotText);
  for (const char* key : {"itemLevels", "skillRanks", "wins", "losses", "bot", "gender", "id", "playerId",
                          "characterId", "warRanks", "lifeRanks"}) {
    doc.erase(key);
  }
  doc["schemaVersion"] = true;
  doc["level"] = 4.9;
  doc["skills"] = Json::parse(R"({"12abc": 2, " 7": 1})");
  // The unknown "extra" member is ignored, and the level 2.8 truncates to 2.
  doc["abilities"] = Json::parse(R"([{"key": "bolt", "level": 2.8, "extra": 1}])");
  // true reads as slot id 1, and 2.9 reads as 2.
  doc["equipped"] = Json::parse("[true, 0, 2.9, 0, 0, 0, 0, 0, 0]");
  // An unknown top-level key does not cause the parse to fail.
  doc["unknown"] = "ignored";
  CloneSnapshot s = sampleSnapshot();
  ASSERT_TRUE(parseCloneSnapshot(doc.dump(), s));
  EXPECT_EQ(s.schemaVersion, 1);
  EXPECT_EQ(s.level, 4);
  EXPECT_EQ(s.skills, (std::map<uint32_t, uint8_t>{{7, 1}, {12, 2}}));
  EXPECT_EQ(s.abilities, (std::vector<SnapshotAbility>{{"bolt", 2}}));
  EXPECT_EQ(s.equipped, (std::array<uint32_t, 9>{1, 0, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.itemLevels, (std::array<int32_t, 9>{}));
  EXPECT_TRUE(s.skillRanks.empty());
  EXPECT_EQ(s.id, "");
  EXPECT_EQ(s.playerId, "");
  EXPECT_EQ(s.characterId, 0);
  EXPECT_EQ(s.gender, 0);
  EXPECT_EQ(s.wins + s.losses, 0);
  EXPECT_EQ(s.warRanks + s.lifeRanks, 0.0f);
  EXPECT_FALSE(s.bot);
}

// Bytes that are not valid UTF-8 in the name and in ability keys are written as a three-byte
// replacement sequence instead of making the JSON writer throw, so the written text still parses.
TEST(CloneSnapshotJson, InvalidUtf8IsReplacedInsteadOfThrowing) {
  CloneSnapshot s;
  s.name = "\xff";
  s.abilities = {{"\xc0", 1}};
  std::string text;
  ASSERT_NO_THROW(text = cloneSnapshotToJson(s));
  CloneSnapshot read;
  ASSERT_TRUE(parseCloneSnapshot(text, read));
  EXPECT_EQ(read.name, "\xEF\xBF\xBD");
  EXPECT_EQ(read.abilities[0].key, "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace ve

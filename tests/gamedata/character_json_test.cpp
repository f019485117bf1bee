/*
 * Tests the JSON text form of a character record: exact serialization, round trips, rejected
 * input, lenient value forms, and appearance parsing on its own. kDefaultText is the exact text of
 * a default record, and the local withMember makes a variant of it that differs in one member.
 * Failed parses must leave the target record exactly as it was.
 */
#include "gamedata/character_json.hpp"

#include <gtest/gtest.h>

#include "gamedata/json_read.hpp"
#include "tests/gamedata/character_fixtures.hpp"

namespace ve {
namespace {

using test::sampleCharacter;

// Floats are written as doubles with a ".0" when whole. Appearance defaults are headgear -1 and
// every shade 0.5.
constexpr const char* kDefaultText =
    R"({"id":0,"name":"","heritage":"","class":"","gender":0,"attributes":[0.0,0.0,0.0,0.0,0.0,0.0],)"
    R"("attributeUnlocked":[0,0,0,0,0,0],"skills":{},"classSkills":[],"tokens":[0,0,0],"collection":[],)"
    R"("equipped":[0,0,0,0,0,0,0,0,0],"itemLevels":{},"stats":[0,0,0,0],"bestSeconds":0.0,"pit":[0,0],)"
    R"("pyreals":0,"lastBuild":"","appearance":{"hair":0,"hairColor":0,"eyes":0,"eyeColor":0,"nose":0,)"
    R"("mouth":0,"headgear":-1,"shirt":0,"pants":0,"footwear":0,"headgearColor":0,"shirtColor":0,)"
    R"("pantsColor":0,"footwearColor":0,"skinShade":0.5,"hairShade":0.5,"headgearShade":0.5,"shirtShade":0.5,)"
    R"("pantsShade":0.5,"footwearShade":0.5}})";

std::string withMember(const char* key, const char* value) {
  return test::withMember(kDefaultText, key, value);
}

TEST(CharacterJson, DefaultRecordTextIsExact) {
  EXPECT_EQ(characterRecordToJson(CharacterRecord{}), kDefaultText);
}

// An id above 2^53 stays an exact integer. Float 0.1 prints as 0.10000000149011612, because the
// float is widened to double. Map keys and collection entries come out in numeric order, so 7
// comes before 300. lastBuild is written as a JSON string with its quotes escaped.
TEST(CharacterJson, SampleRecordTextIsExact) {
  EXPECT_EQ(
      characterRecordToJson(sampleCharacter()),
      R"({"id":9007199254740993,"name":"Ysolde \"the Bold\"","heritage":"Aluvian","class":"Life Caster",)"
      R"("gender":1,"attributes":[10.0,50.5,0.10000000149011612,30.0,100.0,1.0000000116860974e-07],)"
      R"("attributeUnlocked":[1,0,2,0,1,0],"skills":{"6":2,"33":1,"34":0,"4000000000":1},)"
      R"("classSkills":[6,33],"tokens":[3,-1,2],"collection":[7,300,4000000000],)"
      R"("equipped":[300,0,0,0,0,0,0,7,0],"itemLevels":{"7":-2,"300":3},"stats":[12,4,3,4000000000],)"
      R"("bestSeconds":612.25,"pit":[5,6],"pyreals":-5000000000,"lastBuild":"{\"schemaVersion\":2}",)"
      R"("appearance":{"hair":3,"hairColor":0,"eyes":0,"eyeColor":0,"nose":0,"mouth":0,"headgear":2,)"
      R"("shirt":0,"pants":0,"footwear":0,"headgearColor":0,"shirtColor":0,"pantsColor":0,)"
      R"("footwearColor":-4,"skinShade":0.10000000149011612,"hairShade":0.5,"headgearShade":0.5,)"
      R"("shirtShade":0.5,"pantsShade":0.5,"footwearShade":1.0}})");
}

// pitRating and pitBest are not written and read back as 1000. Parsing kDefaultText into the
// sample record gives a default record, so the parse overwrites every field rather than merging.
TEST(CharacterJson, RoundTripKeepsEverythingButThePitRatings) {
  CharacterRecord written = sampleCharacter();
  written.pitRating = 1234.0f;
  written.pitBest = 1500.0f;
  CharacterRecord read;
  ASSERT_TRUE(parseCharacterRecord(characterRecordToJson(written), read));
  EXPECT_EQ(read.pitRating, 1000.0f);
  EXPECT_EQ(read.pitBest, 1000.0f);
  written.pitRating = written.pitBest = 1000.0f;
  EXPECT_EQ(read, written);

  CharacterRecord fromDefault = sampleCharacter();
  ASSERT_TRUE(parseCharacterRecord(kDefaultText, fromDefault));
  EXPECT_EQ(fromDefault, CharacterRecord{});
}

TEST(CharacterJson, FailuresLeaveTheRecordUntouched) {
  struct Case {
    const char* why;
    std::string text;
  };
  // The cases show the rules. name, heritage, class, attributes, attributeUnlocked, skills and
  // equipped are required. attributes and attributeUnlocked must have 6 entries and equipped 9.
  // Skill states must be 0 to 2, and skill and itemLevels keys must be numbers that fit in 32
  // bits.
  const Case cases[] = {
      {"not JSON", "{\"name\":"},
      {"not an object", "[1,2]"},
      {"name missing", withMember("name", nullptr)},
      {"heritage missing", withMember("heritage", nullptr)},
      {"class missing", withMember("class", nullptr)},
      {"attributes missing", withMember("attributes", nullptr)},
      {"attributeUnlocked missing", withMember("attributeUnlocked", nullptr)},
      {"skills missing", withMember("skills", nullptr)},
      {"equipped missing", withMember("equipped", nullptr)},
      {"name not a string", withMember("name", "5")},
      {"5 attributes", withMember("attributes", "[1,2,3,4,5]")},
      {"7 unlocked flags", withMember("attributeUnlocked", "[1,1,1,1,1,1,1]")},
      {"skill state 3", withMember("skills", R"({"6":3})")},
      {"skill state -1", withMember("skills", R"({"6":-1})")},
      {"skill state beyond 32 bits", withMember("skills", R"({"6":4294967297})")},
      {"skill key of letters", withMember("skills", R"({"abc":1})")},
      {"skill key beyond 32 bits", withMember("skills", R"({"4294967296":1})")},
      {"skills an array", withMember("skills", "[1]")},
      {"8 equipped slots", withMember("equipped", "[0,0,0,0,0,0,0,0]")},
      {"tokens a string", withMember("tokens", R"("3")")},
      {"tokens entry a string", withMember("tokens", R"([1,"2",3])")},
      {"gender a string", withMember("gender", R"("1")")},
      {"classSkills an object", withMember("classSkills", "{}")},
      {"itemLevels key of letters", withMember("itemLevels", R"({"x":1})")},
      {"lastBuild an object", withMember("lastBuild", "{}")},
      {"appearance an array", withMember("appearance", "[]")},
      {"appearance member a string", withMember("appearance", R"({"hair":"3"})")},
  };
  for (const Case& c : cases) {
    CharacterRecord record = sampleCharacter();
    EXPECT_FALSE(parseCharacterRecord(c.text, record)) << c.why;
    EXPECT_EQ(record, sampleCharacter()) << c.why;
  }
}

// tokens, stats and pit with the wrong length read as zeros instead of failing the parse, and the
// other fields still load.
TEST(CharacterJson, WrongLengthOptionalArraysReadAsZero) {
  Json doc = Json::parse(characterRecordToJson(sampleCharacter()));
  doc["tokens"] = {4, 5};
  doc["stats"] = {1, 2, 3, 4, 5};
  doc["pit"] = {1, 2, 3};
  CharacterRecord read;
  ASSERT_TRUE(parseCharacterRecord(doc.dump(), read));
  EXPECT_EQ(read.attributeTokens, 0);
  EXPECT_EQ(read.skillTokens, 0);
  EXPECT_EQ(read.specTokens, 0);
  EXPECT_EQ(read.runs + read.victories + read.bossKills, 0);
  EXPECT_EQ(read.totalKills, 0u);
  EXPECT_EQ(read.pitWins + read.pitLosses, 0);
  EXPECT_EQ(read.name, sampleCharacter().name);
}

TEST(CharacterJson, LenientValueForms) {
  std::string text = withMember("attributeUnlocked", "[true, false, 1, 0, 2, 0]");
  Json doc = Json::parse(text);
  doc["skills"] = Json::parse(R"({"6": 2, " 7x": 1, "+8": true, "9": 1.9})");
  doc["equipped"] = Json::parse("[5, 0, 0, 0, 0, 0, 0, 0, 2.7]");
  doc["gender"] = 1.8;
  doc["id"] = true;
  doc["unknownKey"] = Json::parse(R"({"anything": [1]})");
  doc["itemLevels"] = Json::parse(R"({"300": -4})");
  CharacterRecord read;
  ASSERT_TRUE(parseCharacterRecord(doc.dump(), read));
  // true and false read as 1 and 0, and fractions are cut toward zero: 2.7 becomes 2, 1.8 becomes
  // 1, and skill 1.9 becomes 1. Skill key " 7x" reads as 7 and "+8" as 8, with true as state 1. id
  // true reads as 1, unknown keys are ignored, and negative item levels are kept.
  EXPECT_EQ(read.attributeUnlocked, (std::array<uint8_t, 6>{1, 0, 1, 0, 2, 0}));
  EXPECT_EQ(read.skills, (std::map<uint32_t, uint8_t>{{6, 2}, {7, 1}, {8, 1}, {9, 1}}));
  EXPECT_EQ(read.equipped, (std::array<uint32_t, 9>{5, 0, 0, 0, 0, 0, 0, 0, 2}));
  EXPECT_EQ(read.gender, 1);
  EXPECT_EQ(read.id, 1);
  EXPECT_EQ(read.itemLevels, (std::map<uint32_t, int32_t>{{300, -4}}));
  // Written back out, the flags that were read from booleans appear as integers.
  EXPECT_NE(characterRecordToJson(read).find(R"("attributeUnlocked":[1,0,1,0,2,0])"), std::string::npos);
}

// "6" and "06" both name skill 6, so the later value 2 wins. The repeated "name" keeps "second",
// and member order makes no difference.
TEST(CharacterJson, MemberOrderDoesNotMatterAndARepeatedKeyKeepsItsLastValue) {
  const std::string text =
      R"({"equipped":[0,0,0,0,0,0,0,0,0],"skills":{"6":1,"06":2},"attributeUnlocked":[0,0,0,0,0,0],)"
      R"("attributes":[1,2,3,4,5,6],"class":"c","heritage":"h","name":"first","name":"second"})";
  CharacterRecord read;
  ASSERT_TRUE(parseCharacterRecord(text, read));
  EXPECT_EQ(read.name, "second");
  EXPECT_EQ(read.skills.at(6), 2);
  EXPECT_EQ(read.attributes[5], 6.0f);
}

// A missing appearance gives the default. A partial one sets only the members present, so headgear
// stays -1 and pantsShade stays 0.5.
TEST(CharacterJson, AppearanceDefaultsWhenAbsentOrPartial) {
  CharacterRecord read;
  ASSERT_TRUE(parseCharacterRecord(withMember("appearance", nullptr), read));
  EXPECT_EQ(read.appearance, Appearance{});
  ASSERT_TRUE(parseCharacterRecord(withMember("appearance", R"({"hair": 3})"), read));
  Appearance expected;
  expected.hair = 3;
  EXPECT_EQ(read.appearance, expected);
  EXPECT_EQ(read.appearance.headgear, -1);
  EXPECT_EQ(read.appearance.pantsShade, 0.5f);
}

TEST(CharacterJson, AppearanceAlone) {
  Appearance look;
  look.eyes = 9;
  // The parse starts from a default appearance, so the earlier eyes = 9 is lost, and the unknown
  // "other" key is ignored.
  ASSERT_TRUE(parseAppearanceJson(R"({"nose": 4, "shirtShade": 0.25, "other": "x"})", look));
  Appearance expected;
  expected.nose = 4;
  expected.shirtShade = 0.25f;
  EXPECT_EQ(look, expected);

  for (const char* bad : {"[1, 2]", "not json", "{\"hair\": \"x\"}", "3"}) {
    Appearance kept;
    kept.mouth = 7;
    EXPECT_FALSE(parseAppearanceJson(bad, kept)) << bad;
    EXPECT_EQ(kept.mouth, 7) << bad;
  }
}

// Each invalid byte becomes the UTF-8 replacement character EF BF BD, so the two bad bytes in the
// name give two replacements. The lone lead byte \xc3 in lastBuild gives one.
TEST(CharacterJson, InvalidUtf8IsReplacedInsteadOfThrowing) {
  CharacterRecord r;
  r.name = "Bad\xff\xfeName";
  r.lastBuild = readKeptBuild("\xc3");
  std::string text;
  ASSERT_NO_THROW(text = characterRecordToJson(r));
  CharacterRecord read;
  ASSERT_TRUE(parseCharacterRecord(text, read));
  EXPECT_EQ(read.name, "Bad\xEF\xBF\xBD\xEF\xBF\xBDName");
  EXPECT_EQ(read.lastBuild.text(), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace ve

#include "gamedata/kept_build.hpp"

#include <gtest/gtest.h>

#include <string>

#include "gamedata/character_json.hpp"
#include "gamedata/clone_snapshot_json.hpp"

namespace ve {
namespace {

// A snapshot text of `level`, padded with an unknown member to at least `bytes`.
std::string buildText(int32_t level, size_t bytes = 0) {
  CloneSnapshot build;
  build.level = level;
  build.name = "Ann";
  std::string text = cloneSnapshotToJson(build);
  if (bytes <= text.size()) return text;
  text.pop_back();
  text += ",\"pad\":[0";
  while (text.size() + 2 < bytes) text += ",0";
  return text + "]}";
}

TEST(KeptBuild, TheSnapshotIsReadOnceWhenTheTextArrives) {
  const KeptBuild none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.snapshot(), nullptr);
  EXPECT_EQ(none.level(), 1);

  const KeptBuild kept = readKeptBuild(buildText(9));
  ASSERT_NE(kept.snapshot(), nullptr);
  EXPECT_EQ(kept.snapshot()->name, "Ann");
  EXPECT_EQ(kept.level(), 9);
  const KeptBuild copy = kept;
  EXPECT_EQ(copy.snapshot(), kept.snapshot()) << "copies share the one read";
  EXPECT_EQ(copy, kept);
  EXPECT_EQ(copy, buildText(9));
}

// What does not read has no snapshot and level 1, and keeps its text byte for byte.
TEST(KeptBuild, ATextThatDoesNotReadIsKeptAsItIs) {
  const std::string padded = buildText(9, kKeptBuildBytes + 1);
  ASSERT_GT(padded.size(), kKeptBuildBytes);
  const std::string texts[] = {
      "not json",
      R"({"level":9})",  // not a snapshot
      padded,            // a snapshot, but longer than any real build
      std::string(100, '[') + std::string(100, ']'),
  };
  for (const std::string& text : texts) {
    const KeptBuild build = readKeptBuild(text);
    EXPECT_EQ(build.snapshot(), nullptr) << text.substr(0, 40);
    EXPECT_EQ(build.level(), 1) << text.substr(0, 40);
    EXPECT_EQ(build.text(), text);
  }
  const std::string within = buildText(12, kKeptBuildBytes);
  ASSERT_EQ(within.size(), kKeptBuildBytes);
  EXPECT_EQ(readKeptBuild(within).level(), 12) << "the longest build that reads";
}

// The character's text carries the build as the text it is, read or not.
TEST(KeptBuild, TheCharacterTextRoundTripsTheBuild) {
  for (const std::string& text : {buildText(7), buildText(7, kKeptBuildBytes + 1), std::string("{broken")}) {
    CharacterRecord character;
    character.name = "Ann";
    character.heritage = "Aluvian";
    character.className = "War Mage";
    character.lastBuild = readKeptBuild(text);
    CharacterRecord read;
    ASSERT_TRUE(parseCharacterRecord(characterRecordToJson(character), read));
    EXPECT_EQ(read.lastBuild.text(), text);
    EXPECT_EQ(read.lastBuild.level(), character.lastBuild.level());
    EXPECT_EQ(read, character);
  }
}

}  // namespace
}  // namespace ve

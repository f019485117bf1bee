/*
 * Tests loading PitTuning from the "pit" object of game.json in a folder. A missing file or
 * malformed JSON fails the load. A document or pit value that is not an object leaves every
 * default in place and succeeds. Listed keys are copied but cloneRadius is not, and the first bad
 * value fails the load while keeping the values applied before it.
 */
#include "gamedata/pit_tuning.hpp"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

using test::TempFolder;

struct LoadedTuning {
  bool ok = false;
  PitTuning tuning;
};

// Writes the text as game.json in a fresh temporary folder, loads it into a default PitTuning, and
// returns both the result and the tuning.
LoadedTuning loadTuningDoc(const char* gameJson) {
  TempFolder temp;
  temp.write("game.json", gameJson);
  LoadedTuning l;
  l.ok = loadPitTuning(temp.path(), l.tuning);
  return l;
}

TEST(LoadPitTuning, WithoutPitEveryDefaultStays) {
  for (const char* text : {"{}", R"({"pit": 5})", "[1]"}) {
    LoadedTuning l = loadTuningDoc(text);
    EXPECT_TRUE(l.ok) << text;
    EXPECT_EQ(l.tuning, PitTuning{}) << text;
  }
  // A folder without game.json fails.
  TempFolder empty;
  PitTuning t;
  EXPECT_FALSE(loadPitTuning(empty.path(), t));
  EXPECT_FALSE(loadTuningDoc("{").ok);
}

TEST(LoadPitTuning, ReadsKeysAndIgnoresCloneRadius) {
  LoadedTuning l = loadTuningDoc(R"({"pit": {"healthScale": 4, "trickle": true, "cloneRadius": 3,
                              "aimError": [0.3, 0.2, 0.1, 0.05], "dodgeRadius": 2}})");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.tuning.healthScale, 4.0f);
  EXPECT_TRUE(l.tuning.trickle);
  EXPECT_EQ(l.tuning.cloneRadius, 0.5f);
  // Only the first three entries of a four-entry aimError are kept.
  EXPECT_EQ(l.tuning.aimError, (std::array<float, 3>{0.3f, 0.2f, 0.1f}));
  EXPECT_EQ(l.tuning.dodgeRadius, 2.0f);
}

TEST(LoadPitTuning, AFaultKeepsWhatWasReadBefore) {
  // A reaction with two entries fails the load. healthScale, applied before it, stays at 4, and
  // aimError, though valid, is left at its default.
  LoadedTuning l = loadTuningDoc(R"({"pit": {"healthScale": 4, "reaction": [1, 2], "aimError": [1, 1, 1]}})");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.tuning.healthScale, 4.0f);
  EXPECT_EQ(l.tuning.reaction, PitTuning{}.reaction);
  EXPECT_EQ(l.tuning.aimError, PitTuning{}.aimError);

  // A triple that is no array is refused before any field changes, like a value out of range.
  l = loadTuningDoc(R"({"pit": {"healthScale": 4, "aimError": 0.1}})");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.tuning, PitTuning{});

  // trickle must be a boolean, so 1 fails the load. arenaRadius, read before it, is kept, and
  // cloneSpeed after it stays at 6.2 instead of 9.
  l = loadTuningDoc(R"({"pit": {"arenaRadius": 30, "trickle": 1, "cloneSpeed": 9}})");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.tuning.arenaRadius, 30.0f);
  EXPECT_FALSE(l.tuning.trickle);
  EXPECT_EQ(l.tuning.cloneSpeed, 6.2f);
}

}  // namespace
}  // namespace ve

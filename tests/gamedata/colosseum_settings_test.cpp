/*
 * Checks loadColosseumSettings, which reads the "colosseum" object of game.json in a folder into
 * ColosseumSettings. A key that is present overwrites its field and an absent key leaves the field
 * alone. A fault makes the call return false: fields read before the fault keep their new values,
 * and later keys are not applied. Some values are range-checked, and a value out of range is
 * refused.
 */
#include "gamedata/colosseum_settings.hpp"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

using test::TempFolder;

struct LoadedColosseum {
  bool ok = false;
  ColosseumSettings settings;
};

// Writes game.json into a fresh temporary folder and loads from it, keeping both the result and
// the settings.
LoadedColosseum loadColosseumDoc(const char* gameJson) {
  TempFolder temp;
  temp.write("game.json", gameJson);
  LoadedColosseum l;
  l.ok = loadColosseumSettings(temp.path(), l.settings);
  return l;
}

TEST(LoadColosseumSettings, ChangesOnlyPresentKeys) {
  // Both an empty document and a "colosseum" that is not an object load without error and change
  // nothing.
  for (const char* text : {"{}", R"({"colosseum": 3})"}) {
    LoadedColosseum l = loadColosseumDoc(text);
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.settings, ColosseumSettings{});
  }
  LoadedColosseum l = loadColosseumDoc(R"({"colosseum": {"tiers": 2}})");
  ASSERT_TRUE(l.ok);
  ColosseumSettings expected;
  expected.tiers = 2;
  EXPECT_EQ(l.settings, expected);
}

TEST(LoadColosseumSettings, ModelIdsAsTextOrNumber) {
  // A model id may be hex text or a plain number; 0x01001201 is 16781825.
  EXPECT_EQ(loadColosseumDoc(R"({"colosseum": {"wallModel": "0x01001201"}})").settings.wallModel, 0x01001201u);
  EXPECT_EQ(loadColosseumDoc(R"({"colosseum": {"wallModel": 16781825}})").settings.wallModel, 0x01001201u);
  EXPECT_EQ(loadColosseumDoc(R"({"colosseum": {"columnModel": 0}})").settings.columnModel, 0u);
}

TEST(LoadColosseumSettings, FaultsKeepWhatWasRead) {
  // arenaRadius is applied before the bad "tiers" value stops the read, so "columns" keeps 16
  // instead of taking 3.
  LoadedColosseum l = loadColosseumDoc(R"({"colosseum": {"arenaRadius": 20, "tiers": "four", "columns": 3}})");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.settings.arenaRadius, 20.0f);
  EXPECT_EQ(l.settings.columns, 16);
  // Malformed JSON fails, and so does a folder with no game.json.
  EXPECT_FALSE(loadColosseumDoc("{").ok);
  TempFolder empty;
  ColosseumSettings s;
  EXPECT_FALSE(loadColosseumSettings(empty.path(), s));
}

TEST(LoadColosseumSettings, SizeOutsideItsRangeIsRefused) {
  for (const char* text :
       {R"({"colosseum": {"size": 15, "tiers": 2}})", R"({"colosseum": {"size": 1025, "tiers": 2}})"}) {
    LoadedColosseum l = loadColosseumDoc(text);
    EXPECT_FALSE(l.ok) << text;
    // An out-of-range size leaves every field at its default, including the tiers given beside it.
    EXPECT_EQ(l.settings, ColosseumSettings{}) << text;
  }
  std::string error;
  TempFolder temp;
  temp.write("game.json", R"({"colosseum": {"size": 100000}})");
  ColosseumSettings s;
  // The optional error pointer receives a message that names the file, the dotted key and the
  // allowed range.
  EXPECT_FALSE(loadColosseumSettings(temp.path(), s, &error));
  EXPECT_EQ(error,
            "game.json: \"colosseum.size\" must lie in 16..1024; correct the value, or remove the key to use "
            "its default");
  // Both ends of 16..1024 are accepted.
  EXPECT_EQ(loadColosseumDoc(R"({"colosseum": {"size": 16}})").settings.size, 16);
  EXPECT_EQ(loadColosseumDoc(R"({"colosseum": {"size": 1024}})").settings.size, 1024);
}

TEST(LoadColosseumSettings, TierStepNotAboveZeroIsRefused) {
  // The stands are measured in steps of one tread and one ramp; a step of 0 or less cannot be.
  for (const char* text : {R"({"colosseum": {"tierWidth": 0, "rampWidth": 0}})",
                           R"({"colosseum": {"tierWidth": 2, "rampWidth": -2}})",
                           R"({"colosseum": {"tierWidth": -7}})"}) {
    LoadedColosseum l = loadColosseumDoc(text);
    EXPECT_FALSE(l.ok) << text;
    EXPECT_EQ(l.settings.tierWidth, ColosseumSettings{}.tierWidth) << text;
    EXPECT_EQ(l.settings.rampWidth, ColosseumSettings{}.rampWidth) << text;
  }
  // The tread and ramp together must be above zero, and a refused pair leaves both at their
  // defaults. So 0.5 with a ramp of 0 is accepted.
  LoadedColosseum l = loadColosseumDoc(R"({"colosseum": {"tierWidth": 0.5, "rampWidth": 0}})");
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.settings.tierWidth, 0.5f);
  EXPECT_EQ(l.settings.rampWidth, 0.0f);
}

}  // namespace
}  // namespace ve

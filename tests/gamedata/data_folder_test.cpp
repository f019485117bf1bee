/*
 * Checks how the data folder is found and how JSON files are read from it. The search climbs from
 * the given path and takes the first "data" folder that has a "biomes" subfolder. Data folders
 * without it are recorded as passed over, and when none qualifies the absolute fallbackDataDir()
 * is returned. readJsonFile throws with a message that names a missing file or a FIFO, or with the
 * parser's message for bad JSON.
 */
#include "gamedata/data_folder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;
using test::thrownMessage;
using test::TempFolder;

TEST(FindDataDir, FindsDataWithBiomesUpToFiveFoldersAbove) {
  TempFolder temp;
  fs::create_directories(temp.path() / "data" / "biomes");
  // Counting from the folder that holds "game", temp lies two levels up here, five in fiveBelow
  // and six in sixBelow. The last is beyond the search's reach, so it gets the fallback.
  const fs::path twoBelow = temp.path() / "a" / "b" / "game";
  EXPECT_EQ(findDataDirFrom(twoBelow), temp.path() / "data");
  const fs::path fiveBelow = temp.path() / "a" / "b" / "c" / "d" / "e" / "game";
  EXPECT_EQ(findDataDirFrom(fiveBelow), temp.path() / "data");
  const fs::path sixBelow = temp.path() / "a" / "b" / "c" / "d" / "e" / "f" / "game";
  EXPECT_EQ(findDataDirFrom(sixBelow), fallbackDataDir());
}

TEST(FindDataDir, PassesOverADataFolderWithoutBiomes) {
  TempFolder temp;
  fs::create_directories(temp.path() / "data" / "biomes");
  // a/data has game.json but no biomes, so the search passes it and finds temp/data. Once a/data
  // gains biomes, the nearer folder wins.
  temp.write("a/data/game.json", "{}");
  EXPECT_EQ(findDataDirFrom(temp.path() / "a" / "game"), temp.path() / "data");
  fs::create_directories(temp.path() / "a" / "data" / "biomes");
  EXPECT_EQ(findDataDirFrom(temp.path() / "a" / "game"), temp.path() / "a" / "data");
}

TEST(FindDataDir, TheSearchNamesTheDataFoldersItPassedOverAndWhatTheyLack) {
  TempFolder temp;
  temp.write("a/data/game.json", "{}");
  temp.write("a/data/vem/spells.json", "{}");
  const DataDirSearch passed = searchDataDir(temp.path() / "a" / "game");
  EXPECT_TRUE(passed.fallback);
  EXPECT_EQ(passed.dir, fallbackDataDir());
  ASSERT_EQ(passed.passedOver.size(), 1u);
  EXPECT_EQ(passed.passedOver[0], temp.path() / "a" / "data");
  // Only the listed rule files are checked. game.json and vem/spells.json exist here, so they are
  // left out, and the rest come in a fixed order.
  EXPECT_EQ(missingRuleFiles(passed.passedOver[0]),
            (std::vector<std::string>{"biomes/grassland.json", "waves.json", "vem/creatures.json",
                                      "progression.json", "vem/items.json"}));

  fs::create_directories(temp.path() / "data" / "biomes");
  const DataDirSearch found = searchDataDir(temp.path() / "a" / "game");
  EXPECT_FALSE(found.fallback);
  EXPECT_EQ(found.dir, temp.path() / "data");
  // Passed-over folders are still reported when a folder is found.
  EXPECT_EQ(found.passedOver, std::vector<fs::path>{temp.path() / "a" / "data"});
  // The data folder in the source tree must hold every rule file.
  EXPECT_TRUE(missingRuleFiles(fs::path(VE_SOURCE_DIR) / "data").empty());
}

// An empty start path skips the search and gives the fallback.
TEST(FindDataDir, EmptyPathGivesTheFallback) {
  EXPECT_EQ(findDataDirFrom(fs::path()), fallbackDataDir());
  EXPECT_TRUE(fallbackDataDir().is_absolute());
}

TEST(ReadJsonFile, ReportsMissingAndMalformedFiles) {
  TempFolder temp;
  const fs::path missing = temp.path() / "none.json";
  // A missing file gives "cannot open" followed by its path.
  EXPECT_EQ(thrownMessage<std::exception>([&] { readJsonFile(missing); }), "cannot open " + missing.string());
  const fs::path broken = temp.write("broken.json", "{\"a\": }");
  EXPECT_EQ(thrownMessage<std::exception>([&] { readJsonFile(broken); }),
            "[json.exception.parse_error.101] parse error at line 1, column 7: syntax error while "
            "parsing value - unexpected '}'; expected '[', '{', or a literal");
  EXPECT_EQ(readJsonFile(temp.write("ok.json", "{\"a\": 1}"))["a"], 1);

  const fs::path fifo = temp.path() / "fifo.json";
  // The read must return an error naming the pipe rather than wait for a writer on it.
  test::makeFifo(fifo);
  std::string message;
  EXPECT_TRUE(test::returnsWithoutBlocking(
      fifo, [&] { message = thrownMessage<std::exception>([&] { readJsonFile(fifo); }); }));
  EXPECT_EQ(message, "cannot open " + fifo.string() + ": is a FIFO (named pipe), not a file");
}

}  // namespace
}  // namespace ve

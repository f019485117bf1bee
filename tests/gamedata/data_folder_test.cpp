#include "gamedata/data_folder.hpp"

#include <gtest/gtest.h>

#include "tests/support/thrown.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;
using test::thrownMessage;
using test::TempFolder;

TEST(FindDataDir, FindsDataWithBiomesUpToFiveFoldersAbove) {
  TempFolder temp;
  fs::create_directories(temp.path() / "data" / "biomes");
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
  temp.write("a/data/game.json", "{}");
  EXPECT_EQ(findDataDirFrom(temp.path() / "a" / "game"), temp.path() / "data");
  fs::create_directories(temp.path() / "a" / "data" / "biomes");
  EXPECT_EQ(findDataDirFrom(temp.path() / "a" / "game"), temp.path() / "a" / "data");
}

TEST(FindDataDir, EmptyPathGivesTheFallback) {
  EXPECT_EQ(findDataDirFrom(fs::path()), fallbackDataDir());
  EXPECT_TRUE(fallbackDataDir().is_absolute());
}

TEST(ReadJsonFile, ReportsMissingAndMalformedFiles) {
  TempFolder temp;
  const fs::path missing = temp.path() / "none.json";
  EXPECT_EQ(thrownMessage<std::exception>([&] { readJsonFile(missing); }), "cannot open " + missing.string());
  const fs::path broken = temp.write("broken.json", "{\"a\": }");
  EXPECT_EQ(thrownMessage<std::exception>([&] { readJsonFile(broken); }),
            "[json.exception.parse_error.101] parse error at line 1, column 7: syntax error while "
            "parsing value - unexpected '}'; expected '[', '{', or a literal");
  EXPECT_EQ(readJsonFile(temp.write("ok.json", "{\"a\": 1}"))["a"], 1);
}

}  // namespace
}  // namespace ve

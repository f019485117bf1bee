/*
 * Checks writeFileAtomic and replaceFileContents, which write a whole file by first writing
 * "<name>.tmp" and then renaming it over the target. writeFileAtomic also makes missing parent
 * folders and removes the temporary file when the replace fails. replaceFileContents makes no
 * folders and keeps the temporary file after a failed rename. Both return false on failure and can
 * put a reason into an optional error string.
 */
#include "gamedata/file_write.hpp"

#include <gtest/gtest.h>

#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

TEST(WriteFileAtomic, CreatesFoldersAndReplacesTheFile) {
  TempFolder temp;
  const fs::path file = temp.path() / "a" / "b" / "server.json";
  ASSERT_TRUE(writeFileAtomic(file, "one\r\n"));
  // Content is written byte for byte: the embedded NUL survives, and the second write fully
  // replaces the first, including its line ending.
  ASSERT_TRUE(writeFileAtomic(file, std::string("two\0", 4)));
  EXPECT_EQ(temp.read("a/b/server.json"), std::string("two\0", 4));
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST(WriteFileAtomic, AFailedReplaceLeavesNoTemporaryFile) {
  TempFolder temp;
  fs::create_directories(temp.path() / "session.json" / "inside");  // a folder cannot be replaced
  EXPECT_FALSE(writeFileAtomic(temp.path() / "session.json", "secret"));
  // The cleanup after a failed replace leaves no "session.json.tmp" behind.
  EXPECT_FALSE(fs::exists(temp.path() / "session.json.tmp"));
}

// A folder that cannot be made (a file stands in the way) is named with its own reason, not as
// a temporary file that cannot be written for lack of a folder.
TEST(WriteFileAtomic, AFolderThatCannotBeMadeIsNamed) {
  TempFolder temp;
  temp.write("blocker", "a file where a folder belongs");
  const fs::path file = temp.path() / "blocker" / "settings" / "server.json";
  std::string error;
  EXPECT_FALSE(writeFileAtomic(file, "{}", &error));
  // The error names the folder and the system's reason, and the file that blocks it is left
  // unchanged.
  EXPECT_EQ(error, "cannot make the folder " + file.parent_path().string() + ": Not a directory");
  EXPECT_EQ(temp.read("blocker"), "a file where a folder belongs");
}

TEST(ReplaceFileContents, ReportsAnUnwritableTemporaryFile) {
  TempFolder temp;
  const fs::path file = temp.path() / "missing" / "game.json";
  std::string error;
  // With no folder to hold it, the temporary file cannot be created, and the error names that
  // temporary file.
  EXPECT_FALSE(replaceFileContents(file, "{}", &error));
  EXPECT_EQ(error, "cannot write " + file.string() + ".tmp: No such file or directory");
}

TEST(ReplaceFileContents, ReportsAFailedRenameAndKeepsTheTemporaryFile) {
  TempFolder temp;
  fs::create_directories(temp.path() / "game.json" / "inside");  // a folder cannot be replaced
  std::string error;
  EXPECT_FALSE(replaceFileContents(temp.path() / "game.json", "{}", &error));
  EXPECT_FALSE(error.empty());
  // The written temporary file remains after the failed rename.
  EXPECT_EQ(temp.read("game.json.tmp"), "{}");
}

TEST(ReplaceFileContents, AFifoLeftAtTheTemporaryNameIsReplacedWithoutBlocking) {
  TempFolder temp;
  const fs::path file = temp.path() / "game.json";
  // The FIFO at the temporary name must be replaced rather than opened and waited on. Afterwards
  // game.json is a regular file with the new text.
  test::makeFifo(file.string() + ".tmp");
  bool written = false;
  EXPECT_TRUE(test::returnsWithoutBlocking(file.string() + ".tmp",
                                           [&] { written = replaceFileContents(file, "{}"); }));
  EXPECT_TRUE(written);
  ASSERT_TRUE(fs::is_regular_file(file)) << "the FIFO took the file's place";
  EXPECT_EQ(temp.read("game.json"), "{}");
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

}  // namespace
}  // namespace ve

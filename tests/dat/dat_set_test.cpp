/*
 * Tests DatSet, which opens the portal, cell, highres and local archives from one folder, in that
 * order. Each archive that opens becomes a non-null member, and each failure is added to problems
 * as "file name: reason". The tests build archive sets with ArchiveWriter in a temporary folder
 * and check which members are set and the exact problem strings. The cases cover missing files, a
 * non-directory, a link loop, a folder, a FIFO, an empty file and malformed files. ScopedEnv swaps
 * environment variables so defaultDatFolder can be checked against VE_DAT_DIR and XDG_DATA_HOME.
 */
#include "dat/dat_set.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.hpp"
#include "tests/support/archive_writer.hpp"
#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

using test::ArchiveSetWriters;
using test::ArchiveWriter;
using Strings = std::vector<std::string>;

// Builds an archive with a single entry, id, holding three payload bytes, so that contains(id) is
// true once the archive opens.
ArchiveWriter archiveWith(uint32_t id) {
  ArchiveWriter writer;
  writer.add(id, {1, 2, 3});
  return writer;
}

TEST(DatSetTest, OpensAllFourArchives) {
  test::TempFolder folder;
  const auto portal = archiveWith(0x0E000002), cell = archiveWith(0x01000001),
             highres = archiveWith(0x06000001), local = archiveWith(0x23000001);
  // The four pointers are taken in opening order (portal, cell, highres, local); a null pointer
  // leaves that file unwritten, as the next test relies on.
  test::writeArchiveSet(folder.path(), {&portal, &cell, &highres, &local});

  const DatSet set(folder.path());
  EXPECT_EQ(set.folder, folder.path());
  EXPECT_TRUE(set.problems.empty());
  ASSERT_TRUE(set.portal && set.cell && set.highres && set.local);
  EXPECT_TRUE(set.portal->contains(0x0E000002));
  EXPECT_TRUE(set.cell->contains(0x01000001));
  EXPECT_TRUE(set.highres->contains(0x06000001));
  EXPECT_TRUE(set.local->contains(0x23000001));
  EXPECT_EQ(set.local->path(), folder / "client_local_English.dat");
}

TEST(DatSetTest, MissingCellLeavesTheOtherThreeOpen) {
  test::TempFolder folder;
  const auto archive = archiveWith(1);
  // One archive object is written three times and only the cell slot is null, so client_cell_1.dat
  // is the only absent file.
  test::writeArchiveSet(folder.path(), {&archive, nullptr, &archive, &archive});

  const DatSet set(folder.path());
  EXPECT_EQ(set.problems, Strings{"client_cell_1.dat: not found"});
  EXPECT_TRUE(set.portal && set.highres && set.local);
  EXPECT_EQ(set.cell, nullptr);
}

TEST(DatSetTest, EmptyOrMissingFolderListsEveryArchiveInOpeningOrder) {
  test::TempFolder folder;
  const Strings expected = {"client_portal.dat: not found", "client_cell_1.dat: not found",
                            "client_highres.dat: not found", "client_local_English.dat: not found"};
  // A folder that exists but is empty and a folder that does not exist both give a plain "not
  // found" for each of the four archives, with no separate error about the folder.
  for (const auto& path : {folder.path(), folder / "absent"}) {
    const DatSet set(path);
    EXPECT_EQ(set.problems, expected) << path;
    EXPECT_FALSE(set.portal || set.cell || set.highres || set.local);
  }
}

TEST(DatSetTest, AFolderThatIsAFileOrALinkLoopIsNoMissingArchive) {
  test::TempFolder folder;
  const auto file = folder.write("archives.txt", "x");
  // Opening through a regular file fails with the system's error text, so each archive is reported
  // as "cannot open <path>: Not a directory" rather than "not found", and all four appear.
  const DatSet inFile(file);
  ASSERT_EQ(inFile.problems.size(), 4u);
  EXPECT_EQ(inFile.problems[0],
            "client_portal.dat: cannot open " + (file / "client_portal.dat").string() + ": Not a directory");

  // The link points at its own name, so opening it fails with a symbolic-link loop; this is
  // reported as "cannot open", not as a missing archive.
  std::filesystem::create_symlink("client_portal.dat", folder / "client_portal.dat");
  const DatSet looped(folder.path());
  ASSERT_FALSE(looped.problems.empty());
  EXPECT_EQ(looped.problems[0], "client_portal.dat: cannot open " + (folder / "client_portal.dat").string() +
                                    ": is a loop of symbolic links");
}

TEST(DatSetTest, BrokenArchivesAreNamedWithTheirError) {
  test::TempFolder folder;
  auto tooSmall = archiveWith(1);
  // A file length of 415 fails the portal with the header-size message before any root is
  // examined.
  tooSmall.faults.fileLength = 415;
  auto badRoot = archiveWith(1);
  // A root offset of 0 makes the local archive fail its B-tree root check.
  badRoot.faults.rootOffset = 0;
  const auto sound = archiveWith(1);
  test::writeArchiveSet(folder.path(), {&tooSmall, &sound, nullptr, &badRoot});
  // A directory takes the highres name, which the null slot above left free, and it is refused as
  // a folder.
  std::filesystem::create_directory(folder / "client_highres.dat");

  const DatSet set(folder.path());
  // Only the three failures are listed, still in opening order; the sound cell archive adds no
  // entry.
  EXPECT_EQ(set.problems, (Strings{"client_portal.dat: file too small for a DAT header",
                                   "client_highres.dat: cannot open " +
                                       (folder / "client_highres.dat").string() + ": is a folder",
                                   "client_local_English.dat: bad B-tree root"}));
  EXPECT_EQ(set.portal, nullptr);
  EXPECT_NE(set.cell, nullptr);
  EXPECT_EQ(set.highres, nullptr);
  EXPECT_EQ(set.local, nullptr);
}

TEST(DatSetTest, EmptyArchiveCannotBeSized) {
  test::TempFolder folder;
  // A zero-length file gives "cannot size" with its path, which differs from the header message a
  // short non-empty file gets.
  folder.write("client_portal.dat", "");
  const DatSet set(folder.path());
  ASSERT_FALSE(set.problems.empty());
  EXPECT_EQ(set.problems[0], "client_portal.dat: cannot size " + (folder / "client_portal.dat").string());
}

TEST(DatSetTest, AFifoInAnArchivesPlaceIsNamedWithoutBlocking) {
  test::TempFolder folder;
  const auto sound = archiveWith(1);
  test::writeArchiveSet(folder.path(), {nullptr, &sound, &sound, &sound});
  const auto fifo = folder / "client_portal.dat";
  test::makeFifo(fifo);
  std::unique_ptr<DatSet> set;
  // Opening a FIFO for reading can wait for a writer; returnsWithoutBlocking checks that
  // constructing the DatSet finishes and that the FIFO is reported as a problem instead.
  EXPECT_TRUE(test::returnsWithoutBlocking(fifo, [&] { set = std::make_unique<DatSet>(folder.path()); }));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->portal, nullptr);
  EXPECT_NE(set->cell, nullptr);
  EXPECT_EQ(set->problems,
            (Strings{"client_portal.dat: cannot open " + fifo.string() + ": is a FIFO (named pipe), not a file"}));
}

// Sets or clears one environment variable for a test's lifetime.
class ScopedEnv {
 public:
  // The previous value is read before setenv or unsetenv so the destructor can put it back; if
  // there was none, saved_ is empty and the variable is unset again on exit.
  ScopedEnv(const char* name, const char* value) : name_(name), saved_(envVar(name)) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is stored, so the name string must outlive this object; the tests pass string
  // literals.
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(DatSetTest, DefaultFolderComesFromTheEnvironment) {
  const ScopedEnv dataHome("XDG_DATA_HOME", "/home/player/.local/share");
  // The expected fallback is the XDG data home joined with a fixed two-level subfolder.
  const std::filesystem::path installed = "/home/player/.local/share/Quorlan/Velmora's Edge";
  {
    const ScopedEnv dat("VE_DAT_DIR", "/games/legacy data");
    EXPECT_EQ(defaultDatFolder(), "/games/legacy data");
  }
  {
    // A non-empty VE_DAT_DIR is used as given, while an empty value and an unset variable both
    // fall back to the folder under XDG_DATA_HOME.
    const ScopedEnv dat("VE_DAT_DIR", "");
    EXPECT_EQ(defaultDatFolder(), installed);
  }
  {
    const ScopedEnv dat("VE_DAT_DIR", nullptr);
    EXPECT_EQ(defaultDatFolder(), installed);
  }
}

}  // namespace
}  // namespace ve

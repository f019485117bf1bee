#include "platform/file_io.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/secure_clear.hpp"
#include "tests/support/big_files.hpp"
#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

using test::TempFolder;

mode_t modeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(FileIoTest, ReadsEveryByteUnchanged) {
  TempFolder folder;
  const std::string bytes("a\0b\r\n\xff", 6);
  const auto path = folder.write("bytes.bin", bytes);
  EXPECT_EQ(readTextFile(path), bytes);
  EXPECT_EQ(readTextFile(folder / "missing.bin"), "");
  EXPECT_EQ(readTextFile(folder.path()), "");  // a folder is not a file
}

TEST(FileIoTest, PrivateWriteIsOwnerOnlyAndReplacesWhole) {
  TempFolder folder;
  const auto path = folder / "keys" / "secret.txt";
  ASSERT_TRUE(writePrivateFileAtomic(path, "first, longer text"));
  ASSERT_TRUE(writePrivateFileAtomic(path, "second"));
  EXPECT_EQ(readTextFile(path), "second");
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(path.parent_path()), 0700u);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST(FileIoTest, FailedPrivateWriteRemovesTheTemporaryFile) {
  TempFolder folder;
  const auto path = folder / "secret.txt";
  folder.write("secret.txt/keep.txt", "kept");  // a folder in the file's place
  EXPECT_FALSE(writePrivateFileAtomic(path, "token"));
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
  EXPECT_EQ(readTextFile(path / "keep.txt"), "kept");
}

TEST(FileIoTest, OnlyRegularFilesAreReadAndNothingBlocks) {
  TempFolder folder;
  const auto fifo = folder / "fifo";
  test::makeFifo(fifo);
  std::string text = "left over";
  std::string reason;
  bool read = true;
  EXPECT_TRUE(test::returnsWithoutBlocking(fifo, [&] { read = readWholeFile(fifo, text, &reason); }));
  EXPECT_FALSE(read);
  EXPECT_EQ(text, "");
  EXPECT_EQ(reason, "is a FIFO (named pipe), not a file");
  EXPECT_TRUE(test::returnsWithoutBlocking(fifo, [&] { text = readTextFile(fifo); }));
  EXPECT_EQ(text, "");

  EXPECT_FALSE(readWholeFile(folder.path(), text, &reason));
  EXPECT_EQ(reason, "is a folder");
  EXPECT_FALSE(readWholeFile(folder / "missing", text, &reason));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_TRUE(readWholeFile(folder.write("a.txt", "abc"), text, &reason));
  EXPECT_EQ(text, "abc");
}

TEST(FileIoTest, WritingToAFifoWithoutReaderFailsAtOnce) {
  TempFolder folder;
  const auto fifo = folder / "fifo";
  test::makeFifo(fifo);
  bool written = true;
  std::string reason;
  EXPECT_TRUE(test::returnsWithoutBlocking(fifo, [&] { written = writeWholeFile(fifo, "x", &reason); }));
  EXPECT_FALSE(written);
  EXPECT_EQ(reason, "No such device or address");

  EXPECT_FALSE(writeWholeFile(folder / "missing" / "x.txt", "written", &reason));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_TRUE(writeWholeFile(folder / "x.txt", "written", &reason)) << reason;
  EXPECT_EQ(readTextFile(folder / "x.txt"), "written");
}

TEST(FileIoTest, AWriteWaitsForAReaderThatTakesNothingOnlyAsLongAsAsked) {
  TempFolder folder;
  const auto fifo = folder / "fifo";
  test::makeFifo(fifo);
  const int reader = test::openStalledReader(fifo);
  ASSERT_GE(reader, 0);
  const std::string bytes(100000, 'x');
  std::string reason;
  bool written = true;
  EXPECT_TRUE(
      test::returnsWithoutBlocking(fifo, [&] { written = writeWholeFile(fifo, bytes, &reason, 0.25); }));
  ::close(reader);
  EXPECT_FALSE(written);
  EXPECT_EQ(reason, "its reader took only 4096 of 100000 bytes within 0.25 s");

  // A regular file is written whole under the same bound.
  EXPECT_TRUE(writeWholeFile(folder / "file.bin", bytes, &reason, 0.25)) << reason;
  EXPECT_EQ(readTextFile(folder / "file.bin", bytes.size()), bytes);
}

TEST(SecureClearTest, ZeroesTheBytesAndEmptiesTheText) {
  std::string secret(64, 'p');  // beyond the small-string buffer
  const char* bytes = secret.data();
  secureClear(secret);
  EXPECT_TRUE(secret.empty());
  ASSERT_EQ(secret.data(), bytes);  // same buffer, so its old bytes can be inspected
  for (size_t i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], '\0') << i;
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

TEST(FileIoTest, AFileAboveItsKindsLimitIsRefusedWithoutBeingRead) {
  TempFolder folder;
  std::string text;
  std::string reason;
  // At the limit it is read; one byte more is refused.
  EXPECT_TRUE(readWholeFile(folder.write("at.txt", std::string(64, '[')), text, &reason, 64)) << reason;
  EXPECT_EQ(text.size(), 64u);
  EXPECT_FALSE(readWholeFile(folder.write("above.txt", std::string(65, '[')), text, &reason, 64));
  EXPECT_EQ(reason, "is larger than 64 bytes, more than a file of this kind ever holds");
  EXPECT_EQ(text, "");

  // 100 MiB, far above a settings file: refused from its size, in bounded memory.
  const auto huge = test::writeSparseFile(folder / "huge.json", size_t{100} << 20);
  EXPECT_FALSE(readWholeFile(huge, text, &reason));
  EXPECT_EQ(reason, "is larger than 1 MiB, more than a file of this kind ever holds");
  EXPECT_EQ(readTextFile(huge), "");
  EXPECT_LT(test::peakGrowthBytes([&] {
              std::string child;
              (void)readWholeFile(huge, child, nullptr);
              (void)readTextFile(huge);
            }),
            size_t{16} << 20);
}

// The measure itself: reading the same file whole in the child shows as growth.
TEST(FileIoTest, PeakGrowthSeesAWholeReadInItsChild) {
  TempFolder folder;
  const auto file = test::writeSparseFile(folder / "huge.json", size_t{64} << 20);
  EXPECT_GT(test::peakGrowthBytes([&] {
              std::string whole;
              EXPECT_TRUE(readWholeFile(file, whole, nullptr, size_t{128} << 20));
              if (whole.size() != (size_t{64} << 20)) throw std::runtime_error("short read");
            }),
            size_t{48} << 20);
}

TEST(FileIoTest, ALoopOfSymbolicLinksIsNamedAndIsNotNothing) {
  TempFolder folder;
  std::filesystem::create_symlink(folder / "b.json", folder / "a.json");
  std::filesystem::create_symlink(folder / "a.json", folder / "b.json");
  std::string text;
  std::string reason;
  EXPECT_FALSE(readWholeFile(folder / "a.json", text, &reason));
  EXPECT_EQ(reason, "is a loop of symbolic links");
  EXPECT_FALSE(nothingAt(folder / "a.json"));
  EXPECT_TRUE(nothingAt(folder / "missing.json"));
  EXPECT_TRUE(nothingAt(folder / "missing" / "below.json"));
}

}  // namespace
}  // namespace ve

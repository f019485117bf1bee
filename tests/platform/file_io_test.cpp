#include "platform/file_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <stdexcept>
#include <thread>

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

// Why a private write failed, step by step, as the settings writer says it: the folder that
// cannot be made, the temporary file that cannot be written, the file that cannot be replaced.
TEST(FileIoTest, AFailedPrivateWriteSaysWhichStepFailedAndWhy) {
  TempFolder folder;
  folder.write("blocker", "a file where a folder belongs");
  folder.write("held.txt.tmp/keep.txt", "kept");  // a folder at the temporary name
  folder.write("dir.txt/keep.txt", "kept");       // a folder in the file's place
  const struct {
    std::filesystem::path path;
    std::string error;
  } cases[] = {
      {folder / "blocker" / "keys" / "secret.txt",
       "cannot make the folder " + (folder / "blocker" / "keys").string() + ": Not a directory"},
      {folder / "held.txt", "cannot write " + (folder / "held.txt.tmp").string() + ": File exists"},
      {folder / "dir.txt", "cannot replace " + (folder / "dir.txt").string() + ": Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error = "stale";
    EXPECT_FALSE(writePrivateFileAtomic(c.path, "token", &error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(readTextFile(folder / "held.txt.tmp" / "keep.txt"), "kept");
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

// A FIFO whose reader takes only what the test reads, the pipe holding one page, and a write into
// it on a thread of its own.
class FifoWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::makeFifo(fifo_);
    reader_ = test::openStalledReader(fifo_);
    ASSERT_GE(reader_, 0);
  }
  void TearDown() override {
    if (writer_.joinable()) writer_.join();
    ::close(reader_);
  }

  // The bytes are the fixture's, so the writer never outlives them.
  void startWrite(std::string bytes, double waitSeconds) {
    bytes_ = std::move(bytes);
    writer_ = std::thread([this, waitSeconds] {
      written_ = writeWholeFile(fifo_, bytes_, &reason_, waitSeconds);
      done_ = true;
    });
  }
  // What one read finds in the pipe, a page at most.
  std::string takePage() {
    char page[4096];
    const ssize_t n = ::read(reader_, page, sizeof page);
    return n > 0 ? std::string(page, static_cast<size_t>(n)) : std::string();
  }
  // Waits for the write to end; what it left in the pipe joins `taken`.
  void finishWrite(std::string& taken) {
    writer_.join();
    for (std::string page; !(page = takePage()).empty();) taken += page;
  }

  TempFolder folder_;
  std::filesystem::path fifo_ = folder_ / "fifo";
  int reader_ = -1;
  std::string bytes_;
  std::thread writer_;
  std::atomic<bool> done_{false};
  bool written_ = true;
  std::string reason_;
};

TEST_F(FifoWriteTest, AReaderThatTakesNothingIsWaitedForOnlyAsLongAsAsked) {
  const std::string bytes(100000, 'x');
  EXPECT_TRUE(test::returnsWhileUnread(reader_, [&] {
    written_ = writeWholeFile(fifo_, bytes, &reason_, 0.25);
  })) << "the write waited for the reader for ever";
  EXPECT_FALSE(written_);
  EXPECT_EQ(reason_, "the pipe took 4096 of 100000 bytes, then nothing more for 0.25 s");

  // A regular file is written whole under the same bound.
  EXPECT_TRUE(writeWholeFile(folder_ / "file.bin", bytes, &reason_, 0.25)) << reason_;
  EXPECT_EQ(readTextFile(folder_ / "file.bin", bytes.size()), bytes);
}

// A reader that takes a page at a time, with pauses far shorter than the wait, gets everything,
// though all the pauses together last longer than the wait.
TEST_F(FifoWriteTest, TheWaitCountsOnlyWhileTheReaderTakesNothing) {
  const std::string bytes(40 * 4096, 'x');
  startWrite(bytes, 3.0);
  std::string taken;
  // The pipe holds one page, so the write lasts at least 39 pauses of 0.2 s, far beyond the wait.
  while (!done_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    taken += takePage();
  }
  finishWrite(taken);
  EXPECT_TRUE(written_) << reason_;
  EXPECT_EQ(taken, bytes);
}

// A reader that stops after taking part is waited for from its last page; the bytes named are those
// the pipe took: what the reader read and what is still in the pipe. The wait is long enough that
// the reader's three pages come within it on a loaded machine.
TEST_F(FifoWriteTest, AReaderThatStopsTakingEndsTheWriteWithWhatThePipeTook) {
  startWrite(std::string(100000, 'x'), 2.0);
  std::string taken;
  for (int pages = 0; pages < 3 && !done_;) {
    pollfd ready{.fd = reader_, .events = POLLIN, .revents = 0};
    ::poll(&ready, 1, 100);
    const std::string page = takePage();
    pages += page.empty() ? 0 : 1;
    taken += page;
  }
  finishWrite(taken);
  EXPECT_FALSE(written_);
  EXPECT_GE(taken.size(), 3u * 4096);
  EXPECT_EQ(reason_,
            "the pipe took " + std::to_string(taken.size()) + " of 100000 bytes, then nothing more for 2 s");
}

// A terminal nobody reads stops taking bytes as a pipe does; what took them is named as it is.
TEST(FileIoTest, ATerminalThatTakesNothingIsNamedAsTheDevice) {
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
    GTEST_SKIP() << "no terminals here";
  const std::string bytes(size_t{1} << 20, 'x');
  std::string reason;
  EXPECT_FALSE(writeWholeFile(::ptsname(terminal), bytes, &reason, 0.25));
  ::close(terminal);
  EXPECT_TRUE(std::regex_match(
      reason, std::regex("the device took [0-9]+ of 1048576 bytes, then nothing more for 0.25 s")))
      << reason;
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

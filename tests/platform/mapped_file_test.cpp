/*
 * Tests that MappedFile exposes a file's whole contents through bytes(), data() and size(), and
 * that moving it hands the mapping to the new object. It also checks that close can be repeated.
 * Each failure throws std::runtime_error with a message naming the stage that failed (open, size
 * or map) and the path. TempFolder supplies the files and thrownMessage captures the message.
 */
#include "platform/mapped_file.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::thrownMessage;

class MappedFileTest : public ::testing::Test {
 protected:
  test::TempFolder folder_;
};

TEST_F(MappedFileTest, MapsTheWholeFile) {
  // write returns the path of the file it created, here holding 13 bytes.
  const MappedFile file(folder_.write("a.bin", "archive bytes"));
  ASSERT_TRUE(file.isOpen());
  EXPECT_EQ(file.size(), 13u);
  EXPECT_EQ(std::string(file.bytes().begin(), file.bytes().end()), "archive bytes");
}

TEST_F(MappedFileTest, CloseIsIdempotentAndMovesTransferTheMapping) {
  MappedFile file(folder_.write("a.bin", "xyz"));
  MappedFile moved(std::move(file));
  // The moved-from object no longer owns the mapping.
  EXPECT_FALSE(file.isOpen());
  ASSERT_TRUE(moved.isOpen());
  EXPECT_EQ(moved.data()[2], 'z');
  moved.close();
  moved.close();
  EXPECT_FALSE(moved.isOpen());
  // After close, size is 0 and data is null.
  EXPECT_EQ(moved.size(), 0u);
  EXPECT_EQ(moved.data(), nullptr);
}

TEST_F(MappedFileTest, FailuresNameThePath) {
  const auto missing = folder_ / "missing.bin";
  // An empty file opens but is reported as a size failure.
  const auto empty = folder_.write("empty.bin", "");
  // Opening a directory fails at the open stage.
  const auto folder = folder_ / "sub";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(thrownMessage<std::runtime_error>([&] { MappedFile f(missing); }),
            "cannot open " + missing.string());
  EXPECT_EQ(thrownMessage<std::runtime_error>([&] { MappedFile f(empty); }), "cannot size " + empty.string());
  EXPECT_EQ(thrownMessage<std::runtime_error>([&] { MappedFile f(folder); }),
            "cannot open " + folder.string());
}

TEST_F(MappedFileTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  const auto fifo = folder_ / "archive.dat";
  test::makeFifo(fifo);
  std::string message;
  // A plain read open of a FIFO waits for a writer, so the helper checks that the constructor
  // returns on its own.
  EXPECT_TRUE(test::returnsWithoutBlocking(
      fifo, [&] { message = thrownMessage<std::runtime_error>([&] { MappedFile f(fifo); }); }));
  EXPECT_EQ(message, "cannot open " + fifo.string());
}

TEST_F(MappedFileTest, FileThatCannotBeMapped) {
  // Kernel attribute files open and report a size, but refuse memory mapping.
  const std::filesystem::path attribute = "/sys/kernel/uevent_seqnum";
  // The test is skipped where sysfs is absent.
  if (!std::filesystem::is_regular_file(attribute)) GTEST_SKIP() << "no sysfs here";
  EXPECT_EQ(thrownMessage<std::runtime_error>([&] { MappedFile f(attribute); }),
            "cannot map " + attribute.string());
}

}  // namespace
}  // namespace ve

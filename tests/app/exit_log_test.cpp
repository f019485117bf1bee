/*
 * Checks `writeExitLog`: one line with the reason, run flag, state and time, then one image id per
 * line. It also checks that a failed write returns false and names the path and cause, and that a
 * FIFO with no reader, or with one that takes nothing, never holds up the shutdown.
 */
#include "app/exit_log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

TEST(ExitLog, WritesOneLineAndTheImageIds) {
  test::TempFolder dir;
  const auto path = dir.path() / "exit.log";
  writeExitLog(path, {}, nullptr);
  // Defaults: reason "loop", state −1, time 0.0.
  EXPECT_EQ(test::readFile(path), "loop inRun 0 state -1 time 0.0\n");

  const std::vector<uint32_t> ids{0x06000001, 0x0600229F};
  writeExitLog(path, {.reason = "escape", .inRun = true, .runState = 3, .runSeconds = 62.45f}, &ids);
  // Time shows one decimal (62.45 gives 62.5). Ids are eight uppercase hex digits.
  EXPECT_EQ(test::readFile(path), "escape inRun 1 state 3 time 62.5\n06000001\n0600229F\n");
}

TEST(ExitLog, UnwritablePathIsSkippedAndNamed) {
  test::TempFolder dir;
  std::string error;
  const auto missing = dir.path() / "missing" / "exit.log";
  EXPECT_FALSE(writeExitLog(missing, {}, nullptr, &error));
  // A missing parent folder is not created.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
  EXPECT_EQ(error, "exit log " + missing.string() + " not written: No such file or directory");
  // An earlier failure does not stop a later write to a good path.
  EXPECT_TRUE(writeExitLog(dir.path() / "exit.log", {}, nullptr, &error));

  // Nobody reads the FIFO: the log is skipped at once instead of waiting for a reader.
  const auto fifo = dir.path() / "fifo.log";
  test::makeFifo(fifo);
  bool written = true;
  // With no reader, a write-only non-blocking open of a FIFO fails at once with ENXIO, the "No
  // such device or address" below.
  EXPECT_TRUE(test::returnsWithoutBlocking(fifo, [&] { written = writeExitLog(fifo, {}, nullptr, &error); }));
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "exit log " + fifo.string() + " not written: No such device or address");
}

TEST(ExitLog, AReaderThatTakesNothingIsWaitedForTenSecondsAtMost) {
  test::TempFolder dir;
  const auto fifo = dir.path() / "fifo.log";
  test::makeFifo(fifo);
  // The reader leaves the pipe full and reads nothing, so no byte of the 31-byte line can be
  // written.
  const int reader = test::openFullStalledReader(fifo);
  ASSERT_GE(reader, 0);
  std::string error;
  bool written = true;
  EXPECT_TRUE(test::returnsWhileUnread(reader, [&] { written = writeExitLog(fifo, {}, nullptr, &error); }))
      << "the shutdown waited for the reader for ever";
  ::close(reader);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "exit log " + fifo.string() +
                       " not written: the pipe took 0 of 31 bytes, then nothing more for 10 s");
}

}  // namespace
}  // namespace ve

/*
 * screenshotAction is called with the mode, the elapsed time, a flag, the path that was written
 * and an error text, and answers what to do. It requests the shot once the time passes the delay,
 * then waits. It finishes when the written path is the mode's, or fails with a message on an error
 * text or 10 s after the request. It marks the mode as requested.
 */
#include "app/screenshot_mode.hpp"

#include <gtest/gtest.h>

#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

TEST(ScreenshotMode, RequestsOnceAfterTheDelayAndFinishesWhenWritten) {
  ScreenshotMode mode{.path = "shot.png", .delay = 1.0f};
  std::string message;
  EXPECT_EQ(screenshotAction(mode, 1.0, false, "", "", message), ShotAction::None);
  // The delay must be passed, not just met: 1.0 s waits and 1.01 s requests.
  EXPECT_EQ(screenshotAction(mode, 1.01, false, "", "", message), ShotAction::Request);
  EXPECT_EQ(screenshotAction(mode, 1.03, true, "", "", message), ShotAction::None);
  EXPECT_EQ(screenshotAction(mode, 1.05, false, "shot.png", "", message), ShotAction::Finished);
  EXPECT_TRUE(message.empty());
}

TEST(ScreenshotMode, FailsWhenRefusedOrNotDeliveredInTenSeconds) {
  std::string message;
  ScreenshotMode refused{.path = "/nowhere/shot.png", .delay = 0.0f};
  ASSERT_EQ(screenshotAction(refused, 0.1, false, "", "", message), ShotAction::Request);
  EXPECT_EQ(screenshotAction(refused, 0.2, false, "", "No such file or directory", message),
            ShotAction::Failed);
  EXPECT_EQ(message, "screenshot /nowhere/shot.png not written: No such file or directory");

  ScreenshotMode lost{.path = "shot.png", .delay = 2.0f};
  ASSERT_EQ(screenshotAction(lost, 2.5, false, "", "", message), ShotAction::Request);
  EXPECT_EQ(screenshotAction(lost, 12.5, true, "", "", message), ShotAction::None);
  // The request went out at 2.5 s, so 12.5 s is still within the 10 s and 12.51 s is past it.
  EXPECT_EQ(screenshotAction(lost, 12.51, true, "", "", message), ShotAction::Failed);
  EXPECT_EQ(message, "screenshot shot.png not written: not delivered within 10 s");
}

TEST(ScreenshotMode, AFifoWithoutAReaderGetsAHint) {
  test::TempFolder folder;
  const std::string fifo = (folder / "shot.png").string();
  test::makeFifo(fifo);
  ScreenshotMode mode{.path = fifo, .delay = 0.0f};
  std::string message;
  ASSERT_EQ(screenshotAction(mode, 0.1, false, "", "", message), ShotAction::Request);
  // This error on a path that is a FIFO gets a hint naming the missing reader.
  EXPECT_EQ(screenshotAction(mode, 0.2, false, "", "No such device or address", message), ShotAction::Failed);
  EXPECT_EQ(message, "screenshot " + fifo + " not written: No such device or address (" + fifo +
                         " is a FIFO with no reader: start the reader first, for example cat " + fifo +
                         " > shot.png, or give a file name)");
}

TEST(ScreenshotMode, WithoutAPathNothingHappens) {
  ScreenshotMode mode;
  std::string message;
  EXPECT_EQ(screenshotAction(mode, 100.0, false, "", "", message), ShotAction::None);
  // An empty path never requests, so the mode stays unrequested.
  EXPECT_FALSE(mode.requested);
}

}  // namespace
}  // namespace ve

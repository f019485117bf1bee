#include "app/screenshot_mode.hpp"

#include <gtest/gtest.h>

#include "app/render_timings.hpp"

namespace ve {
namespace {

TEST(ScreenshotMode, RequestsOnceAfterTheDelayAndFinishesWhenWritten) {
  ScreenshotMode mode{.path = "shot.png", .delay = 1.0f};
  std::string message;
  EXPECT_EQ(screenshotAction(mode, 1.0, false, "", "", message), ShotAction::None);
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
  EXPECT_EQ(screenshotAction(lost, 12.51, true, "", "", message), ShotAction::Failed);
  EXPECT_EQ(message, "screenshot shot.png not written: not delivered within 10 s");
}

TEST(ScreenshotMode, WithoutAPathNothingHappens) {
  ScreenshotMode mode;
  std::string message;
  EXPECT_EQ(screenshotAction(mode, 100.0, false, "", "", message), ShotAction::None);
  EXPECT_FALSE(mode.requested);
}

TEST(RenderTimings, KeepTheLastFigureWhileATimerHasNone) {
  RenderTimings timings{.gpuMs = 3.0, .submitMs = 1.0, .draws = 0};
  gfx::Stats stats;
  stats.gpuTimerFreq = 0;
  stats.cpuTimeBegin = 1'000'000;
  stats.cpuTimeEnd = 3'500'000;
  stats.numDraw = 12;
  readRenderTimings(stats, timings);
  EXPECT_DOUBLE_EQ(timings.gpuMs, 3.0);
  EXPECT_DOUBLE_EQ(timings.submitMs, 2.5);
  EXPECT_EQ(timings.draws, 12u);
  stats.gpuTimerFreq = 1'000'000'000;
  stats.gpuTimeBegin = 10'000'000;
  stats.gpuTimeEnd = 14'000'000;
  readRenderTimings(stats, timings);
  EXPECT_DOUBLE_EQ(timings.gpuMs, 4.0);
}

}  // namespace
}  // namespace ve

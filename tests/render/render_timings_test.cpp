/*
 * Checks that readRenderTimings takes the submit time and draw count from the stats on every call,
 * but takes the GPU time only when a GPU timer frequency is given, and keeps the last figure
 * otherwise.
 */
#include "render/render_timings.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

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

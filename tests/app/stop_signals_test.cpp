#include "app/stop_signals.hpp"

#include <gtest/gtest.h>

#include <csignal>

namespace ve {
namespace {

TEST(StopSignals, ACaughtSignalIsTakenOnceWithItsReason) {
  catchStopSignals();
  EXPECT_EQ(takeStopSignal(), 0);
  ASSERT_EQ(std::raise(SIGTERM), 0);  // caught: the test goes on
  EXPECT_EQ(takeStopSignal(), SIGTERM);
  EXPECT_EQ(takeStopSignal(), 0);
  EXPECT_STREQ(stopSignalReason(SIGTERM), "sigterm");
  EXPECT_STREQ(stopSignalReason(SIGINT), "sigint");
  EXPECT_STREQ(stopSignalReason(SIGHUP), "signal");
  // Only the first signal is held back; the test process keeps its usual handling afterwards.
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace ve

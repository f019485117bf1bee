#include "app/stop_signals.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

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

TEST(StopSignals, ASignalTheRunningLoopDoesNotTakeEndsTheProgramAfterTheGrace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The loop polls once, then stays in one endless "frame" and never polls again.
  EXPECT_EXIT(
      {
        catchStopSignals();
        takeStopSignal();
        std::raise(SIGTERM);
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "stop signal not taken within the grace");
}

TEST(StopSignals, StartUpIsNotCutShortBeforeTheLoopPolls) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Caught before the loop's first poll (start-up), the signal waits for it however long that takes:
  // the child outlives twice the grace, then takes it and ends as the game's loop would.
  EXPECT_EXIT(
      {
        catchStopSignals();
        std::raise(SIGTERM);
        std::this_thread::sleep_for(2 * kStopGrace);
        std::exit(takeStopSignal() == SIGTERM ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(StopSignals, ASignalDuringTheShutdownAfterTheLoopDoesNotCutItShort) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The loop ran and has ended; the orderly shutdown (the service's last requests, the exit log)
  // may take longer than the grace, and a signal caught meanwhile waits for it to finish.
  EXPECT_EXIT(
      {
        catchStopSignals();
        takeStopSignal();
        const int pending = endStopSignalWatch();
        std::raise(SIGTERM);
        std::this_thread::sleep_for(2 * kStopGrace);
        std::exit(pending == 0 ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(StopSignals, TheEndOfTheWatchTakesASignalTheLoopDidNotTake) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        catchStopSignals();
        takeStopSignal();
        std::raise(SIGINT);
        const int pending = endStopSignalWatch();
        std::this_thread::sleep_for(2 * kStopGrace);
        std::exit(pending == SIGINT && takeStopSignal() == 0 ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace ve

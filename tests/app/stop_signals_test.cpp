#include "app/stop_signals.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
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
  // The test process keeps its usual handling afterwards.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

TEST(StopSignals, RepeatedSignalsAreOneStopWhateverPartOfTheProgramTheyReach) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Service managers and `timeout` send TERM twice: in start-up, in the loop and in the shutdown a
  // second signal, of either kind, is part of the stop the first one began.
  EXPECT_EXIT(
      {
        catchStopSignals();
        std::raise(SIGTERM);
        std::raise(SIGTERM);  // in start-up
        const int first = takeStopSignal();
        std::raise(SIGINT);  // the loop has taken the stop and is ending
        std::raise(SIGTERM);
        const int later = takeStopSignal();
        const int left = endStopSignalWatch();
        std::raise(SIGTERM);  // in the shutdown
        std::raise(SIGINT);
        std::exit(first == SIGTERM && later == 0 && left == 0 ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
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
      ::testing::ExitedWithCode(128 + SIGTERM),
      "stop signal not taken within the grace: a frame took too long; the game ends now\n");
}

// Work a stop must let finish: the first look at it (the watchdog's, once the grace has passed)
// starts it; it says so on stderr when done.
std::atomic<bool> workPending{true};

bool pendingWorkStartedOnFirstLook() {
  static std::once_flag started;
  std::call_once(started, [] {
    std::thread([] {
      std::fputs("the held work is done\n", stderr);
      workPending = false;
    }).detach();
  });
  return workPending.load();
}

TEST(StopSignals, AStopOutOfGraceWaitsForTheWorkThatHoldsIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        catchStopSignals();
        holdStopsWhile(pendingWorkStartedOnFirstLook, std::chrono::minutes(5));
        takeStopSignal();
        std::raise(SIGTERM);
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(128 + SIGTERM),
      "the held work is done\nstop signal not taken within the grace: a frame took too long; the game ends "
      "now\n");
}

TEST(StopSignals, WorkThatHoldsAStopIsWaitedForNoLongerThanItsLimit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        catchStopSignals();
        holdStopsWhile([] { return true; }, std::chrono::milliseconds(100));
        takeStopSignal();
        std::raise(SIGINT);
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(128 + SIGINT),
      "the game ends now, before its last requests to the game service were done\n");
}

// The loop takes the stop just as the grace runs out: the watchdog's last look at the held work is
// that moment.
std::atomic<bool> takenAtTheLastMoment{false};

bool takeTheStopOnLook() {
  if (takeStopSignal() != 0) takenAtTheLastMoment = true;
  return false;
}

TEST(StopSignals, AStopTheLoopTakesAsTheGraceRunsOutIsTheLoops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Once the loop has it, the orderly shutdown goes on; the watchdog never ends the program under it.
  EXPECT_EXIT(
      {
        catchStopSignals();
        holdStopsWhile(takeTheStopOnLook, std::chrono::minutes(5));
        takeStopSignal();
        std::raise(SIGTERM);
        while (!takenAtTheLastMoment.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A watchdog that went on would end the program at once; a loaded machine may only hide that.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "");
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

// The write end of a pipe shared with the child of the death test below, whose descriptors it
// inherits: a process holding it keeps the pipe from reading as ended.
int sharedPipeWriteEnd() {
  if (const char* fd = std::getenv("VE_TEST_WAIT_PIPE")) return std::atoi(fd);
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  ::setenv("VE_TEST_WAIT_PIPE", std::to_string(ends[1]).c_str(), 1);
  ::setenv("VE_TEST_WAIT_PIPE_READ", std::to_string(ends[0]).c_str(), 1);
  return ends[1];
}

TEST(StopSignals, AStopDuringAWaitForThePlayerEndsTheProgramAndWhatItForkedMeanwhile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int writeEnd = sharedPipeWriteEnd();
  ASSERT_GE(writeEnd, 0);
  // The wait (an error box) forks a process of its own, as SDL does for its box; a stop ends the
  // program with the wait's code, and that process with it.
  EXPECT_EXIT(
      {
        catchStopSignals();
        const PlayerWait wait(5);
        if (wait.stopCaught()) std::exit(1);
        if (::fork() == 0) {
          // Only the shared pipe is held, so a process left behind fails the check below rather
          // than keeping the death test itself waiting.
          for (int fd = 3; fd < 1024; ++fd)
            if (fd != writeEnd) ::close(fd);
          for (;;) ::pause();
        }
        ::close(writeEnd);
        std::raise(SIGTERM);
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(5), "");
  ::close(writeEnd);
  const int readEnd = std::atoi(std::getenv("VE_TEST_WAIT_PIPE_READ"));
  // The forked process held the last write end: the pipe ends once it is gone. A generous bound,
  // since a process that outlived the program never goes.
  pollfd ended{.fd = readEnd, .events = POLLIN, .revents = 0};
  ASSERT_EQ(::poll(&ended, 1, 60000), 1) << "the process forked during the wait outlived the program";
  char byte = 0;
  EXPECT_EQ(::read(readEnd, &byte, 1), 0);
  ::close(readEnd);
  ::unsetenv("VE_TEST_WAIT_PIPE");
  ::unsetenv("VE_TEST_WAIT_PIPE_READ");
}

TEST(StopSignals, AStopCaughtBeforeAWaitForThePlayerSkipsTheWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        catchStopSignals();
        std::raise(SIGTERM);
        const PlayerWait wait(5);
        std::exit(wait.stopCaught() ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace ve

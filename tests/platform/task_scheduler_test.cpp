#include "platform/task_scheduler.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace ve {
namespace {

struct Coverage {
  std::vector<std::atomic<int>> hits;
  std::mutex mutex;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  std::set<uint32_t> threads;
  explicit Coverage(size_t n) : hits(n) {}
};

void runCovered(TaskScheduler& scheduler, Coverage& c, uint32_t n, uint32_t minRange) {
  scheduler.parallelFor(n, minRange, [&](uint32_t begin, uint32_t end, uint32_t thread) {
    for (uint32_t i = begin; i < end; ++i) c.hits[i].fetch_add(1);
    std::lock_guard lock(c.mutex);
    c.ranges.emplace_back(begin, end);
    c.threads.insert(thread);
  });
}

TEST(TaskSchedulerTest, EveryIndexRunsOnceInRangesOfAtLeastTheMinimum) {
  TaskScheduler scheduler(4);
  EXPECT_EQ(scheduler.numTaskThreads(), 4u);
  for (uint32_t n : {1u, 31u, 32u, 33u, 1000u, 10007u}) {
    Coverage c(n);
    runCovered(scheduler, c, n, 32);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(c.hits[i].load(), 1) << "n " << n << " index " << i;
    for (const auto& [begin, end] : c.ranges) {
      EXPECT_LT(begin, end);
      // Only the range that ends the set may be shorter than the minimum.
      if (end != n) {
        EXPECT_GE(end - begin, 32u);
      }
    }
    for (uint32_t thread : c.threads) EXPECT_LT(thread, 4u);
  }
}

TEST(TaskSchedulerTest, DefaultUsesHardwareThreadsAndCallerTakesPart) {
  TaskScheduler scheduler;
  EXPECT_EQ(scheduler.numTaskThreads(), std::max(1u, std::thread::hardware_concurrency()));
  // A set smaller than one range runs entirely on the caller.
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id ranOn;
  scheduler.parallelFor(10, 32, [&](uint32_t, uint32_t, uint32_t thread) {
    ranOn = std::this_thread::get_id();
    EXPECT_EQ(thread, 0u);
  });
  EXPECT_EQ(ranOn, caller);
  int calls = 0;
  scheduler.parallelFor(0, 32, [&](uint32_t, uint32_t, uint32_t) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(TaskSchedulerTest, ManySetsInARowAndShutdown) {
  TaskScheduler scheduler(3);
  std::atomic<uint64_t> sum{0};
  for (int round = 0; round < 500; ++round) {
    scheduler.parallelFor(200, 8, [&](uint32_t begin, uint32_t end, uint32_t) {
      uint64_t local = 0;
      for (uint32_t i = begin; i < end; ++i) local += i;
      sum.fetch_add(local);
    });
  }
  EXPECT_EQ(sum.load(), 500u * (199u * 200u / 2u));
  scheduler.waitForAll();
  scheduler.shutdown();
  EXPECT_EQ(scheduler.numTaskThreads(), 1u);
  // After shutdown sets still run, on the caller alone.
  Coverage c(100);
  runCovered(scheduler, c, 100, 16);
  for (auto& hit : c.hits) EXPECT_EQ(hit.load(), 1);
  EXPECT_EQ(c.threads, std::set<uint32_t>{0});
  scheduler.shutdown();  // a second shutdown is harmless
}

TEST(TaskSchedulerTest, RangesShrinkTowardTheMinimumAsTheSetRunsOut) {
  // Long pieces while much is left, never below the minimum, and a last piece that takes the rest.
  EXPECT_EQ(TaskScheduler::claimLength(10000, 32, 8), 625u);
  EXPECT_EQ(TaskScheduler::claimLength(1000, 32, 8), 62u);
  EXPECT_EQ(TaskScheduler::claimLength(100, 32, 8), 32u);
  EXPECT_EQ(TaskScheduler::claimLength(5, 32, 8), 32u);
  EXPECT_EQ(TaskScheduler::claimLength(5, 0, 8), 1u);
  EXPECT_EQ(TaskScheduler::claimLength(10000, 32, 1), 5000u);
  // With eight threads the 1400-row set splits into enough pieces for all of them.
  uint32_t pieces = 0;
  for (uint32_t left = 1400; left > 0; ++pieces)
    left -= std::min(left, TaskScheduler::claimLength(left, 32, 8));
  EXPECT_GE(pieces, 16u);
}

TEST(TaskSchedulerTest, EveryThreadCountCoversEverySetOnceAwakeOrAsleep) {
  for (uint32_t threads = 1; threads <= 8; ++threads) {
    TaskScheduler scheduler(threads);
    for (int round = 0; round < 300; ++round) {
      const uint32_t n = 1 + static_cast<uint32_t>(round * 37 % 3001);
      Coverage c(n);
      runCovered(scheduler, c, n, round % 3 == 0 ? 1 : 32);
      for (uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(c.hits[i].load(), 1) << threads << " threads, n " << n << " index " << i;
      for (uint32_t thread : c.threads) ASSERT_LT(thread, threads);
      // Now and then the workers run out of spinning and sleep before the next set.
      if (round % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }
}

TEST(TaskSchedulerTest, SleepingWorkersWakeForANewSet) {
  TaskScheduler scheduler(4);
  for (int round = 0; round < 3; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Each range waits until another thread has also entered, so the set ends only if a
    // sleeping worker woke up for it.
    std::atomic<int> entered{0};
    std::set<uint32_t> threads;
    std::mutex mutex;
    scheduler.parallelFor(2, 1, [&](uint32_t, uint32_t, uint32_t thread) {
      entered.fetch_add(1);
      while (entered.load() < 2) std::this_thread::yield();
      std::lock_guard lock(mutex);
      threads.insert(thread);
    });
    EXPECT_EQ(threads.size(), 2u) << round;
  }
}

}  // namespace
}  // namespace ve

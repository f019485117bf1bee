#include "platform/task_scheduler.hpp"

#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
}  // namespace ve

#include "platform/task_scheduler.hpp"

#include <algorithm>

#include "platform/clock.hpp"

namespace ve {
namespace {

// An idle worker spins this long before it sleeps: longer than the gaps between the sets of
// one tick (the hash build, the run rules), so they find it awake, and a small part of a
// 16.7 ms frame. Counted in time, as one pause lasts from a few to over 100 cycles by CPU.
constexpr uint64_t kSpinNanoseconds = 1'000'000;
constexpr uint32_t kPausesPerClockRead = 64;

inline void cpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

constexpr uint64_t kTagMask = ~uint64_t{0xFFFFFFFF};

}  // namespace

TaskScheduler::TaskScheduler(uint32_t taskThreads) {
  if (taskThreads == 0) taskThreads = std::max(1u, std::thread::hardware_concurrency());
  taskThreads_ = taskThreads;
  workers_.reserve(taskThreads - 1);
  for (uint32_t t = 1; t < taskThreads; ++t) workers_.emplace_back([this, t] { workerLoop(t); });
}

TaskScheduler::~TaskScheduler() { shutdown(); }

uint32_t TaskScheduler::claimLength(uint32_t remaining, uint32_t minRange, uint32_t taskThreads) {
  // Half of an even share of what is left: the first ranges are long (few claims), the
  // last ones short, so a thread that starts late still finds pieces to take.
  const uint32_t share = remaining / (2 * std::max(1u, taskThreads));
  return std::max({share, minRange, 1u});
}

void TaskScheduler::runSet(uint32_t setSize, uint32_t minRange, void* context, RangeCall call) {
  if (setSize == 0) return;
  std::lock_guard submit(submitMutex_);
  if (workers_.empty() || setSize <= std::max(minRange, 1u)) {
    call(context, 0, setSize, 0);
    return;
  }
  // Seqlock-style publication: even while the fields change, odd once they are complete.
  const uint32_t writing = (generation_.load(std::memory_order_relaxed) | 1u) + 1u;
  const uint32_t open = writing + 1;
  generation_.store(writing, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  job_.context.store(context, std::memory_order_relaxed);
  job_.call.store(call, std::memory_order_relaxed);
  job_.setSize.store(setSize, std::memory_order_relaxed);
  job_.minRange.store(minRange, std::memory_order_relaxed);
  done_.store(0, std::memory_order_relaxed);
  cursor_.store(uint64_t{open} << 32, std::memory_order_relaxed);
  generation_.store(open, std::memory_order_seq_cst);
  // Spinning workers see the new generation by themselves; only sleepers need the system call.
  if (sleepers_.load(std::memory_order_seq_cst) != 0) generation_.notify_all();

  runRanges(open, context, call, setSize, minRange, 0);
  // Only ranges already claimed are outstanding; their threads are running them.
  for (uint32_t spins = 0; done_.load(std::memory_order_acquire) != setSize; ++spins) {
    if (spins < 4096) {
      cpuPause();
    } else {
      std::this_thread::yield();
    }
  }
}

void TaskScheduler::runRanges(uint32_t generation, void* context, RangeCall call, uint32_t setSize,
                              uint32_t minRange, uint32_t threadIndex) {
  const uint64_t tag = uint64_t{generation} << 32;
  uint64_t cur = cursor_.load(std::memory_order_acquire);
  for (;;) {
    if ((cur & kTagMask) != tag) return;  // a later set
    const uint32_t begin = static_cast<uint32_t>(cur);
    if (begin >= setSize) return;
    const uint32_t length = claimLength(setSize - begin, minRange, taskThreads_);
    const uint32_t end = setSize - begin <= length ? setSize : begin + length;
    if (!cursor_.compare_exchange_weak(cur, tag | end, std::memory_order_acq_rel)) continue;
    call(context, begin, end, threadIndex);
    done_.fetch_add(end - begin, std::memory_order_release);
    cur = cursor_.load(std::memory_order_acquire);
  }
}

void TaskScheduler::workerLoop(uint32_t threadIndex) {
  uint32_t seen = generation_.load(std::memory_order_acquire);
  for (;;) {
    // Spin, then sleep, until a generation other than the last one handled is published.
    uint32_t g = generation_.load(std::memory_order_acquire);
    if (g == seen) {
      const uint64_t spinEnd = nowNanoseconds() + kSpinNanoseconds;
      do {
        for (uint32_t k = 0; k < kPausesPerClockRead && g == seen; ++k) {
          cpuPause();
          g = generation_.load(std::memory_order_acquire);
        }
      } while (g == seen && nowNanoseconds() < spinEnd);
    }
    while (g == seen && !stopping_.load(std::memory_order_acquire)) {
      sleepers_.fetch_add(1, std::memory_order_seq_cst);
      generation_.wait(seen, std::memory_order_seq_cst);
      sleepers_.fetch_sub(1, std::memory_order_relaxed);
      g = generation_.load(std::memory_order_acquire);
    }
    if (stopping_.load(std::memory_order_acquire)) return;
    if ((g & 1u) == 0) {  // the caller is still writing the set
      cpuPause();
      continue;
    }
    void* context = job_.context.load(std::memory_order_relaxed);
    const RangeCall call = job_.call.load(std::memory_order_relaxed);
    const uint32_t setSize = job_.setSize.load(std::memory_order_relaxed);
    const uint32_t minRange = job_.minRange.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    seen = g;
    if (generation_.load(std::memory_order_relaxed) != g) continue;  // torn: a newer set is on its way
    runRanges(g, context, call, setSize, minRange, threadIndex);
  }
}

void TaskScheduler::waitForAll() {
  // Sets are run to the end inside parallelFor; holding the submit lock waits out one in flight.
  std::lock_guard submit(submitMutex_);
}

void TaskScheduler::shutdown() {
  std::lock_guard submit(submitMutex_);
  if (workers_.empty()) return;
  stopping_.store(true, std::memory_order_seq_cst);
  generation_.fetch_add(2, std::memory_order_seq_cst);
  generation_.notify_all();
  for (auto& worker : workers_) worker.join();
  workers_.clear();
  taskThreads_ = 1;
}

}  // namespace ve

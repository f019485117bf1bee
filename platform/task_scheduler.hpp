#pragma once
// TaskScheduler: a fixed pool of worker threads that runs one set of index ranges at a
// time; the thread that submits the set runs ranges too and returns when all are done.
// The horde update splits its rows over it every step, so a set lasts well under a
// millisecond: idle workers spin for a while before they sleep, and a set submitted while
// they spin costs the caller no system call.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace ve {

class TaskScheduler {
 public:
  // taskThreads counts the calling thread: taskThreads - 1 workers are started.
  // 0 means the machine's hardware threads.
  explicit TaskScheduler(uint32_t taskThreads = 0);
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // The calling thread plus the workers.
  uint32_t numTaskThreads() const { return taskThreads_; }

  // Calls fn(begin, end, threadIndex) over disjoint ranges covering [0, setSize), each at
  // least minRange long (the last may be shorter), and returns when all have run. Thread
  // index 0 is the caller. fn must not throw. Only one set runs at a time.
  template <class F>
  void parallelFor(uint32_t setSize, uint32_t minRange, F&& fn) {
    runSet(setSize, minRange, const_cast<void*>(static_cast<const void*>(&fn)), [](void* context, uint32_t begin, uint32_t end, uint32_t thread) {
      (*static_cast<std::remove_reference_t<F>*>(context))(begin, end, thread);
    });
  }

  // Returns once no set is running.
  void waitForAll();

  // Waits for all work and joins the workers; later sets run on the caller alone.
  void shutdown();

  // The length of the range a thread claims when `remaining` indices of a set are still
  // unclaimed: long first, shrinking toward minRange so the last pieces are small enough
  // to even out threads that started late.
  static uint32_t claimLength(uint32_t remaining, uint32_t minRange, uint32_t taskThreads);

 private:
  using RangeCall = void (*)(void*, uint32_t, uint32_t, uint32_t);

  // The open set. Its fields are atomics read without a lock: a worker that reads them
  // while the next set is being written sees generation_ change and drops what it read.
  struct Job {
    std::atomic<void*> context{nullptr};
    std::atomic<RangeCall> call{nullptr};
    std::atomic<uint32_t> setSize{0};
    std::atomic<uint32_t> minRange{1};
  };

  void runSet(uint32_t setSize, uint32_t minRange, void* context, RangeCall call);
  void runRanges(uint32_t generation, void* context, RangeCall call, uint32_t setSize, uint32_t minRange,
                 uint32_t threadIndex);
  void workerLoop(uint32_t threadIndex);

  uint32_t taskThreads_ = 1;
  std::vector<std::thread> workers_;
  std::mutex submitMutex_;  // one set at a time

  // Odd while a set is open, even while the caller writes job_; workers spin and sleep on it.
  alignas(64) std::atomic<uint32_t> generation_{0};
  std::atomic<bool> stopping_{false};
  Job job_;
  alignas(64) std::atomic<uint32_t> sleepers_{0};  // workers blocked (or about to block) on generation_
  // Generation in the high half, next unclaimed index in the low half: a worker that read a
  // set late cannot claim a range of a later one.
  alignas(64) std::atomic<uint64_t> cursor_{0};
  alignas(64) std::atomic<uint32_t> done_{0};  // indices finished in the open set
};

}  // namespace ve

#pragma once
// TaskScheduler: a fixed pool of worker threads that runs one set of index ranges at a
// time; the thread that submits the set runs ranges too and returns when all are done.
// The horde update splits its rows over it every step.
#include <atomic>
#include <condition_variable>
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

 private:
  using RangeCall = void (*)(void*, uint32_t, uint32_t, uint32_t);

  struct Job {
    void* context = nullptr;
    RangeCall call = nullptr;
    uint32_t setSize = 0;
    uint32_t chunk = 1;
    uint32_t generation = 0;
  };

  void runSet(uint32_t setSize, uint32_t minRange, void* context, RangeCall call);
  void runRanges(const Job& job, uint32_t threadIndex);
  void workerLoop(uint32_t threadIndex);

  uint32_t taskThreads_ = 1;
  std::vector<std::thread> workers_;

  std::mutex submitMutex_;  // one set at a time
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool open_ = false;  // workers may still join the current set
  Job job_;            // the current set, written under mutex_ before it opens

  // Generation in the high half, next unclaimed index in the low half: a worker that wakes
  // late cannot claim a range of a later set.
  alignas(64) std::atomic<uint64_t> cursor_{0};
  alignas(64) std::atomic<uint32_t> done_{0};  // indices finished in the current set
};

}  // namespace ve

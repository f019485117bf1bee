#include "platform/task_scheduler.hpp"

#include <algorithm>

namespace ve {

TaskScheduler::TaskScheduler(uint32_t taskThreads) {
  if (taskThreads == 0) taskThreads = std::max(1u, std::thread::hardware_concurrency());
  taskThreads_ = taskThreads;
  workers_.reserve(taskThreads - 1);
  for (uint32_t t = 1; t < taskThreads; ++t) workers_.emplace_back([this, t] { workerLoop(t); });
}

TaskScheduler::~TaskScheduler() { shutdown(); }

void TaskScheduler::runSet(uint32_t setSize, uint32_t minRange, void* context, RangeCall call) {
  if (setSize == 0) return;
  std::lock_guard submit(submitMutex_);
  // A few ranges per thread so a slow thread does not hold up the set; never below minRange.
  const uint32_t perThread = (setSize + taskThreads_ * 4 - 1) / (taskThreads_ * 4);
  const uint32_t chunk = std::max({minRange, perThread, 1u});
  if (workers_.empty() || setSize <= chunk) {
    for (uint32_t begin = 0; begin < setSize; begin += chunk) call(context, begin, std::min(setSize, begin + chunk), 0);
    return;
  }
  Job job;
  {
    std::lock_guard lock(mutex_);
    job = {context, call, setSize, chunk, job_.generation + 1};
    job_ = job;
    done_.store(0, std::memory_order_relaxed);
    cursor_.store(uint64_t{job.generation} << 32, std::memory_order_release);
    open_ = true;
  }
  // Wake only as many workers as there are ranges beyond the caller's first.
  const uint32_t ranges = (setSize + chunk - 1) / chunk;
  const uint32_t helpers = std::min<uint32_t>(static_cast<uint32_t>(workers_.size()), ranges - 1);
  if (helpers == workers_.size()) {
    wake_.notify_all();
  } else {
    for (uint32_t k = 0; k < helpers; ++k) wake_.notify_one();
  }
  runRanges(job, 0);
  // Only ranges already claimed are outstanding; a worker that has not claimed one is not waited for.
  for (uint32_t spins = 0; done_.load(std::memory_order_acquire) != setSize; ++spins) {
    if (spins > 64) std::this_thread::yield();
  }
  std::lock_guard lock(mutex_);
  open_ = false;
}

void TaskScheduler::runRanges(const Job& job, uint32_t threadIndex) {
  const uint64_t tag = uint64_t{job.generation} << 32;
  uint64_t cur = cursor_.load(std::memory_order_acquire);
  for (;;) {
    if ((cur & ~uint64_t{0xFFFFFFFF}) != tag) return;  // a later set
    const uint32_t begin = static_cast<uint32_t>(cur);
    if (begin >= job.setSize) return;
    const uint32_t end = std::min(job.setSize, begin + job.chunk);
    if (!cursor_.compare_exchange_weak(cur, tag | end, std::memory_order_acq_rel)) continue;
    job.call(job.context, begin, end, threadIndex);
    done_.fetch_add(end - begin, std::memory_order_release);
    cur = cursor_.load(std::memory_order_acquire);
  }
}

void TaskScheduler::workerLoop(uint32_t threadIndex) {
  uint32_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || (open_ && job_.generation != seen); });
    if (stopping_) return;
    const Job job = job_;
    seen = job.generation;
    lock.unlock();
    runRanges(job, threadIndex);
    lock.lock();
  }
}

void TaskScheduler::waitForAll() {
  // Sets are run to the end inside parallelFor; holding the submit lock waits out one in flight.
  std::lock_guard submit(submitMutex_);
}

void TaskScheduler::shutdown() {
  waitForAll();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
  workers_.clear();
  taskThreads_ = 1;
}

}  // namespace ve

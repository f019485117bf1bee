#pragma once
// HeapWatch and checkParse: what every fuzz target asserts around one parse. Only DatError may leave
// a parser, and the heap may not grow past a small multiple of the input while it runs (counted
// through the sanitizer's allocation hooks, so every container of the parsed record is included).
#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dat/dat_error.hpp"

namespace ve::fuzz {

// A record may grow the heap by this many times its own size, plus a fixed slack for small records.
inline constexpr uint64_t kHeapMultiple = 32;
inline constexpr uint64_t kHeapSlack = 64 * 1024;

class HeapWatch {
 public:
  HeapWatch() {
    installOnce();
    baseline_ = live_.load(std::memory_order_relaxed);
    peak_.store(baseline_, std::memory_order_relaxed);
  }

  // Bytes beyond the multiple that this input may legitimately take (a decoded image's pixels).
  void allow(uint64_t bytes) { extra_ += bytes; }

  // Aborts, so libFuzzer keeps the input, when the peak growth exceeds the allowance.
  void check(size_t inputSize) const {
    const int64_t grown = peak_.load(std::memory_order_relaxed) - baseline_;
    const uint64_t limit = kHeapMultiple * inputSize + kHeapSlack + extra_;
    if (grown > 0 && static_cast<uint64_t>(grown) > limit) {
      std::fprintf(stderr, "heap grew by %lld bytes for a %zu-byte input (limit %llu)\n",
                   static_cast<long long>(grown), inputSize, static_cast<unsigned long long>(limit));
      std::abort();
    }
  }

 private:
  static void onMalloc(const volatile void*, size_t size) {
    const int64_t now = live_.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed) +
                        static_cast<int64_t>(size);
    int64_t peak = peak_.load(std::memory_order_relaxed);
    while (now > peak && !peak_.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
  }
  // Runs before the block is released, so its size is still known.
  static void onFree(const volatile void* p) {
    if (p) live_.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
  }
  static void installOnce() {
    static const bool installed = [] {
      __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
      return true;
    }();
    (void)installed;
  }

  static inline std::atomic<int64_t> live_{0};
  static inline std::atomic<int64_t> peak_{0};
  int64_t baseline_ = 0;
  uint64_t extra_ = 0;
};

// Runs parse on the input; a DatError is an expected rejection, anything else escapes and crashes.
template <class Parse>
void checkParse(size_t inputSize, Parse parse) {
  HeapWatch watch;
  try {
    parse(watch);
  } catch (const DatError&) {
  }
  watch.check(inputSize);
}

}  // namespace ve::fuzz

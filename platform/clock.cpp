/*
 * Reads the steady clock as whole nanoseconds or as fractional seconds; both count from the same
 * arbitrary start, so only differences between readings carry meaning.
 */
#include "platform/clock.hpp"

#include <chrono>

namespace ve {

uint64_t nowNanoseconds() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace ve

#pragma once
// The steady clock, the only clock game timers read.
#include <cstdint>

namespace ve {

// Nanoseconds of the steady clock since an arbitrary start.
uint64_t nowNanoseconds();

// Seconds of the steady clock.
double nowSeconds();

}  // namespace ve

#pragma once
// Float to integer conversions of values that may come from outside (archives, the network, the
// command line, rule files): a value out of the type's range saturates and NaN reads as 0,
// where a plain cast is undefined.
#include <cmath>
#include <concepts>
#include <limits>

namespace ve {

// Truncates toward zero, like a cast.
template <std::integral Int>
Int saturatingCast(double value) {
  using Limits = std::numeric_limits<Int>;
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(Limits::min())) return Limits::min();
  if (value >= static_cast<double>(Limits::max())) return Limits::max();
  return static_cast<Int>(value);
}

}  // namespace ve

#pragma once
// Number conversions of values that may come from outside (archives, the network, the command
// line, rule files): a value out of the type's range saturates and NaN reads as 0, where a plain
// cast is undefined (floating) or wraps (integers). The one conversion of the kind in the game.
#include <cmath>
#include <concepts>
#include <limits>
#include <utility>

namespace ve {

// Truncates toward zero, like a cast.
template <std::integral Int, std::floating_point Float>
Int saturatingCast(Float value) {
  using Limits = std::numeric_limits<Int>;
  if (std::isnan(value)) return 0;
  // The limits as doubles are exact powers of two (or zero), so these compare exactly.
  if (static_cast<double>(value) <= static_cast<double>(Limits::min())) return Limits::min();
  if (static_cast<double>(value) >= static_cast<double>(Limits::max())) return Limits::max();
  return static_cast<Int>(value);
}

template <std::integral Int, std::integral From>
Int saturatingCast(From value) {
  using Limits = std::numeric_limits<Int>;
  if (std::cmp_less(value, Limits::min())) return Limits::min();
  if (std::cmp_greater(value, Limits::max())) return Limits::max();
  return static_cast<Int>(value);
}

}  // namespace ve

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
  // Limits up to 32 bits are exact as doubles; a 64-bit maximum rounds up to the power of two
  // just past it, which no value below it reaches, so these compare exactly either way.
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

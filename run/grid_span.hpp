#pragma once
// The cells a span of one axis covers on a square grid, with every conversion defined.
#include <cmath>
#include <cstdint>

namespace ve {

// Cells trunc(from) .. trunc(to) (truncation toward zero), clamped to [0, cells - 1]; empty
// (last < first) when the span misses the grid. Clamping happens before the conversion to
// int, so far-off, huge or NaN values are safe.
inline void gridSpan(float from, float to, int32_t cells, int32_t& first, int32_t& last) {
  const float top = static_cast<float>(cells - 1);
  const float a = std::trunc(from);
  const float b = std::trunc(to);
  first = a > 0.0f ? (a <= top ? static_cast<int32_t>(a) : cells) : 0;
  last = b >= top ? cells - 1 : (b > -1.0f ? static_cast<int32_t>(b) : -1);
}

}  // namespace ve

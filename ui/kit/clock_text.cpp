#include "ui/kit/clock_text.hpp"

#include <algorithm>
#include <cmath>

#include "platform/bounded_text.hpp"

namespace ve {

namespace {

// Far beyond any run or bout, and small enough that the cast to whole seconds is defined.
constexpr double kClockLimit = 1e9;

}  // namespace

std::string clockText(double seconds) {
  const double bounded = std::isnan(seconds) ? 0.0 : std::clamp(seconds, -kClockLimit, kClockLimit);
  const long long whole = static_cast<long long>(bounded);
  const long long size = whole < 0 ? -whole : whole;
  return boundedString<32>("%s%02lld:%02lld", whole < 0 ? "-" : "", size / 60, size % 60);
}

}  // namespace ve

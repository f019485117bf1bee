/*
 * Checks clockText, which formats a count of seconds as minutes and seconds.
 */
#include "ui/kit/clock_text.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ve {
namespace {

TEST(ClockText, WholeSecondsAsMinutesAndSecondsAtTheEdges) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0.0, "00:00"},         {0.99, "00:00"},          {59.99, "00:59"},          {60.0, "01:00"},
      {75.4, "01:15"},        {3599.0, "59:59"},        {3600.0, "60:00"},         {6039.0, "100:39"},
      {-0.5, "00:00"},        {-1.0, "-00:01"},         {-65.5, "-01:05"},         {1e9, "16666666:40"},
      {1e30, "16666666:40"},  {-1e30, "-16666666:40"},  {kInf, "16666666:40"},    {-kInf, "-16666666:40"},
      {std::numeric_limits<double>::quiet_NaN(), "00:00"},
  };
  // Seconds truncate toward zero, so 0.99 and -0.5 both give "00:00". Minutes never wrap into
  // hours. Values past 1e9 and infinities are held at 1e9 seconds, and NaN reads as zero.
  for (const auto& c : cases) EXPECT_EQ(clockText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace ve

/*
 * Checks that saturatingCast turns floating and integer values into a target integer type by
 * clamping to that type's range instead of wrapping. NaN becomes zero, and fractions inside the
 * range are truncated toward zero.
 */
#include "platform/saturating_cast.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace ve {
namespace {

// This is 2^63 written out. It is the smallest double above int64_t's maximum, because 2^63 - 1
// has no exact double and would round up to this value.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

TEST(SaturatingCast, FloatingValuesSaturateAtTheEdgesAndNanIsZero) {
  struct Case {
    double value;
    int64_t expected;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {kInf, kMax64},
      {-kInf, kMin64},
      {kTwo63, kMax64},                      // the first double past the range
      {kTwo63 * 2, kMax64},
      {-kTwo63, kMin64},                     // exactly the least value
      {-kTwo63 - 2048.0, kMin64},            // the next double below it (-2^63 - 1 rounds to -2^63)
      {9223372036854774784.0, 9223372036854774784},  // the largest double inside the range
      {-2.9, -2},                            // truncated toward zero, like a cast
      {2.9, 2},
      {1e308, kMax64},
  };
  for (const Case& c : cases) EXPECT_EQ(saturatingCast<int64_t>(c.value), c.expected) << c.value;

  EXPECT_EQ(saturatingCast<int32_t>(2147483647.5), 2147483647);
  // -2^31 - 1 is exact as a double and lies just below the int32 range, so it clamps to the
  // minimum. The minimum is spelled -2147483647 - 1 because the literal 2147483648 does not fit in
  // int.
  EXPECT_EQ(saturatingCast<int32_t>(-2147483649.0), -2147483647 - 1);
  EXPECT_EQ(saturatingCast<uint32_t>(-1.0), 0u);
  EXPECT_EQ(saturatingCast<uint32_t>(4294967296.0), 4294967295u);
  EXPECT_EQ(saturatingCast<int32_t>(std::numeric_limits<float>::infinity()), 2147483647);
}

TEST(SaturatingCast, IntegersSaturateInsteadOfWrapping) {
  EXPECT_EQ(saturatingCast<int64_t>(std::numeric_limits<uint64_t>::max()), kMax64);
  // 2^63 exceeds int64_t's maximum by one, so it clamps rather than wrapping to the least value.
  EXPECT_EQ(saturatingCast<int64_t>(uint64_t{9223372036854775808u}), kMax64);
  EXPECT_EQ(saturatingCast<int64_t>(uint64_t{9223372036854775807u}), kMax64);
  EXPECT_EQ(saturatingCast<uint32_t>(int64_t{-1}), 0u);
  EXPECT_EQ(saturatingCast<int32_t>(int64_t{1} << 40), 2147483647);
  EXPECT_EQ(saturatingCast<int32_t>(int64_t{-12}), -12);
}

}  // namespace
}  // namespace ve

/*
 * Fills the gem pool to kMaxGems, then checks that further drops add their value to the nearest
 * gem, with ties going to the lower row, and that removeAt moves the last row into the hole.
 */
#include "run/gem_pool.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

TEST(GemPool, DropsAppendUntilFullThenJoinTheNearest) {
  GemPool gems;
  gems.reset();
  EXPECT_GE(gems.elite.capacity(), kMaxGems);
  gems.drop(1, 2, 3, 4, true);
  EXPECT_EQ(gems.at(0), (GemRow{1, 2, 3, 4, 0, 0, 1}));
  for (size_t i = 1; i < kMaxGems; ++i)
    gems.drop(static_cast<float>(i % 50), static_cast<float>(i / 50), 0, 1, false);
  ASSERT_EQ(gems.size(), kMaxGems);

  // (10.4, 3) is nearest to the gem at (10, 3), row 160.
  gems.drop(10.4f, 3, 9, 5, true);
  EXPECT_EQ(gems.size(), kMaxGems);
  // The fourth field becomes 1 + 5 = 6, and the row keeps its other fields rather than taking the
  // drop's 10.4, 9 or true.
  EXPECT_EQ(gems.at(160), (GemRow{10, 3, 0, 6, 0, 0, 0}));
  // Halfway between rows 1 and 2: the first wins.
  gems.drop(1.5f, 0, 0, 2, false);
  EXPECT_FLOAT_EQ(gems.value[1], 3.0f);
  EXPECT_FLOAT_EQ(gems.value[2], 1.0f);

  gems.removeAt(0);
  EXPECT_EQ(gems.size(), kMaxGems - 1);
  EXPECT_EQ(gems.at(0), (GemRow{49, 39, 0, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace ve

/*
 * Checks the projectile pool's row limit, its removal by moving the last row into the gap, and its
 * reuse of storage. Rows are pushed until the test expects the pool to be full at 2000. Removals
 * are then checked row by row and across several columns. Finally, a reset and refill are checked
 * to keep the same buffer.
 */
#include "run/projectile_pool.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

// Gives every field a value tied to n, so a row moved by removal can be recognised by comparing
// whole rows.
ProjectileRow numbered(int n) {
  const auto f = static_cast<float>(n);
  return {f,
          f + 1,
          f + 2,
          f + 3,
          f + 4,
          f + 5,
          f + 6,
          f + 7,
          f + 8,
          f + 9,
          f + 10,
          static_cast<uint8_t>(n % 128),
          static_cast<uint8_t>(n % 256),
          1,
          0,
          n};
}

TEST(ProjectilePool, HoldsAtMostItsLimitAndRemovesByMovingTheLast) {
  ProjectilePool pool;
  pool.reset();
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_GE(pool.x.capacity(), kMaxProjectiles);
  EXPECT_GE(pool.lastHit.capacity(), kMaxProjectiles);
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(pool.push(numbered(i)));
  EXPECT_TRUE(pool.full());
  EXPECT_FALSE(pool.push(numbered(5000)));
  EXPECT_EQ(pool.size(), 2000u);

  pool.removeAt(3);
  EXPECT_EQ(pool.size(), 1999u);
  // Removing row 3 moves the last row (1999) into slot 3, and leaves row 4 where it was.
  EXPECT_EQ(pool.at(3), numbered(1999));
  EXPECT_EQ(pool.at(4), numbered(4));
  pool.removeAt(pool.size() - 1);
  EXPECT_EQ(pool.size(), 1998u);
  pool.removeAt(5000);  // no such row
  EXPECT_EQ(pool.size(), 1998u);
  for (auto* column : {&pool.z, &pool.yaw, &pool.splash}) EXPECT_EQ(column->size(), 1998u);
  EXPECT_EQ(pool.hostile.size(), 1998u);

  const float* storage = pool.x.data();
  pool.reset();
  EXPECT_EQ(pool.size(), 0u);
  for (int i = 0; i < 2000; ++i) pool.push(numbered(i));
  EXPECT_EQ(pool.x.data(), storage);  // refilled without reallocating
}

}  // namespace
}  // namespace ve

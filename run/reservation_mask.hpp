#pragma once
// ReservationMask: one byte per 1 m cell of a map being generated, set where an item,
// landmark, arena or spawn area already claims the ground, so later items keep clear.
#include <cstdint>
#include <vector>

namespace ve {

struct ReservationMask {
  int32_t size = 0;
  std::vector<uint8_t> cells;  // cell (i, j) covers x in [i, i+1), z in [j, j+1); element j * size + i

  explicit ReservationMask(int32_t size);

  // Marks every cell whose centre lies within r of (x, z).
  void stampDisc(float x, float z, float r);
  // True when any cell of the square of half side q around (x, z) is taken.
  bool blocked(float x, float z, float q) const;
};

}  // namespace ve

/*
 * Builds a square byte mask of 1 m cells, stamps discs onto it and tests square areas against it.
 * Both operations first turn their box into a cell index range through gridSpan, then scan only
 * that range.
 */
#include "run/reservation_mask.hpp"

#include <algorithm>
#include <cmath>

#include "run/grid_span.hpp"

namespace ve {

// A negative side gives an empty mask of size 0.
ReservationMask::ReservationMask(int32_t side)
    : size(std::max(side, 0)), cells(static_cast<size_t>(size) * static_cast<size_t>(size), 0) {}

void ReservationMask::stampDisc(float x, float z, float r) {
  int32_t i0, i1, j0, j1;
  gridSpan(x - r, x + r, size, i0, i1);
  gridSpan(z - r, z + r, size, j0, j1);
  for (int32_t j = j0; j <= j1; ++j) {
    for (int32_t i = i0; i <= i1; ++i) {
      // Each cell is tested at its centre; for example, cell (3, 4) is tested at (3.5, 4.5).
      const float dx = static_cast<float>(i) + 0.5f - x;
      const float dz = static_cast<float>(j) + 0.5f - z;
      if (dx * dx + dz * dz <= r * r) cells[static_cast<size_t>(j) * static_cast<size_t>(size) + i] = 1;
    }
  }
}

bool ReservationMask::blocked(float x, float z, float q) const {
  int32_t i0, i1, j0, j1;
  gridSpan(x - q, x + q, size, i0, i1);
  gridSpan(z - q, z + q, size, j0, j1);
  for (int32_t j = j0; j <= j1; ++j) {
    const uint8_t* row = cells.data() + static_cast<size_t>(j) * static_cast<size_t>(size);
    for (int32_t i = i0; i <= i1; ++i) {
      if (row[i]) return true;
    }
  }
  return false;
}

}  // namespace ve

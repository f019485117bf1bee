#pragma once
// Row operations shared by the run's column pools: each pool lists its columns once in
// forEachColumn, so no operation can forget one.
#include <cstddef>

namespace ve {

// Empties every column and reserves `rows` in each, so refilling never reallocates.
template <class Pool>
void resetColumns(Pool& pool, size_t rows) {
  pool.forEachColumn([rows](auto& column) {
    column.clear();
    column.reserve(rows);
  });
}

// Moves the last row into `row` in every column and drops the last; order is not kept.
template <class Pool>
void removeRow(Pool& pool, size_t row) {
  if (row >= pool.size()) return;
  pool.forEachColumn([row](auto& column) {
    column[row] = column.back();
    column.pop_back();
  });
}

}  // namespace ve

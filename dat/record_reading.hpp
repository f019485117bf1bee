#pragma once
// Reading steps shared by the record parsers on top of DatReader: 4-byte alignment from the record
// start, f64 fields, and list reservations that a hostile count cannot inflate.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "dat/dat_error.hpp"
#include "dat/dat_reader.hpp"

namespace ve {

// Moves to the next multiple of 4 counted from the record start; "align past end" beyond it.
inline void alignTo4(DatReader& r) {
  const uint64_t aligned = (r.pos + 3) & ~uint64_t{3};
  if (aligned > r.size) throw DatError("align past end");
  r.pos = aligned;
}

inline double readF64(DatReader& r) {
  r.require(8);
  const uint64_t low = r.u32();
  const uint64_t high = r.u32();
  return std::bit_cast<double>(low | (high << 32));
}

// How many of count elements, each at least minBytes long in the record, can still be there. Lists
// reserve no more than this, so an absurd count fails as a short read instead of exhausting memory.
inline uint64_t plausibleCount(const DatReader& r, uint64_t count, uint64_t minBytes) {
  return std::min<uint64_t>(count, r.remaining() / std::max<uint64_t>(minBytes, 1));
}

template <class List>
void reserveFor(List& list, const DatReader& r, uint64_t count, uint64_t minBytes) {
  list.reserve(plausibleCount(r, count, minBytes));
}

}  // namespace ve

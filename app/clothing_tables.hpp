#pragma once
// Garment tables read once from the portal archive and kept for the program's life: the swatch
// colours and the character preview ask for them every frame.
#include <cstdint>
#include <unordered_map>

#include "dat/char_gen.hpp"
#include "dat/dat_set.hpp"

namespace ve {

using ClothingTableCache = std::unordered_map<uint32_t, ClothingTable>;

// The table of an id; a missing or unreadable record counts as empty. Never throws.
ClothingTable readClothingTableRecord(const DatSet& datSet, uint32_t id);
// Null for id 0; otherwise the cached table, read on first request (a failure cached as empty).
const ClothingTable* cachedClothingTable(const DatSet& datSet, ClothingTableCache& cache, uint32_t id);

}  // namespace ve

/*
 * Reads garment tables from the portal archive and keeps them by id, caching failures as empty so
 * a bad record is read only once.
 */
#include "app/clothing_tables.hpp"

#include <exception>
#include <optional>

#include "dat/dat_file.hpp"

namespace ve {

ClothingTable readClothingTableRecord(const DatSet& datSet, uint32_t id) {
  if (id == 0 || !datSet.portal) return {};
  try {
    const std::optional<std::vector<uint8_t>> bytes = datSet.portal->read(id);
    return bytes ? readClothingTable(*bytes) : ClothingTable{};
  } catch (const std::exception&) {
    return {};
  }
}

const ClothingTable* cachedClothingTable(const DatSet& datSet, ClothingTableCache& cache, uint32_t id) {
  if (id == 0) return nullptr;
  auto it = cache.find(id);
  if (it == cache.end()) it = cache.emplace(id, readClothingTableRecord(datSet, id)).first;
  // The pointer stays valid while the entry is kept, since unordered_map rehashing does not move
  // elements.
  return &it->second;
}

}  // namespace ve

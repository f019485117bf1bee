/*
 * Fills a model's part and texture override maps from one Setup's entry in a garment table, and
 * copies a clamped slice of one colour list over another.
 */
#include "app/look_overrides.hpp"

#include <algorithm>

namespace ve {

void applyClothingParts(const ClothingTable& table, uint32_t setupId, ModelOverrides& overrides) {
  const auto parts = table.partChanges.find(setupId);
  if (parts == table.partChanges.end()) return;
  for (const ClothingPart& change : parts->second) {
    // Without this skip, the byte cast below would fold part 256 onto part 0.
    if (change.part > 0xFF) continue;
    const auto part = static_cast<uint8_t>(change.part);
    overrides.partMap[part] = change.gfxObj;
    for (const auto& [oldTexture, newTexture] : change.textures)
      overrides.textureMap[part][oldTexture] = newTexture;
  }
}

void copyColourRange(std::vector<uint32_t>& colours, const std::vector<uint32_t>& source, uint64_t offset,
                     uint64_t count) {
  // Clamping to both sizes keeps every index in range: offset 10, count 5, sizes 12 and 20 copy
  // only indices 10 and 11.
  const uint64_t end = std::min<uint64_t>({offset + count, colours.size(), source.size()});
  for (uint64_t i = offset; i < end; ++i) colours[i] = source[i];
}

}  // namespace ve

#include "app/creature_look.hpp"

#include <algorithm>

#include "app/clothing_tables.hpp"
#include "dat/char_gen.hpp"

namespace ve {

bool resolveCreatureLook(const DatSet& datSet, DatCache& cache, const CreatureDef& creature,
                         ModelOverrides& overrides) {
  if (creature.paletteBase == 0 && creature.clothingBase == 0) return false;
  const ClothingTable table = readClothingTableRecord(datSet, creature.clothingBase);

  if (auto parts = table.partChanges.find(creature.setup); parts != table.partChanges.end()) {
    for (const ClothingPart& change : parts->second) {
      if (change.part > 0xFF) continue;  // overrides key parts by one byte
      const auto part = static_cast<uint8_t>(change.part);
      overrides.partMap[part] = change.gfxObj;
      for (const auto& [oldTexture, newTexture] : change.textures)
        overrides.textureMap[part][oldTexture] = newTexture;
    }
  }
  if (creature.paletteBase == 0) return true;

  const std::shared_ptr<const Palette> base = cache.palette(creature.paletteBase);
  if (!base) return true;
  Palette colours = *base;
  if (auto effects = table.paletteEffects.find(creature.paletteTemplate);
      effects != table.paletteEffects.end()) {
    for (const PaletteEffect& effect : effects->second) {
      const uint32_t pickedId = pickByShade(cache.paletteSet(effect.paletteSet), creature.shade);
      const std::shared_ptr<const Palette> picked = pickedId ? cache.palette(pickedId) : nullptr;
      if (!picked) continue;
      for (const auto& [offset, count] : effect.ranges) {
        const size_t end =
            std::min<size_t>({size_t{offset} + count, colours.colours.size(), picked->colours.size()});
        for (size_t i = offset; i < end; ++i) colours.colours[i] = picked->colours[i];
      }
    }
  }
  overrides.paletteId = cache.addPalette(std::move(colours));
  return true;
}

}  // namespace ve

/*
 * Builds a creature's model overrides from its clothing table and palette. The part swaps come
 * first; then a copy of the base palette is recoloured, range by range, from palettes picked by
 * the creature's shade, and the result is stored in the cache and named in the overrides.
 */
#include "app/creature_look.hpp"

#include "app/clothing_tables.hpp"
#include "app/look_overrides.hpp"
#include "dat/char_gen.hpp"

namespace ve {

bool resolveCreatureLook(const DatSet& datSet, DatCache& cache, const CreatureDef& creature,
                         ModelOverrides& overrides) {
  if (creature.paletteBase == 0 && creature.clothingBase == 0) return false;
  const ClothingTable table = readClothingTableRecord(datSet, creature.clothingBase);

  applyClothingParts(table, creature.setup, overrides);
  // With a clothing table but no palette base, the part swaps alone make the look.
  if (creature.paletteBase == 0) return true;

  const std::shared_ptr<const Palette> base = cache.palette(creature.paletteBase);
  if (!base) return true;
  Palette colours = *base;
  if (auto effects = table.paletteEffects.find(creature.paletteTemplate);
      effects != table.paletteEffects.end()) {
    for (const PaletteEffect& effect : effects->second) {
      const uint32_t pickedId = pickByShade(cache.paletteSet(effect.paletteSet), creature.shade);
      const std::shared_ptr<const Palette> picked = pickedId ? cache.palette(pickedId) : nullptr;
      // An effect whose palette set yields no id, or whose picked palette is absent, leaves those
      // ranges as the base had them.
      if (!picked) continue;
      for (const auto& [offset, count] : effect.ranges)
        copyColourRange(colours.colours, picked->colours, offset, count);
    }
  }
  overrides.paletteId = cache.addPalette(std::move(colours));
  return true;
}

}  // namespace ve

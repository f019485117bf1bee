/*
 * Derives the preview cache key from a Setup id and a look, and merges a look description's part
 * and texture swaps into model overrides. The key is built from the clamped look, so a NaN shade
 * keys like 0.5 and an out-of-range shade keys like its clamped bound.
 */
#include "ui/characters/preview_key.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ve {

Appearance clampedAppearance(const Appearance& appearance) {
  Appearance out = appearance;
  for (float* shade : {&out.skinShade, &out.hairShade, &out.headgearShade, &out.shirtShade, &out.pantsShade,
                       &out.footwearShade})
    *shade = std::isnan(*shade) ? 0.5f : std::clamp(*shade, 0.0f, 1.0f);
  return out;
}

std::string appearanceKey(uint32_t setupId, const Appearance& appearance) {
  const Appearance a = clampedAppearance(appearance);
  char buffer[128];
  // Shades are bucketed by truncation after scaling: skin 0.41 gives 20 and 0.43 gives 21, so
  // close shades can share one cached preview.
  std::snprintf(buffer, sizeof buffer, "%08X:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d", setupId,
                a.hair, a.eyes, a.nose, a.mouth, a.hairColor, a.eyeColor, static_cast<int>(a.skinShade * 50.0f),
                static_cast<int>(a.hairShade * 50.0f), a.headgear, a.shirt, a.pants, a.footwear, a.headgearColor,
                a.shirtColor, a.pantsColor, a.footwearColor, static_cast<int>(a.headgearShade * 20.0f),
                static_cast<int>(a.shirtShade * 20.0f), static_cast<int>(a.pantsShade * 20.0f),
                static_cast<int>(a.footwearShade * 20.0f));
  return buffer;
}

void buildPartMap(ModelOverrides& overrides, const LookDesc& look) {
  for (const PartChange& change : look.partChanges) overrides.partMap[change.part] = change.gfxObj;
  for (const TextureChange& change : look.textureChanges) {
    overrides.textureMap[change.part][change.oldTexture] = change.newTexture;
  }
}

}  // namespace ve

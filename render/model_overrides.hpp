#pragma once
// ModelOverrides: the look a model is baked with: another GfxObj for some parts, texture
// replacements per part and one palette for every indexed texture. Empty means the Setup's own.
#include <cstdint>
#include <unordered_map>

namespace ve {

struct ModelOverrides {
  std::unordered_map<uint8_t, uint32_t> partMap;                                   // part -> GfxObj id
  std::unordered_map<uint8_t, std::unordered_map<uint32_t, uint32_t>> textureMap;  // part -> (old -> new)
  uint32_t paletteId = 0;                                                          // 0: the Setup's own
};

}  // namespace ve

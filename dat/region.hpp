#pragma once
// Region: the legacy world description. The game needs only its terrain types and their textures
// (to texture its own biome's terrain layers by name); the rest is walked and partly kept.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dat/dat_reader.hpp"

namespace ve {

inline constexpr uint32_t kRegionId = 0x13000000;

struct TerrainType {
  std::string name;
  uint32_t value = 0;
  std::vector<uint32_t> sceneTypeIndices;
};

struct TerrainTexture {
  uint32_t terrainType = 0;  // index into Region::terrainTypes
  uint32_t textureId = 0;    // a SurfaceTexture or RenderSurface id
  uint32_t value2 = 0;
  uint32_t value3 = 0;
  uint32_t value4 = 0;
};

using SkyTime = std::array<uint32_t, 10>;
using AlphaMapList = std::vector<std::pair<uint32_t, uint32_t>>;

struct Region {
  uint32_t id = 0;
  std::string name;
  float landConstant = 0.0f;
  std::vector<float> heights;  // 256
  std::vector<SkyTime> skyTimes;  // first day group only
  std::vector<std::vector<uint32_t>> sceneTypes;
  std::vector<TerrainType> terrainTypes;
  uint32_t landSurfaceWord = 0;
  std::array<AlphaMapList, 3> alphaMaps;
  std::vector<TerrainTexture> terrainTextures;
};

// Each throws DatError.
Region readRegion(std::span<const uint8_t> bytes);
void readAlphaMaps(DatReader& r, AlphaMapList& list);

}  // namespace ve

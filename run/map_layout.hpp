#pragma once
// MapLayout: the size and the per-kind parameters of a generated map (a run map or a Pit
// arena), taken from the biome or fixed for the arena.
#include <cstdint>

#include "gamedata/biome.hpp"

namespace ve {

struct MapLayout {
  int32_t size = 600;
  float heightScale = 1.0f;
  float edgeWidth = 0.0f;
  float edgeHeight = 0.0f;
  float spawnRadius = 0.0f;
  float arenaRadius = 0.0f;
  bool hasArena = false;
  int32_t landmarkMin = 0;
  int32_t landmarkMax = 0;
  float scatterFactor = 1.0f;
  float chestSpacing = 0.0f;
  float shrineSpacing = 0.0f;
  int32_t lifestoneCount = 0;
};

// Kind 1 is the Pit arena; any other kind is a run map.
MapLayout mapLayoutFor(uint8_t kind, const Biome& biome);

}  // namespace ve

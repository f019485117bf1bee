#pragma once
// The shared state of one generateMap call and its stages (terrain: 1-4, placements: 5-8).
// Internal to map generation.
#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/biome.hpp"
#include "run/enemy_columns.hpp"
#include "run/map_data.hpp"
#include "run/map_layout.hpp"
#include "run/model_footprint.hpp"

namespace ve {

// Ground the generator evens out and keeps clear: spawn, boss arena, landmarks.
struct FlattenDisc {
  float x = 0.0f;
  float z = 0.0f;
  float radius = 0.0f;
  float height = 0.0f;  // terrain height at the centre when the disc was made
  float weight = 0.0f;
};

// Closes generation stages with a timing mark on the monotonic clock.
struct MapTimings {
  MapData* map = nullptr;
  uint64_t start = 0;  // ns
  void mark(const std::string& name);
};

struct MapGeneration {
  const Biome& biome;
  const FootprintProvider& footprints;
  MapData& map;
  MapLayout layout;
  uint64_t master = 0;        // S
  uint64_t layoutStream = 0;  // L
  MapTimings timings;
  std::vector<float> detail;  // stage 1 grids used again later
  std::vector<float> lush;
  std::vector<FlattenDisc> discs;
  std::vector<float> landmarkYaws;  // per landmark, for its parts
  std::vector<size_t> landmarkTemplates;
};

void generateNoise(MapGeneration& g);
void generateLayoutAndPaths(MapGeneration& g);
void carvePath(MapGeneration& g, float x0, float z0, float x1, float z1);
void shapeTerrain(MapGeneration& g);
void paintSplat(MapGeneration& g);
void placeLandmarksAndItems(MapGeneration& g);  // stages 5 to 8

// Poisson-disc points with spacing r over [0, size) squared, drawing from stream.
std::vector<P2> samplePoissonDisc(int32_t size, float r, uint64_t& stream);

}  // namespace ve

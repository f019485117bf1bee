#pragma once
// MapData: one playing field (height field, material weights, path distances, spawn and
// boss-arena discs, landmarks, placed models with their colliders, a uniform grid over the
// colliders) and the terrain queries the movement model and the run rules ask of it.
#include <cstdint>
#include <string>
#include <vector>

#include "run/model_footprint.hpp"

namespace ve {

struct MapRequest {
  uint64_t seed = 0;
  uint8_t kind = 0;  // 0 run map, 1 Pit arena
};

inline constexpr uint8_t kMapKindRun = 0;
inline constexpr uint8_t kMapKindPitArena = 1;

struct Landmark {
  std::string name;
  float x = 0.0f;
  float z = 0.0f;
  float radius = 0.0f;
};

enum class PlacementCategory : uint8_t {
  Tree = 0,
  Rock = 1,
  Bush = 2,
  OtherScatter = 3,
  LandmarkPart = 4,
  Chest = 5,
  Shrine = 6,
  ArenaRing = 7,
  Lifestone = 8,
};

struct Placement {
  uint32_t model = 0;  // DAT id
  float x = 0.0f;
  float z = 0.0f;
  float y = 0.0f;  // height of the model's origin
  float yaw = 0.0f;
  float scale = 1.0f;
  PlacementCategory category = PlacementCategory::Tree;
  uint8_t pad[3] = {0, 0, 0};
  int32_t collider = -1;
};

struct Collider {
  float x = 0.0f;
  float z = 0.0f;
  float halfX = 0.0f;  // along the collider's own axes
  float halfZ = 0.0f;
  float cosYaw = 1.0f;
  float sinYaw = 0.0f;
  float radius = 0.0f;  // max(halfX, halfZ)
  float base = 0.0f;
  float height = 0.0f;  // top = base + height
  uint8_t box = 0;      // 1 oriented box, 0 round
  uint8_t solid = 0;    // 1 its top can be stood on
  uint8_t pad[2] = {0, 0};

  float top() const { return base + height; }
};

struct StageTiming {
  std::string name;
  double ms = 0.0;
};

inline constexpr float kColliderCellSize = 8.0f;

struct MapData {
  uint8_t kind = 0;
  uint64_t seed = 0;
  int32_t size = 0;   // metres per side
  int32_t verts = 0;  // size + 1
  std::vector<float> heights;   // verts x verts, vertex (i, j) at element j * verts + i
  std::vector<uint32_t> splat;  // RGBA8: open, lush, path, rock
  std::vector<uint8_t> pathDist;  // quarter metres; 254 = 63.5 m or more, 255 = no path near
  float spawnX = 0.0f;
  float spawnZ = 0.0f;
  float spawnRadius = 0.0f;
  float arenaX = 0.0f;
  float arenaZ = 0.0f;
  float arenaRadius = 0.0f;
  std::vector<Landmark> landmarks;
  std::vector<Placement> placements;
  std::vector<Collider> colliders;
  std::vector<StageTiming> timings;
  float maxSlope = 0.7f;
  float playerRadius = 0.45f;
  int32_t gridCells = 0;
  std::vector<uint32_t> gridStart;  // gridCells^2 + 1 prefix starts
  std::vector<uint32_t> gridItems;

  // Bilinear terrain height; coordinates are clamped to the map, and an empty map reads 0.
  float heightAt(float x, float z) const;
  // Height differences over 1 m along x and z (not divided by the spacing).
  void gradient(float x, float z, float& gx, float& gz) const;
  // Terrain raised to the surface of the solid colliders under the point.
  float groundHeightAt(float x, float z) const;
  // Terrain raised to the highest solid top under the point that is not above limit.
  float standHeightAt(float x, float z, float limit) const;

  void buildColliderGrid();

  // Appends a placement standing on the terrain; the reference lasts until the next append.
  Placement& addPlacement(uint32_t model, float x, float z, float yaw, float scale, PlacementCategory category);
  // Appends a collider for placements[placement] from a footprint and links the two.
  void addCollider(size_t placement, const ModelFootprint& footprint, bool solid, bool box, float extentFactor);

  // The collider indices of the grid cell holding (x, z), empty outside the grid. Cells are
  // found by truncation toward zero, so -8 < x < 0 lies in column 0.
  struct CellRange {
    const uint32_t* begin = nullptr;
    const uint32_t* end = nullptr;
  };
  CellRange collidersAt(float x, float z) const;
};

}  // namespace ve

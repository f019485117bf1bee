#pragma once
// Biome: the look and make-up of the outdoor maps runs are fought on (terrain layers,
// height noise, fog and sun, scatter rules, landmarks, interactables, boss arena).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ve {

// Limits that keep map generation finite in time and memory; larger values are refused at load.
inline constexpr uint32_t kMaxNoiseOctaves = 16;
inline constexpr uint32_t kMaxPlacedCount = 64;      // landmarks, lifestones
inline constexpr float kMinPlacementSpacing = 1.0f;  // metres between scatter, chest and shrine spots
// Entries of the tables: a scatter layer at the least spacing fills a run map with about 180 000
// props (the densest biome's 16 make 2.9 million), some 0.1 s and 25 MB of a start each; every
// model named is loaded at start. At these bounds the densest biome starts a run in about 3 s
// (map_generation_bench).
inline constexpr uint32_t kMaxTerrainLayers = 8;
inline constexpr uint32_t kMaxScatterLayers = 16;
inline constexpr uint32_t kMaxScatterModels = 16;  // per scatter layer
inline constexpr uint32_t kMaxLandmarkTemplates = 16;
inline constexpr uint32_t kMaxLandmarkParts = 32;  // per template

struct TerrainLayer {
  std::string name;
  std::string terrainType;  // legacy terrain-type name
  bool operator==(const TerrainLayer&) const = default;
};

enum class ScatterCategory : uint8_t { Tree = 0, Rock = 1, Bush = 2, Other = 3 };

ScatterCategory parseScatterCategory(std::string_view text);

struct ScatterModel {
  uint32_t id = 0;  // DAT id
  float weight = 1.0f;
  std::array<float, 2> scale{1.0f, 1.0f};  // least, most
  bool operator==(const ScatterModel&) const = default;
};

struct ScatterRule {
  ScatterCategory category = ScatterCategory::Other;
  std::string categoryName;
  float spacing = 5.0f;
  float density = 0.5f;
  float maxSlope = 0.6f;
  bool collide = false;
  std::vector<ScatterModel> models;
  bool operator==(const ScatterRule&) const = default;
};

struct LandmarkPart {
  uint32_t id = 0;
  std::array<float, 2> at{0.0f, 0.0f};  // x, z on the ground plane
  float yaw = 0.0f;
  bool operator==(const LandmarkPart&) const = default;
};

struct LandmarkTemplate {
  std::string name;
  float radius = 12.0f;
  std::vector<LandmarkPart> parts;
  bool operator==(const LandmarkTemplate&) const = default;
};

struct Biome {
  std::string name;

  struct Terrain {
    std::vector<TerrainLayer> layers;
    float tileMeters = 8.0f;
    float lushNoiseScale = 60.0f;
    float lushThreshold = 0.1f;
    float rockSlopeStart = 0.55f;
    float rockSlopeFull = 0.85f;
    float rockHeightStart = 22.0f;
    float pathWidth = 3.5f;
    bool operator==(const Terrain&) const = default;
  } terrain;

  struct Heightmap {
    float baseScale = 180.0f;
    float baseAmplitude = 10.0f;
    float ridgeScale = 120.0f;
    float ridgeAmplitude = 14.0f;
    float ridgeMaskScale = 260.0f;
    float detailScale = 25.0f;
    float detailAmplitude = 0.8f;
    uint32_t baseOctaves = 4;
    uint32_t ridgeOctaves = 3;
    float spawnRadius = 22.0f;
    float arenaRadius = 26.0f;
    float flattenBlend = 18.0f;
    float edgeWidth = 28.0f;
    float edgeHeight = 30.0f;
    bool operator==(const Heightmap&) const = default;
  } heightmap;

  struct Fog {
    std::array<float, 3> color{0.76f, 0.78f, 0.86f};
    float start = 90.0f;
    float end = 330.0f;
    bool operator==(const Fog&) const = default;
  } fog;

  struct Sun {
    std::array<float, 3> direction{0.35f, 0.45f, 0.82f};
    float ambient = 0.5f;
    float diffuse = 0.65f;
    bool operator==(const Sun&) const = default;
  } sun;

  struct Player {
    float maxSlope = 0.7f;
    float radius = 0.45f;
    bool operator==(const Player&) const = default;
  } player;

  std::vector<ScatterRule> scatter;

  struct Landmarks {
    std::array<uint32_t, 2> count{3, 6};  // least, most
    float minSpacing = 110.0f;
    std::vector<LandmarkTemplate> templates;
    bool operator==(const Landmarks&) const = default;
  } landmarks;

  struct Interactables {
    struct Chest {
      uint32_t id = 0;
      float spacing = 85.0f;
      bool operator==(const Chest&) const = default;
    } chest;
    struct Shrine {
      uint32_t id = 0;
      float spacing = 170.0f;
      float scale = 1.0f;
      bool operator==(const Shrine&) const = default;
    } shrine;
    struct Lifestone {
      uint32_t id = 0;
      uint32_t count = 0;
      uint32_t pitCount = 0;
      float scale = 1.0f;
      bool operator==(const Lifestone&) const = default;
    } lifestone;
    bool operator==(const Interactables&) const = default;
  } interactables;

  struct BossArena {
    std::array<float, 2> distance{0.55f, 0.75f};
    uint32_t ring = 0;
    bool operator==(const BossArena&) const = default;
  } bossArena;
  bool operator==(const Biome&) const = default;
};

// Reads a biome file into `biome` (reset first once the file parses). On failure returns
// false with the reason in `error`; a file that cannot be opened or parsed leaves
// `biome` as it was.
bool loadBiome(const std::filesystem::path& path, Biome& biome, std::string* error = nullptr);

}  // namespace ve

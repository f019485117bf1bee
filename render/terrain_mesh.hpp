#pragma once
// TerrainMesh: the map's height field as square chunks of 64 x 64 one-metre cells, each a vertex
// buffer of 65 x 65 grid vertices and four skirts hanging 4 m below its edges; all chunks share
// one index buffer per level of detail (every 1st, 2nd, 4th or 8th vertex). Four ground textures
// in one array are blended by the map's splat weights.
#include <array>
#include <cstdint>
#include <vector>

#include "dat/texture_decoding.hpp"
#include "platform/gfx.hpp"
#include "run/frustum.hpp"
#include "run/map_data.hpp"

namespace ve {

class ModelRenderer;

inline constexpr int32_t kChunkCells = 64;
inline constexpr int32_t kChunkSide = kChunkCells + 1;
inline constexpr uint32_t kChunkGridVertices = kChunkSide * kChunkSide;          // 4225
inline constexpr uint32_t kChunkVertices = kChunkGridVertices + 4 * kChunkSide;  // 4485
inline constexpr float kSkirtDepth = 4.0f;
inline constexpr int32_t kTerrainTextureSize = 512;
inline constexpr int kTerrainLevels = 4;

struct TerrainVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;  // map column, map row, height
  float nx = 0.0f, ny = 0.0f, nz = 1.0f;
  uint32_t splat = 0;  // weights of layers 0 to 3 in bytes R, G, B, A
};
static_assert(sizeof(TerrainVertex) == 28);

struct TerrainChunk {
  gfx::VertexBufferHandle vertexBuffer;
  float centerX = 0.0f, centerY = 0.0f, centerZ = 0.0f;
  float radius = 0.0f;
};

struct TerrainDrawCounts {
  int32_t chunksDrawn = 0;
  int32_t chunks = 0;
  int64_t triangles = 0;
};

// The lighting the terrain shares with the models: sun direction, fog colour and start, fog
// parameters (1 / range, strength, ambient, diffuse) and the camera position.
struct TerrainLighting {
  const float* lightDir = nullptr;
  const float* fogColor = nullptr;
  const float* fogParams = nullptr;
  const float* camPos = nullptr;
};

// The 16-bit index list of one level: triangles over every step-th grid vertex, then the skirts.
std::vector<uint16_t> terrainLevelIndices(int32_t step);
// The 4485 vertices of chunk (row, column) of the map and the chunk's bounding sphere (without
// its vertex buffer). Vertices past the map's edge collapse onto it.
TerrainChunk buildChunkVertices(const MapData& map, int32_t chunkRow, int32_t chunkColumn,
                                std::vector<TerrainVertex>& vertices);
// Level of detail for a chunk whose sphere edge lies d metres from the camera.
int terrainLevelFor(float distance, const std::array<float, 3>& lodDistances);

class TerrainMesh {
 public:
  TerrainMesh() = default;
  TerrainMesh(const TerrainMesh&) = delete;
  TerrainMesh& operator=(const TerrainMesh&) = delete;

  // Layout, program, uniforms and the four level index buffers; true when the program is valid.
  bool init();
  // One 512x512 layer per image, with mips; replaces the array.
  void buildTextures(const std::vector<RgbaImage>& images);
  // Replaces the chunks with those of the map.
  void buildChunks(const MapData& map);
  // Draws the visible chunks into view 0, each at the level its distance asks for, lit by the
  // model renderer's lighting block.
  void drawChunks(TerrainDrawCounts& counts, const FrustumPlanes& planes, const ModelRenderer& lighting,
                  float inverseTileSize, float maxSlope, const std::array<float, 3>& lodDistances) const;
  void drawChunks(TerrainDrawCounts& counts, const FrustumPlanes& planes, const TerrainLighting& lighting,
                  float inverseTileSize, float maxSlope, const std::array<float, 3>& lodDistances) const;
  // Destroys every GPU object; the mesh may be initialised again.
  void release();

  gfx::ProgramHandle program;
  gfx::UniformHandle s_terrain;
  gfx::UniformHandle u_lightDir;
  gfx::UniformHandle u_fogColor;
  gfx::UniformHandle u_fogParams;
  gfx::UniformHandle u_camPos;
  gfx::UniformHandle u_terrain;
  gfx::TextureHandle layerTexture;
  std::array<gfx::IndexBufferHandle, kTerrainLevels> lodIndexBuffers{};
  std::array<uint32_t, kTerrainLevels> lodIndexCounts{};
  gfx::VertexLayout layout;
  std::vector<TerrainChunk> chunks;
};

}  // namespace ve

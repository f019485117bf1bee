/*
 * Builds and draws the map's terrain as square chunks. Each chunk holds a grid of vertices plus a
 * ring of skirt vertices hung below its edges, and it is drawn with one of several shared index
 * buffers that skip grid vertices for distant chunks. init fills the vertex layout that
 * buildChunks uses for its buffers, so it must run first. drawChunks culls each chunk's bounding
 * sphere against the frustum, picks a level from the distance, and submits the chunk into view 0
 * with the lighting uniforms; release frees every handle the others create.
 */
#include "render/terrain_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/layer_mips.hpp"
#include "render/model_renderer.hpp"
#include "render/shaders/lighting_block.hpp"
#include "render/shaders/terrain_shaders.hpp"

namespace ve {
namespace {

// Skirt vertex numbers: top row, bottom row, left column, right column.
constexpr uint32_t kSkirtTop = kChunkGridVertices;
// Each skirt edge holds kChunkSide vertices, one under every grid vertex of that edge, laid out
// after the grid.
constexpr uint32_t kSkirtBottom = kSkirtTop + kChunkSide;
constexpr uint32_t kSkirtLeft = kSkirtBottom + kChunkSide;
constexpr uint32_t kSkirtRight = kSkirtLeft + kChunkSide;

// Colour, alpha and depth writes, depth test less, no culling (skirts face both ways), multisampling.
constexpr uint64_t kTerrainState = 0x010000400000001Full;

// Vertex number of grid row r, column c in a chunk's row-major grid.
uint16_t gridIndex(int32_t r, int32_t c) { return static_cast<uint16_t>(r * kChunkSide + c); }

}  // namespace

// Builds one level's indices: every step-th grid vertex both ways with two triangles per coarse
// cell, then skirt quads along all four edges at the same step. For example, step 2 gives 32 x 32
// cells, which is 2048 grid triangles, plus 32 x 8 = 256 skirt triangles.
std::vector<uint16_t> terrainLevelIndices(int32_t step) {
  std::vector<uint16_t> out;
  const auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
    out.push_back(static_cast<uint16_t>(a));
    out.push_back(static_cast<uint16_t>(b));
    out.push_back(static_cast<uint16_t>(c));
  };
  for (int32_t r = 0; r < kChunkCells; r += step) {
    for (int32_t c = 0; c < kChunkCells; c += step) {
      const uint16_t p = gridIndex(r, c), q = gridIndex(r, c + step), s = gridIndex(r + step, c + step),
                     t = gridIndex(r + step, c);
      tri(p, q, s);
      tri(p, s, t);
    }
  }
  const uint32_t last = kChunkCells;  // 64
  for (uint32_t c = 0; c < last; c += static_cast<uint32_t>(step)) {
    const uint32_t e = c + static_cast<uint32_t>(step);
    // Top edge: grid vertices c and e of row 0 are joined to the skirt vertices beneath them.
    tri(c, kSkirtTop + c, kSkirtTop + e);
    tri(c, kSkirtTop + e, e);
    const uint32_t bottom = last * kChunkSide;  // 4160, first vertex of the last grid row
    tri(bottom + c, bottom + e, kSkirtBottom + e);
    tri(bottom + c, kSkirtBottom + e, kSkirtBottom + c);
    tri(kChunkSide * c, kChunkSide * e, kSkirtLeft + e);
    tri(kChunkSide * c, kSkirtLeft + e, kSkirtLeft + c);
    tri(kChunkSide * c + last, kSkirtRight + c, kSkirtRight + e);
    tri(kChunkSide * c + last, kSkirtRight + e, kChunkSide * e + last);
  }
  return out;
}

// Fills the 65 x 65 grid from the map's height and splat arrays, adds the skirts, and returns the
// chunk's bounding sphere; the vertex buffer is left to the caller.
TerrainChunk buildChunkVertices(const MapData& map, int32_t chunkRow, int32_t chunkColumn,
                                std::vector<TerrainVertex>& vertices) {
  vertices.assign(kChunkVertices, TerrainVertex{});
  TerrainChunk chunk;
  const int32_t size = std::max(map.size, 0);
  const int32_t verts = size + 1;
  // A height or splat array shorter than (size + 1)^2 is ignored entirely, so heights and splat
  // weights become 0.
  const bool complete = map.heights.size() >= static_cast<size_t>(verts) * static_cast<size_t>(verts);
  const bool splatComplete = map.splat.size() >= static_cast<size_t>(verts) * static_cast<size_t>(verts);
  // Clamps both coordinates into the map, so normals at the border reuse the edge height.
  const auto index = [&](int32_t x, int32_t y) {
    return static_cast<size_t>(std::clamp(y, 0, size)) * static_cast<size_t>(verts) +
           static_cast<size_t>(std::clamp(x, 0, size));
  };
  const auto height = [&](int32_t x, int32_t y) { return complete ? map.heights[index(x, y)] : 0.0f; };

  const int32_t x0 = kChunkCells * chunkColumn;
  const int32_t y0 = kChunkCells * chunkRow;
  float lowest = 1e30f, highest = -1e30f;
  for (int32_t r = 0; r < kChunkSide; ++r) {
    for (int32_t c = 0; c < kChunkSide; ++c) {
      // Grid points past the map's far edge are pinned to it, so a partial chunk repeats its last
      // row and column.
      const int32_t x = std::min(size, x0 + c);
      const int32_t y = std::min(size, y0 + r);
      TerrainVertex& v = vertices[static_cast<size_t>(r * kChunkSide + c)];
      v.x = static_cast<float>(x);
      v.y = static_cast<float>(y);
      v.z = height(x, y);
      // Central differences across two metres: heights of 1 to the left and 3 to the right give nx
      // = -2, and (-2, 0, 2) normalizes to (-0.707, 0, 0.707).
      float nx = height(x - 1, y) - height(x + 1, y);
      float ny = height(x, y - 1) - height(x, y + 1);
      float nz = 2.0f;
      const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
      v.nx = nx / length;
      v.ny = ny / length;
      v.nz = nz / length;
      v.splat = splatComplete ? map.splat[index(x, y)] : 0u;
      lowest = std::min(lowest, v.z);
      highest = std::max(highest, v.z);
    }
  }
  const auto skirt = [&](uint32_t first, int32_t k, int32_t r, int32_t c) {
    TerrainVertex v = vertices[static_cast<size_t>(r * kChunkSide + c)];
    // A skirt vertex copies its edge vertex, normal and splat included, and is lowered by
    // kSkirtDepth.
    v.z -= kSkirtDepth;
    vertices[first + static_cast<uint32_t>(k)] = v;
  };
  for (int32_t k = 0; k < kChunkSide; ++k) {
    skirt(kSkirtTop, k, 0, k);
    skirt(kSkirtBottom, k, kChunkCells, k);
    skirt(kSkirtLeft, k, k, 0);
    skirt(kSkirtRight, k, k, kChunkCells);
  }
  // A chunk on the far edge of the map is narrower one way than the other: the sphere takes both
  // sides, or the frustum drops chunks still in view and the clear colour shows through.
  const float w = static_cast<float>(std::min(size - x0, kChunkCells));
  const float d = static_cast<float>(std::min(size - y0, kChunkCells));
  chunk.centerX = static_cast<float>(x0) + w / 2.0f;
  chunk.centerY = static_cast<float>(y0) + d / 2.0f;
  chunk.centerZ = (lowest + highest) / 2.0f;
  const float span = highest - lowest;
  // The radius is half the box diagonal plus the skirt depth that reaches below the lowest point;
  // a flat, full 64 x 64 chunk gets about 45.25 + kSkirtDepth.
  chunk.radius = 0.5f * std::sqrt(span * span + w * w + d * d) + kSkirtDepth;
  return chunk;
}

// With distances 50, 100 and 200, a chunk at 120 gets level 2, and one beyond 200 gets level 3.
int terrainLevelFor(float distance, const std::array<float, 3>& lod) {
  if (distance <= lod[0]) return 0;
  if (distance <= lod[1]) return 1;
  if (distance <= lod[2]) return 2;
  return 3;
}

bool TerrainMesh::init() {
  layout.begin()
      .add(gfx::Attrib::Position, 3, gfx::AttribType::Float)
      .add(gfx::Attrib::Normal, 3, gfx::AttribType::Float)
      .add(gfx::Attrib::Color0, 4, gfx::AttribType::Uint8, true)
      .end();
  // The fragment source is the version head, then the shared lighting block, then the main body
  // that calls its sunLit and withFog.
  const std::string fragment =
      std::string(shaders::kTerrainFragmentHead) + shaders::kLightingBlock + shaders::kTerrainFragmentMain;
  program = gfx::createProgram(shaders::kTerrainVertex, fragment.c_str());
  s_terrain = gfx::createUniform("s_terrain", gfx::UniformType::Sampler);
  u_lightDir = gfx::createUniform("u_lightDir", gfx::UniformType::Vec4);
  u_fogColor = gfx::createUniform("u_fogColor", gfx::UniformType::Vec4);
  u_fogParams = gfx::createUniform("u_fogParams", gfx::UniformType::Vec4);
  u_camPos = gfx::createUniform("u_camPos", gfx::UniformType::Vec4);
  u_terrain = gfx::createUniform("u_terrain", gfx::UniformType::Vec4);
  for (int level = 0; level < kTerrainLevels; ++level) {
    // Level n steps by 2^n grid vertices; each level's index count is kept for the triangle tally.
    const std::vector<uint16_t> indices = terrainLevelIndices(1 << level);
    lodIndexCounts[level] = static_cast<uint32_t>(indices.size());
    lodIndexBuffers[level] =
        gfx::createIndexBuffer(indices.data(), static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
  }
  // Only the program decides success; an invalid index buffer just makes drawChunks skip every
  // chunk that would use it.
  return gfx::isValid(program);
}

void TerrainMesh::buildTextures(const std::vector<RgbaImage>& images) {
  // Rebuilding replaces the old array, and an empty image list leaves no texture.
  if (gfx::isValid(layerTexture)) gfx::destroy(layerTexture);
  layerTexture = {};
  if (images.empty()) return;
  const std::vector<uint8_t> data = layerMipChains(images, kTerrainTextureSize);
  // An array even of one layer: the shader samples a sampler2DArray.
  layerTexture = gfx::createTexture2D(kTerrainTextureSize, kTerrainTextureSize, true,
                                      static_cast<uint16_t>(images.size()), gfx::TextureFormat::RGBA8,
                                      gfx::kTextureArray | kLayerSamplerFlags, data.data(),
                                      static_cast<uint32_t>(data.size()));
}

void TerrainMesh::buildChunks(const MapData& map) {
  for (const TerrainChunk& chunk : chunks)
    if (gfx::isValid(chunk.vertexBuffer)) gfx::destroy(chunk.vertexBuffer);
  chunks.clear();
  // The grid is ceil(size / 64) chunks each way; size 200 gives 4 x 4 chunks, with the last row
  // and column partial.
  if (map.size <= 0) return;
  const int32_t n = (map.size + kChunkCells - 1) / kChunkCells;
  std::vector<TerrainVertex> vertices;
  chunks.reserve(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t column = 0; column < n; ++column) {
      TerrainChunk chunk = buildChunkVertices(map, row, column, vertices);
      chunk.vertexBuffer = gfx::createVertexBuffer(
          vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(TerrainVertex)), layout);
      chunks.push_back(chunk);
    }
  }
}

void TerrainMesh::drawChunks(TerrainDrawCounts& counts, const FrustumPlanes& planes,
                             const TerrainLighting& lighting, float inverseTileSize, float maxSlope,
                             const std::array<float, 3>& lodDistances) const {
  // Chunks are counted before culling, even when nothing can be drawn.
  counts.chunks += static_cast<int32_t>(chunks.size());
  // Nothing is submitted from buffers that were never made.
  if (!gfx::isValid(program)) return;
  // z is the cosine of the steepest allowed slope angle, so maxSlope 1 gives 0.707, which is 45
  // degrees; y stays 0, which keeps the steep-slope tint off.
  const float terrain[4] = {inverseTileSize, 0.0f, 1.0f / std::sqrt(1.0f + maxSlope * maxSlope), 0.0f};
  const float* cam = lighting.camPos;
  for (const TerrainChunk& chunk : chunks) {
    if (!gfx::isValid(chunk.vertexBuffer)) continue;
    if (!sphereInFrustum(planes, chunk.centerX, chunk.centerY, chunk.centerZ, chunk.radius)) continue;
    const float dx = chunk.centerX - cam[0], dy = chunk.centerY - cam[1], dz = chunk.centerZ - cam[2];
    // Distance is measured to the sphere's near half rather than its centre, so a large chunk
    // refines sooner; it is never negative.
    const float distance = std::max(0.0f, std::sqrt(dx * dx + dy * dy + dz * dz) - 0.5f * chunk.radius);
    const int level = terrainLevelFor(distance, lodDistances);
    if (!gfx::isValid(lodIndexBuffers[level])) continue;
    gfx::setUniform(u_lightDir, lighting.lightDir);
    gfx::setUniform(u_fogColor, lighting.fogColor);
    gfx::setUniform(u_fogParams, lighting.fogParams);
    gfx::setUniform(u_camPos, lighting.camPos);
    gfx::setUniform(u_terrain, terrain);
    gfx::setTexture(0, s_terrain, layerTexture);
    gfx::setVertexBuffer(chunk.vertexBuffer);
    gfx::setIndexBuffer(lodIndexBuffers[level]);
    gfx::setState(kTerrainState);
    gfx::submit(0, program);
    ++counts.chunksDrawn;
    counts.triangles += lodIndexCounts[level] / 3;
  }
}

void TerrainMesh::drawChunks(TerrainDrawCounts& counts, const FrustumPlanes& planes,
                             const ModelRenderer& lighting, float inverseTileSize, float maxSlope,
                             const std::array<float, 3>& lodDistances) const {
  drawChunks(counts, planes,
             TerrainLighting{lighting.lightDir.data(), lighting.fogColor.data(), lighting.fogParams.data(),
                             lighting.camPos.data()},
             inverseTileSize, maxSlope, lodDistances);
}

// Resets each handle after destroying it, so calling release again destroys nothing.
void TerrainMesh::release() {
  for (const TerrainChunk& chunk : chunks)
    if (gfx::isValid(chunk.vertexBuffer)) gfx::destroy(chunk.vertexBuffer);
  chunks.clear();
  for (gfx::IndexBufferHandle& buffer : lodIndexBuffers) {
    if (gfx::isValid(buffer)) gfx::destroy(buffer);
    buffer = {};
  }
  lodIndexCounts = {};
  if (gfx::isValid(layerTexture)) gfx::destroy(layerTexture);
  layerTexture = {};
  if (gfx::isValid(program)) gfx::destroy(program);
  program = {};
  for (gfx::UniformHandle* uniform :
       {&s_terrain, &u_lightDir, &u_fogColor, &u_fogParams, &u_camPos, &u_terrain}) {
    if (gfx::isValid(*uniform)) gfx::destroy(*uniform);
    *uniform = {};
  }
}

}  // namespace ve

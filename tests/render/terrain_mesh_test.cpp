// The terrain on the recording back end: level index lists, chunk vertices and spheres, levels
// by distance, culling, and what a mesh without a program or textures submits; and on OpenGL,
// the ground lit and fogged as the models are.
#include "render/terrain_mesh.hpp"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/gfx_frame.hpp"
#include "platform/gfx_recording.hpp"
#include "render/renderer.hpp"
#include "tests/render/open_planes.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

MapData mapOf(int32_t size, float height) {
  MapData map;
  map.size = size;
  map.verts = size + 1;
  map.heights.assign(static_cast<size_t>(map.verts) * map.verts, height);
  map.splat.assign(map.heights.size(), 0x000000FFu);
  return map;
}

struct Lighting {
  float lightDir[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  float fogColor[4] = {0.5f, 0.5f, 0.5f, 100.0f};
  float fogParams[4] = {0.01f, 1.0f, 0.4f, 0.6f};
  float camPos[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  TerrainLighting view() const { return {lightDir, fogColor, fogParams, camPos}; }
};

TEST(TerrainLevelIndices, CountsPerLevelAndEveryIndexInsideTheChunk) {
  const uint32_t expected[] = {26112, 6912, 1920, 576};
  for (int level = 0; level < 4; ++level) {
    const std::vector<uint16_t> indices = terrainLevelIndices(1 << level);
    EXPECT_EQ(indices.size(), expected[level]) << level;
    for (const uint16_t i : indices) ASSERT_LT(i, kChunkVertices);
  }
  // The first grid triangles and the first top skirt pair of level 1 (step 2).
  const std::vector<uint16_t> coarse = terrainLevelIndices(2);
  EXPECT_EQ((std::vector<uint16_t>(coarse.begin(), coarse.begin() + 6)),
            (std::vector<uint16_t>{0, 2, 132, 0, 132, 130}));
  const size_t skirts = 32 * 32 * 6;
  EXPECT_EQ((std::vector<uint16_t>(coarse.begin() + skirts, coarse.begin() + skirts + 6)),
            (std::vector<uint16_t>{0, 4225, 4227, 0, 4227, 2}));
}

TEST(ChunkVertices, FlatMapNormalsUpAndFullChunkRadius) {
  const MapData map = mapOf(128, 3.0f);
  std::vector<TerrainVertex> vertices;
  const TerrainChunk chunk = buildChunkVertices(map, 1, 0, vertices);
  ASSERT_EQ(vertices.size(), kChunkVertices);
  for (size_t i = 0; i < kChunkGridVertices; ++i) {
    EXPECT_FLOAT_EQ(vertices[i].nz, 1.0f);
    EXPECT_FLOAT_EQ(vertices[i].z, 3.0f);
  }
  EXPECT_FLOAT_EQ(chunk.centerX, 32.0f);
  EXPECT_FLOAT_EQ(chunk.centerY, 96.0f);
  EXPECT_FLOAT_EQ(chunk.centerZ, 3.0f);
  EXPECT_NEAR(chunk.radius, std::sqrt(0.5f * 64.0f * 64.0f) + 4.0f, 1e-4f);  // about 49.25
  EXPECT_NEAR(chunk.radius, 49.25f, 0.01f);
  // Skirts copy their grid vertex 4 m lower: top row, bottom row, left and right columns.
  EXPECT_FLOAT_EQ(vertices[4225 + 7].x, vertices[7].x);
  EXPECT_FLOAT_EQ(vertices[4225 + 7].z, -1.0f);
  EXPECT_FLOAT_EQ(vertices[4290 + 7].y, vertices[64 * 65 + 7].y);
  EXPECT_FLOAT_EQ(vertices[4355 + 9].y, vertices[9 * 65].y);
  EXPECT_FLOAT_EQ(vertices[4420 + 9].x, vertices[9 * 65 + 64].x);
  EXPECT_EQ(vertices[4420 + 9].splat, 0x000000FFu);
}

TEST(ChunkVertices, ASixtyMetreMapIsOneChunkCollapsedOntoItsEdge) {
  MapData map = mapOf(60, 0.0f);
  std::vector<TerrainVertex> vertices;
  const TerrainChunk chunk = buildChunkVertices(map, 0, 0, vertices);
  for (int c = 61; c <= 64; ++c) EXPECT_FLOAT_EQ(vertices[static_cast<size_t>(c)].x, 60.0f) << c;
  EXPECT_FLOAT_EQ(vertices[64 * 65].y, 60.0f);
  EXPECT_FLOAT_EQ(chunk.centerX, 30.0f);
  EXPECT_FLOAT_EQ(chunk.centerY, 30.0f);
  EXPECT_NEAR(chunk.radius, std::sqrt(0.5f * 60.0f * 60.0f) + 4.0f, 1e-4f);
}

// The frustum culls a chunk by its sphere: every vertex it draws, skirts included, lies inside.
// The chunks along the far edges of a map whose side is not a multiple of 64 are narrower one
// way than the other (150 = 2 x 64 + 22, 600 = 9 x 64 + 24).
TEST(ChunkVertices, EverySphereHoldsItsWholeChunk) {
  for (const int32_t size : {150, 600, 60, 64, 65}) {
    MapData map = mapOf(size, 0.0f);
    for (int32_t y = 0; y <= size; ++y)
      for (int32_t x = 0; x <= size; ++x)
        map.heights[static_cast<size_t>(y) * map.verts + x] = 0.1f * static_cast<float>(x + 2 * y);
    const int32_t n = (size + kChunkCells - 1) / kChunkCells;
    std::vector<TerrainVertex> vertices;
    for (int32_t row = 0; row < n; ++row) {
      for (int32_t column = 0; column < n; ++column) {
        const TerrainChunk chunk = buildChunkVertices(map, row, column, vertices);
        float farthest = 0.0f;
        for (const TerrainVertex& v : vertices) {
          farthest =
              std::max(farthest, std::hypot(v.x - chunk.centerX, v.y - chunk.centerY, v.z - chunk.centerZ));
        }
        EXPECT_LE(farthest, chunk.radius + 1e-3f) << size << " m map, chunk " << row << ", " << column;
      }
    }
  }
}

TEST(ChunkVertices, SlopesTiltTheNormalAndCornersUseOneSidedDifferences) {
  MapData map = mapOf(64, 0.0f);
  // Height rises 1 m per column: h = x.
  for (int32_t y = 0; y <= 64; ++y)
    for (int32_t x = 0; x <= 64; ++x) map.heights[static_cast<size_t>(y) * 65 + x] = static_cast<float>(x);
  std::vector<TerrainVertex> vertices;
  const TerrainChunk chunk = buildChunkVertices(map, 0, 0, vertices);
  // Inside: (h(x-1) - h(x+1), 0, 2) = (-2, 0, 2).
  const TerrainVertex& inner = vertices[10 * 65 + 10];
  EXPECT_NEAR(inner.nx, -std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(inner.nz, std::sqrt(0.5f), 1e-5f);
  // Corner (0, 0): the missing neighbour is itself, (0 - 1, 0, 2).
  const TerrainVertex& corner = vertices[0];
  EXPECT_NEAR(corner.nx, -1.0f / std::sqrt(5.0f), 1e-5f);
  EXPECT_NEAR(corner.nz, 2.0f / std::sqrt(5.0f), 1e-5f);
  EXPECT_FLOAT_EQ(chunk.centerZ, 32.0f);
  EXPECT_NEAR(chunk.radius, std::sqrt(0.25f * 64.0f * 64.0f + 0.5f * 64.0f * 64.0f) + 4.0f, 1e-3f);
}

TEST(TerrainLevelFor, DistancesAtTheBorders) {
  const std::array<float, 3> lod{90.0f, 180.0f, 300.0f};
  EXPECT_EQ(terrainLevelFor(0.0f, lod), 0);
  EXPECT_EQ(terrainLevelFor(90.0f, lod), 0);
  EXPECT_EQ(terrainLevelFor(90.5f, lod), 1);
  EXPECT_EQ(terrainLevelFor(180.0f, lod), 1);
  EXPECT_EQ(terrainLevelFor(300.0f, lod), 2);
  EXPECT_EQ(terrainLevelFor(300.1f, lod), 3);
}

class TerrainMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(renderer_.init(nullptr, 800, 600, &error, gfx::BackendType::Recording)) << error;
  }
  void TearDown() override { mesh_.release(); }

  Renderer renderer_;
  TerrainMesh mesh_;
};

TEST_F(TerrainMeshTest, InitBuildsProgramUniformsAndLevelBuffers) {
  ASSERT_TRUE(mesh_.init());
  EXPECT_EQ(mesh_.layout.stride, 28);
  EXPECT_EQ(mesh_.lodIndexCounts, (std::array<uint32_t, 4>{26112, 6912, 1920, 576}));
  for (const gfx::IndexBufferHandle buffer : mesh_.lodIndexBuffers) EXPECT_TRUE(gfx::isValid(buffer));
  bool sawTerrainUniform = false;
  for (const auto& [idx, name] : gfx::recording().uniforms) sawTerrainUniform |= name == "u_terrain";
  EXPECT_TRUE(sawTerrainUniform);
}

TEST_F(TerrainMeshTest, TexturesMakeAMippedArrayOfOneLayerPerImage) {
  ASSERT_TRUE(mesh_.init());
  const size_t texturesBefore = gfx::recording().textures.size();
  RgbaImage grey{.width = 512, .height = 512, .pixels = std::vector<uint8_t>(512 * 512 * 4, 128)};
  mesh_.buildTextures({grey, grey, grey, grey});
  ASSERT_TRUE(gfx::isValid(mesh_.layerTexture));
  const gfx::RecordedTexture& texture = gfx::recording().textures.at(mesh_.layerTexture.idx);
  EXPECT_EQ(texture.desc.numLayers, 4);
  EXPECT_EQ(texture.desc.numMips, 10);
  EXPECT_TRUE(texture.desc.array);
  mesh_.buildTextures({grey});  // replaces the old array; one layer is still an array
  gfx::frame();                 // destruction waits for the frame
  EXPECT_EQ(gfx::recording().textures.size(), texturesBefore + 1);
  EXPECT_EQ(gfx::recording().textures.at(mesh_.layerTexture.idx).desc.numLayers, 1);
  EXPECT_TRUE(gfx::recording().textures.at(mesh_.layerTexture.idx).desc.array);
}

TEST_F(TerrainMeshTest, DrawsVisibleChunksAtTheirLevelAndCountsTriangles) {
  ASSERT_TRUE(mesh_.init());
  const MapData map = mapOf(600, 0.0f);
  mesh_.buildChunks(map);
  ASSERT_EQ(mesh_.chunks.size(), 100u);  // 10 x 10
  Lighting lighting;
  TerrainDrawCounts counts;
  const std::array<float, 3> lod{90.0f, 180.0f, 300.0f};
  mesh_.drawChunks(counts, test::openPlanes(), lighting.view(), 0.25f, 0.7f, lod);
  EXPECT_EQ(counts.chunks, 100);
  EXPECT_EQ(counts.chunksDrawn, 100);
  int64_t triangles = 0;
  for (const TerrainChunk& chunk : mesh_.chunks) {
    const float d =
        std::max(0.0f, std::hypot(chunk.centerX, chunk.centerY, chunk.centerZ) - 0.5f * chunk.radius);
    triangles += mesh_.lodIndexCounts[terrainLevelFor(d, lod)] / 3;
  }
  EXPECT_EQ(counts.triangles, triangles);

  // A plane x >= 300 keeps the chunks whose sphere reaches past it.
  FrustumPlanes half = test::openPlanes();
  half[0] = {1.0f, 0.0f, 0.0f, -300.0f};
  TerrainDrawCounts culled;
  mesh_.drawChunks(culled, half, lighting.view(), 0.25f, 0.7f, lod);
  EXPECT_EQ(culled.chunks, 100);
  EXPECT_EQ(culled.chunksDrawn, 60);  // columns 4 (reaching over 300 by its radius) to 9
  gfx::frame();                       // the draws so far
  renderer_.beginFrame(CameraRig{}, 0x000000FF);
  TerrainDrawCounts one;
  mesh_.drawChunks(one, test::openPlanes(), lighting.view(), 0.25f, 0.7f, lod);
  gfx::frame();
  const gfx::Frame& frame = gfx::recording().lastFrame;
  ASSERT_EQ(frame.draws.size(), 100u);
  const gfx::Draw& draw = frame.draws.front();
  EXPECT_EQ(draw.view, 0);
  EXPECT_EQ(draw.state, 0x010000400000001Full);
  EXPECT_EQ(draw.program, mesh_.program);
  // u_terrain = (1 / tile, 0, 1 / sqrt(1 + slope²), 0).
  bool found = false;
  for (uint32_t u = draw.uniformsBegin; u < draw.uniformsEnd; ++u) {
    const gfx::UniformValue& value = frame.uniformValues[u];
    if (gfx::recording().uniforms.at(value.handle.idx) != "u_terrain") continue;
    found = true;
    EXPECT_FLOAT_EQ(frame.uniformData[value.offset], 0.25f);
    EXPECT_FLOAT_EQ(frame.uniformData[value.offset + 1], 0.0f);
    EXPECT_NEAR(frame.uniformData[value.offset + 2], 1.0f / std::sqrt(1.49f), 1e-6f);
  }
  EXPECT_TRUE(found);
}

TEST_F(TerrainMeshTest, AMeshWithoutAProgramSubmitsNothing) {
  mesh_.buildChunks(mapOf(128, 0.0f));  // no init: no layout, program or index buffers
  Lighting lighting;
  TerrainDrawCounts counts;
  renderer_.beginFrame(CameraRig{}, 0x000000FF);
  mesh_.drawChunks(counts, test::openPlanes(), lighting.view(), 0.25f, 0.7f, {90.0f, 180.0f, 300.0f});
  gfx::frame();
  EXPECT_EQ(counts.chunksDrawn, 0);
  EXPECT_EQ(counts.chunks, 4);
  EXPECT_TRUE(gfx::recording().lastFrame.draws.empty());
}

TEST_F(TerrainMeshTest, ReleaseDestroysEverything) {
  const uint32_t buffersBefore = gfx::recording().liveVertexBuffers;
  const uint32_t indexBefore = gfx::recording().liveIndexBuffers;
  ASSERT_TRUE(mesh_.init());
  mesh_.buildChunks(mapOf(200, 1.0f));
  EXPECT_EQ(gfx::recording().liveVertexBuffers, buffersBefore + 16);
  mesh_.buildChunks(mapOf(64, 1.0f));  // a new map replaces the old chunks
  gfx::frame();                        // destruction waits for the frame
  EXPECT_EQ(gfx::recording().liveVertexBuffers, buffersBefore + 1);
  mesh_.release();
  gfx::frame();
  EXPECT_EQ(gfx::recording().liveVertexBuffers, buffersBefore);
  EXPECT_EQ(gfx::recording().liveIndexBuffers, indexBefore);
  EXPECT_FALSE(gfx::isValid(mesh_.program));
  EXPECT_TRUE(mesh_.chunks.empty());
}

// Real pixels: a hidden window under the offscreen driver, a white flat ground seen from above.
class TerrainMeshGl : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    window_ = gfx::createWindow("terrain", kSize, kSize, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    std::string error;
    ASSERT_TRUE(renderer_.init(window_, kSize, kSize, &error)) << error;
    ASSERT_TRUE(mesh_.init()) << "the terrain program builds";
    RgbaImage white{.width = 512, .height = 512, .pixels = std::vector<uint8_t>(512 * 512 * 4, 255)};
    mesh_.buildTextures({white});
    mesh_.buildChunks(mapOf(64, 0.0f));
  }
  void TearDown() override {
    mesh_.release();
    renderer_.shutdown();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // The pixel at the centre: the ground at (32, 32), 10 m below the lighting's camera position.
  std::array<uint8_t, 4> centre(Lighting lighting) {
    lighting.camPos[0] = 32.0f;
    lighting.camPos[1] = 32.0f;
    lighting.camPos[2] = 10.0f;
    const CameraRig camera{.targetX = 32, .targetY = 32, .targetZ = 0, .distance = 10, .pitch = 1.2f};
    renderer_.beginFrame(camera, 0x000000FF);
    TerrainDrawCounts counts;
    mesh_.drawChunks(counts, test::openPlanes(), lighting.view(), 0.25f, 0.7f, {90.0f, 180.0f, 300.0f});
    EXPECT_GT(counts.chunksDrawn, 0);
    const auto path = folder_ / "terrain.png";
    renderer_.callback->pending = true;
    gfx::requestScreenShot(path.c_str());
    gfx::frame();
    const test::Png png = test::readPng(path);
    EXPECT_EQ(png.width, kSize);
    if (png.width != kSize) return {};
    return png.at(kSize / 2, kSize / 2);
  }

  test::TempFolder folder_;
  SDL_Window* window_ = nullptr;
  Renderer renderer_;
  TerrainMesh mesh_;
};

TEST_F(TerrainMeshGl, TheGroundIsLitAndFoggedAsTheModelsAre) {
  // Ambient 0.2 and diffuse 0.5, no fog: ground facing the sun gets 0.7, edge-on to it 0.2.
  Lighting lighting;
  lighting.fogParams[1] = 0.0f;
  lighting.fogParams[2] = 0.2f;
  lighting.fogParams[3] = 0.5f;
  EXPECT_NEAR(centre(lighting)[0], 0.7 * 255, 1.5);
  lighting.lightDir[0] = 1.0f;
  lighting.lightDir[2] = 0.0f;
  EXPECT_NEAR(centre(lighting)[0], 0.2 * 255, 1.5);
  // Fog at full strength from 0 m paints the fog colour.
  Lighting fogged;
  fogged.fogColor[0] = 0.0f;
  fogged.fogColor[1] = 1.0f;
  fogged.fogColor[2] = 0.0f;
  fogged.fogColor[3] = 0.0f;
  fogged.fogParams[0] = 10.0f;
  EXPECT_EQ(centre(fogged), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  // Starting at 9.9 m and ending 1 m later the fog is a tenth of the way to black.
  fogged.fogColor[1] = 0.0f;
  fogged.fogColor[3] = 9.9f;
  fogged.fogParams[0] = 1.0f;
  fogged.fogParams[2] = 1.0f;
  fogged.fogParams[3] = 0.0f;
  EXPECT_NEAR(centre(fogged)[0], 0.9 * 255, 2.0);
}

}  // namespace
}  // namespace ve

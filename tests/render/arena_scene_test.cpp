// The arena scene over a small archive: the static model cache, terrain layers from the region,
// placements with their tint, distance and inside culling, and what a missing or broken region
// leaves behind.
#include "render/arena_scene.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx_frame.hpp"
#include "platform/gfx_recording.hpp"
#include "render/renderer.hpp"
#include "tests/render/open_planes.hpp"
#include "tests/support/portal_fixture.hpp"
#include "tests/support/record_writers.hpp"

namespace ve {
namespace {

// Only kPost is put into the fixture's portal in SetUp, so every request for kMissing fails to
// load.
constexpr uint32_t kPost = 0x01000001;     // a 1 x 2 m upright quad
constexpr uint32_t kMissing = 0x01000099;  // not in the archive
// This is the second of region()'s two terrain texture entries. addGrassTexture makes this one
// loadable, while the first entry's id is never added.
constexpr uint32_t kGrassTexture = 0x05000010;

// An upright unit-wide quad 2 m tall, on the x-z plane of the model (model z is up).
GfxObj post() {
  GfxObj g;
  g.id = kPost;
  g.flags = 2;
  const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}, {0, 0, 2}};
  // Each corner gets one vertex whose id equals its index. All four normals point along -y.
  for (uint16_t c = 0; c < 4; ++c) {
    GfxVertex v;
    v.position = {corners[c][0], corners[c][1], corners[c][2]};
    v.normal = {0.0f, -1.0f, 0.0f};
    v.uvs = {{0.0f, 0.0f}};
    g.vertices.push_back(v);
    g.vertexIds.push_back(c);
  }
  GfxPolygon p;
  p.sidesType = 1;
  p.vertexIndices = {0, 1, 2, 3};
  // All four corners use UV 0, the only UV each vertex carries.
  p.posUvIndices = {0, 0, 0, 0};
  g.polygons.push_back(p);
  return g;
}

Region region() {
  Region r;
  r.heights.assign(256, 0.0f);
  // The biome layers ask for Grassland, which is listed here. They also ask for Mountains, which
  // is not, so that layer has nothing to resolve to.
  r.terrainTypes = {{"Grassland", 3, {}}, {"Dirt", 4, {}}};
  r.terrainTextures = {{0, 0x05000001, 0, 0, 0}, {0, kGrassTexture, 0, 0, 0}};
  return r;
}

MapData flatMap(int32_t size) {
  MapData map;
  map.size = size;
  // A map of size cells has size + 1 vertices per side, so heights and splat hold (size + 1)^2
  // entries. For example, 64 gives 65 x 65 = 4225.
  map.verts = size + 1;
  map.heights.assign(static_cast<size_t>(map.verts) * map.verts, 0.0f);
  map.splat.assign(map.heights.size(), 0xFFu);
  return map;
}

class ArenaSceneTest : public test::PortalFixture {
 protected:
  void SetUp() override {
    std::string error;
    // The Recording back end keeps what is submitted in gfx::recording(). The tests read that back
    // as frames, draws and textures.
    ASSERT_TRUE(renderer_.init(nullptr, 64, 64, &error, gfx::BackendType::Recording)) << error;
    ASSERT_TRUE(modelRenderer_.init());
    // The post is in the archive before any scene exists, so every test can bake it.
    portal_.add(kPost, test::gfxObjRecord(post()));
  }
  void TearDown() override {
    // Teardown runs in dependence order: first the scene, which was built over the model renderer,
    // then the model renderer, and last the renderer.
    scene_.reset();
    modelRenderer_.shutdown();
    renderer_.shutdown();
  }
  void addGrassTexture() {
    RenderSurface rs;
    rs.width = 2;
    rs.height = 2;
    rs.format = PixelFormat::kA8R8G8B8;
    rs.data.assign(16, 0);
    // Each pixel is four bytes. Byte 1 of every pixel is 200, which is what the layer texture's
    // pixels[1] is later checked against, and byte 3 is set just below.
    for (size_t i = 0; i < 16; i += 4) rs.data[i + 1] = 200;  // green
    for (size_t i = 3; i < 16; i += 4) rs.data[i] = 255;
    portal_.add(0x06000010, test::renderSurfaceRecord(rs));
    SurfaceTexture t;
    t.id = kGrassTexture;
    t.renderSurfaces = {0x06000010};
    portal_.add(kGrassTexture, test::surfaceTextureRecord(t));
  }
  ArenaScene& scene() {
    // The scene is built on first use, after open(). Tests that add records, such as the grass
    // texture and the region, add them before calling scene().
    if (!scene_) {
      open();
      scene_ = std::make_unique<ArenaScene>(cache_.get(), &modelRenderer_);
    }
    return *scene_;
  }
  // y, yaw and scale keep Placement's defaults. Tests that need them set them afterwards.
  static Placement placement(uint32_t model, float x, float z, PlacementCategory category) {
    Placement p;
    p.model = model;
    p.x = x;
    p.z = z;
    p.category = category;
    return p;
  }

  Renderer renderer_;
  ModelRenderer modelRenderer_;
  std::unique_ptr<ArenaScene> scene_;
};

TEST(PlacementTint, VariesForPlantsOnly) {
  // Rocks and lifestones stay at 1 wherever they stand. The plant tint is 0.88 plus 0.12 times a
  // sine of the position, so it stays within 0.76 to 1.0.
  EXPECT_FLOAT_EQ(placementTint(PlacementCategory::Rock, 0.0f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(placementTint(PlacementCategory::Tree, 0.0f, 0.0f), 0.88f);
  EXPECT_FLOAT_EQ(placementTint(PlacementCategory::Lifestone, 10.0f, 3.0f), 1.0f);
  EXPECT_FLOAT_EQ(placementTint(PlacementCategory::Bush, 10.0f, 3.0f),
                  0.88f + 0.12f * std::sin(0.21f + 1.3f));
}

TEST_F(ArenaSceneTest, AFailingIdIsBakedOnceAndRecordedOnce) {
  ArenaScene& s = scene();
  // Asking twice for a failing id returns an unloaded entry both times but logs a single error.
  // That error is prefixed with the id as eight hex digits.
  EXPECT_FALSE(s.model(kMissing).loaded);
  EXPECT_FALSE(s.model(kMissing).loaded);
  ASSERT_EQ(s.loadErrors().size(), 1u);
  EXPECT_EQ(s.loadErrors()[0].rfind("01000099: ", 0), 0u) << s.loadErrors()[0];
  // A model that failed still gets a default footprint: a half-width of 0.4 and a height of 1 m,
  // with valid false.
  const ModelFootprint missing = s.footprint(kMissing);
  EXPECT_FALSE(missing.valid);
  EXPECT_FLOAT_EQ(missing.halfX, 0.4f);
  EXPECT_FLOAT_EQ(missing.height, 1.0f);
  EXPECT_TRUE(s.model(kPost).loaded);
  const ModelFootprint footprint = s.footprint(kPost);
  EXPECT_TRUE(footprint.valid);
  EXPECT_FLOAT_EQ(footprint.height, 2.0f);
  // The failed id and the loaded id each keep an entry in models().
  EXPECT_EQ(s.models().size(), 2u);
}

TEST_F(ArenaSceneTest, EntriesStayPutWhileLaterIdsAreBaked) {
  ArenaScene& s = scene();
  // This reference must stay valid while 0x200 = 512 more ids are baked. So the cache cannot keep
  // its entries in storage that moves them as it grows.
  const SceneModel& held = s.model(kPost);
  const BakedModel* address = &held.model;
  for (uint32_t id = 0x01000100; id < 0x01000300; ++id) s.model(id);  // every one of them fails
  EXPECT_EQ(&s.model(kPost).model, address);
  EXPECT_TRUE(held.loaded);
  EXPECT_FLOAT_EQ(held.model.height, 2.0f);
}

TEST_F(ArenaSceneTest, BuildFromMapPlacesLoadedModelsWithTintAndSmallFlags) {
  ArenaScene& s = scene();
  MapData map = flatMap(64);
  map.placements = {placement(kPost, 0.0f, 0.0f, PlacementCategory::Tree),
                    placement(kPost, 5.0f, 6.0f, PlacementCategory::OtherScatter),
                    placement(kPost, 7.0f, 8.0f, PlacementCategory::Rock),
                    placement(kMissing, 1.0f, 1.0f, PlacementCategory::Rock),
                    placement(kPost, 9.0f, 9.0f, PlacementCategory::Lifestone)};
  // Placement y becomes the instance's z. The placement's ground x and z become the instance's x
  // and y, with z up.
  map.placements[2].y = 3.5f;
  map.placements[2].yaw = 1.25f;
  map.placements[2].scale = 1.5f;
  s.buildFromMap(map);
  const SceneModel& entry = s.model(kPost);
  // Of the five placements, the one for kMissing is skipped, leaving four for the post.
  ASSERT_EQ(entry.placed.size(), 4u);  // the lifestone too, drawn like any prop
  // Only the OtherScatter placement is flagged small, in placement order.
  EXPECT_EQ(entry.smallFlags, (std::vector<uint8_t>{0, 1, 0, 0}));
  EXPECT_FLOAT_EQ(entry.placed[0].tintR, 0.88f);
  const ModelInstance& rock = entry.placed[2];
  EXPECT_FLOAT_EQ(rock.tintR, 1.0f);
  EXPECT_FLOAT_EQ(rock.x, 7.0f);
  EXPECT_FLOAT_EQ(rock.y, 8.0f);
  EXPECT_FLOAT_EQ(rock.z, 3.5f);
  EXPECT_FLOAT_EQ(rock.yaw, 1.25f);
  EXPECT_FLOAT_EQ(rock.scale, 1.5f);
  EXPECT_FLOAT_EQ(entry.placed[3].tintG, 1.0f);
  // A 64-cell map fits in one terrain chunk.
  EXPECT_EQ(s.terrain().chunks.size(), 1u);

  s.setSkipLifestones(true);
  // Rebuilding replaces the instances rather than adding to them. With lifestones skipped, only
  // three remain.
  s.buildFromMap(map);
  EXPECT_EQ(s.model(kPost).placed.size(), 3u);
}

TEST_F(ArenaSceneTest, DrawCullsByGroundDistanceAndCountsDraws) {
  ArenaScene& s = scene();
  MapData map = flatMap(64);
  // The two small props lie on either side of a cut-off between 109 and 111 m, and the two trees
  // on either side of one between 339 and 341 m. Distances are measured along the ground from the
  // camera above the origin.
  map.placements = {placement(kPost, 109.0f, 0.0f, PlacementCategory::OtherScatter),
                    placement(kPost, 111.0f, 0.0f, PlacementCategory::OtherScatter),
                    placement(kPost, 339.0f, 0.0f, PlacementCategory::Tree),
                    placement(kPost, 0.0f, 341.0f, PlacementCategory::Tree)};
  s.buildFromMap(map);
  modelRenderer_.camPos = {0.0f, 0.0f, 50.0f, 0.0f};  // height does not count
  renderer_.beginFrame(CameraRig{}, 0x000000FF);
  const SceneDrawStats stats = s.draw(test::openPlanes(), 0.125f, 0.7f);
  gfx::frame();
  EXPECT_EQ(stats.instances, 4);
  EXPECT_EQ(stats.drawn, 2);
  EXPECT_EQ(stats.chunks, 1);
  EXPECT_EQ(stats.chunksDrawn, 1);
  EXPECT_EQ(stats.draws, 2);  // one chunk, one model
  EXPECT_GT(stats.triangles, 0);
  ASSERT_EQ(s.model(kPost).visible.size(), 2u);
  EXPECT_FLOAT_EQ(s.model(kPost).visible[0].x, 109.0f);
  EXPECT_FLOAT_EQ(s.model(kPost).visible[1].x, 339.0f);
  // The terrain goes first, then the props, all on view 0.
  const gfx::Frame& frame = gfx::recording().lastFrame;
  ASSERT_EQ(frame.draws.size(), 2u);
  EXPECT_EQ(frame.draws[0].program, s.terrain().program);
  EXPECT_EQ(frame.draws[1].program, modelRenderer_.program);
  // Both visible posts go out as one instanced draw.
  EXPECT_EQ(frame.draws[1].instances.num, 2u);
}

TEST_F(ArenaSceneTest, PropsTheCameraIsInsideAreHidden) {
  ArenaScene& s = scene();
  MapData map = flatMap(64);
  map.placements = {placement(kPost, 10.0f, 10.0f, PlacementCategory::Rock)};
  s.buildFromMap(map);
  modelRenderer_.camPos = {10.5f, 10.2f, 1.0f, 0.0f};  // 0.2 m off the quad, within the margin
  SceneDrawStats stats = s.draw(test::openPlanes(), 0.125f, 0.7f);
  // The camera stands inside the post's box, so the post counts as hidden and is not drawn.
  EXPECT_EQ(s.hiddenCount(), 1);
  EXPECT_EQ(stats.drawn, 0);
  s.countHidden(2);  // what the shell hides of its own joins the count until the next draw
  EXPECT_EQ(s.hiddenCount(), 3);
  // With inside culling off, the next draw resets the hidden count and draws the post again.
  s.setInsideCulling(false, 0.75f);
  stats = s.draw(test::openPlanes(), 0.125f, 0.7f);
  EXPECT_EQ(s.hiddenCount(), 0);
  EXPECT_EQ(stats.drawn, 1);
  // Culling is back on with a 0.1 m margin, and the camera 0.2 m from the quad is now outside it,
  // so nothing is hidden.
  s.setInsideCulling(true, 0.1f);
  stats = s.draw(test::openPlanes(), 0.125f, 0.7f);
  EXPECT_EQ(s.hiddenCount(), 0);
}

TEST_F(ArenaSceneTest, LoadBiomeTexturesLayersFromTheRegionAndGreysTheUnknown) {
  addGrassTexture();
  portal_.add(kRegionId, test::regionRecord(region()));
  Biome biome;
  // Grassland resolves through the region. Mountains does not, so that layer is filled grey and
  // reported as an error.
  biome.terrain.layers = {{"open", "Grassland"}, {"rock", "Mountains"}};
  // The chest model is loaded by loadBiome itself.
  biome.interactables.chest.id = kPost;
  std::string error;
  EXPECT_TRUE(scene().loadBiome(biome, &error)) << error;
  EXPECT_TRUE(scene().terrainReady());
  EXPECT_TRUE(gfx::isValid(scene().terrain().program));
  ASSERT_TRUE(gfx::isValid(scene().terrain().layerTexture));
  const gfx::RecordedTexture& texture = gfx::recording().textures.at(scene().terrain().layerTexture.idx);
  EXPECT_EQ(texture.desc.numLayers, 2);
  EXPECT_EQ(texture.desc.width, 512);
  EXPECT_EQ(texture.pixels[1], 200);  // layer 0 from the grass texture (the last one listed wins)
  ASSERT_EQ(scene().loadErrors().size(), 1u);
  EXPECT_EQ(scene().loadErrors()[0], "terrain layer rock (Mountains) not found");
  EXPECT_TRUE(scene().model(kPost).loaded);  // preloaded
  // The cache holds only the chest: terrain layers add no model entries.
  EXPECT_EQ(scene().models().size(), 1u);
}

TEST_F(ArenaSceneTest, WithoutARegionTheTerrainStillGetsItsProgramAndGreyLayers) {
  Biome biome;
  biome.terrain.layers = {{"open", "Grassland"}};
  std::string error;
  // Without a region, loadBiome reports failure, but it still builds the terrain program and a
  // grey layer texture (128), which the next lines check.
  EXPECT_FALSE(scene().loadBiome(biome, &error));
  EXPECT_EQ(error, "region not found");
  EXPECT_TRUE(gfx::isValid(scene().terrain().program));
  ASSERT_TRUE(gfx::isValid(scene().terrain().layerTexture));
  EXPECT_EQ(gfx::recording().textures.at(scene().terrain().layerTexture.idx).pixels[0], 128);
  // A map built after the failed load still draws its chunk with those grey layers.
  scene().buildFromMap(flatMap(64));
  const SceneDrawStats stats = scene().draw(test::openPlanes(), 0.125f, 0.7f);
  EXPECT_EQ(stats.chunksDrawn, 1);
}

// A record too short to parse, and one whose archive entry runs past the end of the file.
class BrokenRegionTest : public ArenaSceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BrokenRegionTest, ABrokenRegionCostsTheTexturesNotTheStartUp) {
  const bool pastTheEnd = GetParam();
  // In the short case, three bytes are handed over as the region. In the past-the-end case, a
  // whole record is stored, but the portal is told the entry is 1 MiB longer than the file, so
  // reading it runs past the end.
  const test::Bytes record = pastTheEnd ? test::regionRecord(region()) : test::Bytes{1, 2, 3};
  portal_.add(kRegionId, record);
  if (pastTheEnd) portal_.faults.entrySizes[kRegionId] = static_cast<uint32_t>(record.size()) + (1u << 20);
  Biome biome;
  biome.terrain.layers = {{"open", "Grassland"}};
  std::string error;
  EXPECT_FALSE(scene().loadBiome(biome, &error));
  // Either way, the error starts with the region id in hex, and the same text is the scene's only
  // load error.
  EXPECT_EQ(error.rfind("region 13000000: ", 0), 0u) << error;
  if (pastTheEnd) {
    EXPECT_EQ(error, "region 13000000: block past end of file");
  }
  ASSERT_EQ(scene().loadErrors().size(), 1u);
  EXPECT_EQ(scene().loadErrors()[0], error);
  // The terrain is still ready, with grey layers, so start-up goes on.
  EXPECT_TRUE(scene().terrainReady());
  ASSERT_TRUE(gfx::isValid(scene().terrain().layerTexture));
  EXPECT_EQ(gfx::recording().textures.at(scene().terrain().layerTexture.idx).pixels[0], 128);
}

INSTANTIATE_TEST_SUITE_P(ShortOrPastTheEnd, BrokenRegionTest, ::testing::Bool());

TEST_F(ArenaSceneTest, AMapBuiltBeforeAnyBiomeStillDrawsFromRealBuffers) {
  ArenaScene& s = scene();
  // No biome has been loaded, so the terrain must make its own buffers and layers.
  s.buildFromMap(flatMap(128));
  EXPECT_TRUE(s.terrainReady());
  renderer_.beginFrame(CameraRig{}, 0x000000FF);
  const SceneDrawStats stats = s.draw(test::openPlanes(), 0.125f, 0.7f);
  gfx::frame();
  // 128 cells in chunks of 64 cells each gives 2 x 2 = 4 chunks.
  EXPECT_EQ(stats.chunks, 4);
  for (const gfx::Draw& draw : gfx::recording().lastFrame.draws) {
    EXPECT_TRUE(gfx::isValid(draw.vertices.handle));
    EXPECT_TRUE(gfx::isValid(draw.indices.handle));
    EXPECT_TRUE(gfx::isValid(draw.textures[0].texture));
  }
}

TEST_F(ArenaSceneTest, ReleaseGpuEmptiesTheCacheAndTheTerrain) {
  ArenaScene& s = scene();
  s.model(kPost);
  s.buildFromMap(flatMap(64));
  // This count is taken after the post and the chunk have been built, so the release below can be
  // measured against both.
  const uint32_t buffers = gfx::recording().liveVertexBuffers;
  s.releaseGpu();
  gfx::frame();  // destruction may wait for the frame that could still draw them
  EXPECT_TRUE(s.models().empty());
  EXPECT_FALSE(s.terrainReady());
  EXPECT_EQ(gfx::recording().liveVertexBuffers, buffers - 2);  // the post and the one chunk
  // The index went with the entries: asking again bakes a new one.
  EXPECT_TRUE(s.model(kPost).loaded);
  // Only kPost is back; the earlier entries are not restored.
  EXPECT_EQ(s.models().size(), 1u);
}

}  // namespace
}  // namespace ve

// Static models from real archives: the rest row, heights, part boxes and footprints, the failure
// texts and re-baking an uploaded model.
#include "render/static_model.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx_recording.hpp"
#include "render/baked_model.hpp"
#include "render/model_renderer.hpp"
#include "tests/support/portal_fixture.hpp"
#include "tests/support/record_writers.hpp"

namespace ve {
namespace {

constexpr uint32_t kTrunk = 0x01000010;
constexpr uint32_t kCrown = 0x01000011;
constexpr uint32_t kMissingObj = 0x01000099;
constexpr uint32_t kTree = 0x02000010;

// One polygon through the eight corners of the box (only its vertices matter here).
GfxObj box(uint32_t id, std::array<float, 3> lo, std::array<float, 3> hi) {
  std::vector<std::array<float, 3>> corners;
  for (int c = 0; c < 8; ++c)
    corners.push_back({c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]});
  return test::onePolygonObj(id, corners);
}

// A tree: a narrow trunk and a wide crown set crownZ above the origin; a third part has no mesh.
ve::Setup tree(float crownZ) {
  ve::Setup s;
  s.id = kTree;
  s.parts = {kTrunk, kCrown, kMissingObj};
  AnimFrame rest;
  rest.partFrames.resize(3);
  rest.partFrames[1].origin = {0, 0, crownZ};
  s.placements[101] = rest;
  return s;
}

class StaticModelTest : public test::PortalFixture {
 protected:
  void SetUp() override {
    portal_.add(kTrunk, test::gfxObjRecord(box(kTrunk, {-0.2f, -0.3f, 0.0f}, {0.2f, 0.3f, 1.3f})));
    portal_.add(kCrown, test::gfxObjRecord(box(kCrown, {-2.0f, -1.5f, 0.0f}, {2.0f, 1.5f, 1.0f})));
  }
  void addTree(float crownZ) { portal_.add(kTree, test::setupRecord(tree(crownZ))); }

  BakedModel model_;
  std::string error_;
};

TEST_F(StaticModelTest, AGfxObjBakesOnePartWithTheIdentityRow) {
  portal_.add(0x01000020, test::gfxObjRecord(box(0x01000020, {-1, -0.5f, 0}, {3, 0.5f, 1})));
  open();
  ASSERT_TRUE(bakeStaticModel(*cache_, 0x01000020, model_, &error_)) << error_;
  EXPECT_EQ(model_.name, "01000020");
  EXPECT_EQ(model_.setupId, 0x01000020u);
  const BakedAnimation& a = model_.animation;
  EXPECT_EQ(a.partCount, 1u);
  EXPECT_EQ(a.rowCount, 1u);
  EXPECT_EQ(a.rows, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
  ASSERT_EQ(a.clips.size(), 1u);
  EXPECT_EQ(a.clips[0].name, "rest");
  EXPECT_EQ(a.clips[0].frameCount, 1u);
  EXPECT_EQ(a.clips[0].duration, 1.0f);
  EXPECT_EQ(model_.clipSlots, (std::array<int32_t, kClipSlotCount>{0, 0, 0, 0, 0, -1, -1, -1, -1, -1}));
  EXPECT_EQ(model_.walkSpeed, 1.2f);
  EXPECT_EQ(model_.runSpeed, 3.5f);
  EXPECT_EQ(model_.bakeMs, 0.0);
  const ModelFootprint& f = model_.footprint;
  EXPECT_TRUE(f.valid);
  EXPECT_FLOAT_EQ(f.offsetX, 1);
  EXPECT_FLOAT_EQ(f.offsetZ, 0);
  EXPECT_FLOAT_EQ(f.halfX, 2);
  EXPECT_FLOAT_EQ(f.halfZ, 0.5f);
  EXPECT_FLOAT_EQ(f.height, 1);
  EXPECT_FLOAT_EQ(model_.height, 1);
  EXPECT_FLOAT_EQ(model_.radius, 3);
  ASSERT_EQ(model_.partBoxes.size(), 1u);
  EXPECT_EQ(model_.partBoxes[0], (std::array<float, 6>{-1, -0.5f, 0, 3, 0.5f, 1}));
}

TEST_F(StaticModelTest, HeightCountsFromTheGroundOrTheLowestPointBelowIt) {
  struct Case {
    float lowZ, highZ, height;
  };
  for (const Case& c : {Case{-0.3f, 2.0f, 2.3f}, Case{0.5f, 2.0f, 2.0f}}) {
    portal_ = test::ArchiveWriter{};
    portal_.add(0x01000030, test::gfxObjRecord(box(0x01000030, {-1, -1, c.lowZ}, {1, 1, c.highZ})));
    open();
    ASSERT_TRUE(bakeStaticModel(*cache_, 0x01000030, model_, &error_)) << error_;
    EXPECT_FLOAT_EQ(model_.height, c.height) << c.lowZ;
    EXPECT_FLOAT_EQ(model_.footprint.height, c.highZ) << c.lowZ;
  }
}

TEST_F(StaticModelTest, ATreeStandsOnItsTrunkWhenTheCrownStartsHighEnough) {
  struct Case {
    float crownZ;
    float halfX, halfZ;
  };
  // Crown from 1.3 m: above the 1.2 m band over the lowest point, so the trunk alone. From 1.0 m
  // its lowest corners are in the band and widen the footprint.
  for (const Case& c : {Case{1.3f, 0.2f, 0.3f}, Case{1.0f, 2.0f, 1.5f}}) {
    portal_ = test::ArchiveWriter{};
    SetUp();
    addTree(c.crownZ);
    open();
    ASSERT_TRUE(bakeStaticModel(*cache_, kTree, model_, &error_)) << error_;
    EXPECT_EQ(model_.name, "02000010");
    EXPECT_EQ(model_.animation.partCount, 3u);
    EXPECT_FLOAT_EQ(model_.footprint.halfX, c.halfX) << c.crownZ;
    EXPECT_FLOAT_EQ(model_.footprint.halfZ, c.halfZ) << c.crownZ;
    EXPECT_FLOAT_EQ(model_.footprint.offsetX, 0) << c.crownZ;
    EXPECT_FLOAT_EQ(model_.footprint.height, c.crownZ + 1.0f) << c.crownZ;
    EXPECT_FLOAT_EQ(model_.height, c.crownZ + 1.0f);
    EXPECT_FLOAT_EQ(model_.radius, 2.0f);
    // The part without a mesh has no box; the crown's box is where the rest pose put it.
    ASSERT_EQ(model_.partBoxes.size(), 2u);
    EXPECT_EQ(model_.partBoxes[1], (std::array<float, 6>{-2, -1.5f, c.crownZ, 2, 1.5f, c.crownZ + 1}));
    const std::array<float, 16> crown = model_.animation.restMatrix(1);
    EXPECT_FLOAT_EQ(crown[14], c.crownZ);
    EXPECT_FLOAT_EQ(crown[0], 1);
    EXPECT_EQ(model_.animation.restMatrix(7),
              (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  }
}

TEST_F(StaticModelTest, FailuresNameTheModel) {
  open();
  EXPECT_FALSE(bakeStaticModel(*cache_, 0x02000099, model_, &error_));
  EXPECT_EQ(error_, "02000099: setup not found");
  EXPECT_FALSE(model_.footprint.valid);
  EXPECT_FALSE(bakeStaticModel(*cache_, kMissingObj, model_, &error_));
  EXPECT_EQ(error_, "01000099: no geometry");
  EXPECT_FALSE(model_.footprint.valid);
  EXPECT_FALSE(bakeStaticModel(*cache_, kMissingObj, model_, nullptr));  // no error text wanted
}

TEST_F(StaticModelTest, ReBakingAnUploadedModelReleasesItsGpuObjectsAfterTheFrame) {
  addTree(1.3f);
  open();
  gfx::Init desc;
  desc.backend = gfx::BackendType::Recording;
  ASSERT_TRUE(gfx::init(desc));
  ModelRenderer renderer;
  ASSERT_TRUE(renderer.init());
  ASSERT_TRUE(bakeStaticModel(*cache_, kTree, model_, &error_)) << error_;
  renderer.upload(model_);
  ASSERT_TRUE(gfx::isValid(model_.vertexBuffer));
  const size_t textures = gfx::recording().textures.size();
  ASSERT_TRUE(bakeStaticModel(*cache_, kTrunk, model_, &error_)) << error_;
  EXPECT_FALSE(gfx::isValid(model_.vertexBuffer));
  EXPECT_FALSE(gfx::isValid(model_.indexBuffer));
  EXPECT_FALSE(gfx::isValid(model_.layerTexture));
  EXPECT_FALSE(gfx::isValid(model_.animTexture));
  // This frame may still draw them: gone only once it is submitted.
  EXPECT_EQ(gfx::recording().liveVertexBuffers, 1u);
  gfx::frame();
  EXPECT_EQ(gfx::recording().liveVertexBuffers, 0u);
  EXPECT_EQ(gfx::recording().liveIndexBuffers, 0u);
  EXPECT_EQ(gfx::recording().textures.size(), textures - 2);
  renderer.shutdown();
  gfx::shutdown();
}

}  // namespace
}  // namespace ve

// The creature batches: clip rows and blend, yaw through pi, hit-flash tint, and the gather over
// a real simulation's enemy columns with interpolation, culling and skipped rows.
#include "render/model_instances.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/baked_model.hpp"
#include "run/simulation.hpp"

namespace ve {
namespace {

AnimClip clip(uint32_t firstRow, uint32_t frameCount, float duration) {
  AnimClip c;
  c.firstRow = firstRow;
  c.frameCount = frameCount;
  c.duration = duration;
  return c;
}

TEST(ClipRows, LoopsWrapsAndBlends) {
  // 10 rows in 0.5 s, starting at row 40.
  const AnimClip c = clip(40, 10, 0.5f);
  struct Case {
    float t;
    uint32_t rowA, rowB;
    float blend;
  };
  const Case cases[] = {
      {0.525f, 40, 41, 0.5f},  // f = 10.5 wraps to 0.5
      {0.475f, 49, 40, 0.5f},  // the last row blends into the first
      {-0.05f, 49, 40, 0.0f},  // negative times wrap: c = 9
      {0.0f, 40, 41, 0.0f},   {0.1f, 42, 43, 0.0f},
  };
  for (const Case& k : cases) {
    const ClipRows rows = clipRows(c, k.t);
    EXPECT_EQ(rows.rowA, k.rowA) << k.t;
    EXPECT_EQ(rows.rowB, k.rowB) << k.t;
    EXPECT_NEAR(rows.blend, k.blend, 1e-3f) << k.t;
  }
}

TEST(ClipRows, DegenerateClipsGiveTheirFirstRow) {
  for (const AnimClip& c : {clip(7, 0, 0.5f), clip(7, 1, 0.0f), clip(7, 4, 0.0f), clip(7, 4, -1.0f)}) {
    const ClipRows rows = clipRows(c, 0.3f);
    EXPECT_EQ(rows.rowA, 7u) << c.frameCount << " " << c.duration;
    EXPECT_EQ(rows.blend, 0.0f);
  }
  // One row: A and B are the same row.
  const ClipRows single = clipRows(clip(3, 1, 1.0f), 0.7f);
  EXPECT_EQ(single.rowA, 3u);
  EXPECT_EQ(single.rowB, 3u);
}

TEST(SampleClip, PicksTheClipByIndexAndIgnoresIndicesOutsideTheList) {
  BakedAnimation animation;
  animation.clips = {clip(0, 4, 1.0f), clip(4, 10, 0.5f)};
  const ClipRows rows = sampleClip(animation, 1, 0.525f);
  EXPECT_EQ(rows.rowA, 4u);
  EXPECT_EQ(rows.rowB, 5u);
  EXPECT_NEAR(rows.blend, 0.5f, 1e-3f);
  for (int32_t index : {-1, 2, 100}) {
    const ClipRows none = sampleClip(animation, index, 0.3f);
    EXPECT_EQ(none.rowA, 0u) << index;
    EXPECT_EQ(none.rowB, 0u) << index;
    EXPECT_EQ(none.blend, 0.0f) << index;
  }
}

TEST(InterpolateYaw, TakesTheShortWayRound) {
  constexpr float kPi = std::numbers::pi_v<float>;
  // 3.1 to -3.1 passes through pi: half way is pi (or -pi), not 0.
  const float half = interpolateYaw(3.1f, -3.1f, 0.5f);
  EXPECT_NEAR(std::fabs(half), kPi, 1e-4f);
  EXPECT_NEAR(interpolateYaw(-3.1f, 3.1f, 0.5f), -kPi, 1e-4f);
  EXPECT_NEAR(interpolateYaw(0.2f, 0.6f, 0.25f), 0.3f, 1e-6f);
  EXPECT_NEAR(interpolateYaw(1.0f, 1.0f + 4 * kPi + 0.2f, 1.0f), 1.2f, 1e-4f);  // whole turns drop out
  EXPECT_NEAR(interpolateYaw(3.1f, -3.1f, 1.0f), 3.1f + (2 * kPi - 6.2f), 1e-4f);
}

TEST(FlashTint, AFullFlashGlowsRedAndNoFlashKeepsTheTint) {
  const auto full = flashTint(1, 1, 1, 1);
  EXPECT_NEAR(full[0], 1.6f, 1e-6f);
  EXPECT_NEAR(full[1], 0.3f, 1e-6f);
  EXPECT_NEAR(full[2], 0.3f, 1e-6f);
  const auto none = flashTint(0.2f, 0.5f, 0.9f, 0);
  EXPECT_EQ(none, (std::array<float, 3>{0.2f, 0.5f, 0.9f}));
}

// Models whose clip slot s holds clip s, clip s being 10 rows from row 10 s over 0.5 s.
BakedModel model(float height, float radius) {
  BakedModel m;
  m.height = height;
  m.radius = radius;
  for (int32_t s = 0; s < 5; ++s) {
    m.animation.clips.push_back(clip(static_cast<uint32_t>(10 * s), 10, 0.5f));
    m.clipSlots[static_cast<size_t>(s)] = s;
  }
  return m;
}

class GatherTest : public ::testing::Test {
 protected:
  uint32_t add(uint8_t model, float x, float z) {
    EnemySpawn spawn;
    spawn.animIndex = model;
    spawn.x = x;
    spawn.z = z;
    return simulation_.addEnemy(spawn);
  }

  Simulation simulation_{nullptr};
  std::vector<BakedModel> models_;
  std::vector<std::vector<ModelInstance>> lists_;
};

TEST_F(GatherTest, InterpolatesSwapsAxesAndAnimates) {
  models_ = {model(2, 0.5f), model(2, 0.5f)};
  const uint32_t row = add(1, 10, 20);
  EnemyColumns& e = simulation_.enemies;
  e.prevX[row] = 8, e.prevZ[row] = 16, e.prevY[row] = 1;
  e.x[row] = 10, e.z[row] = 20, e.y[row] = 3;
  e.prevFacing[row] = 3.1f, e.facing[row] = -3.1f;
  e.animState[row] = kClipRun;
  e.shownAnimTime[row] = 0.525f;
  e.scale[row] = 1.5f;
  e.tintR[row] = 1, e.tintG[row] = 1, e.tintB[row] = 1;
  e.flash[row] = 1;
  lists_.assign(5, {ModelInstance{}});  // stale lists are emptied and trimmed to the models

  EXPECT_EQ(gatherModelInstances(simulation_, models_, nullptr, 0.5f, lists_), 1u);
  ASSERT_EQ(lists_.size(), 2u);
  EXPECT_TRUE(lists_[0].empty());
  ASSERT_EQ(lists_[1].size(), 1u);
  const ModelInstance& i = lists_[1][0];
  EXPECT_FLOAT_EQ(i.x, 9);   // ground x
  EXPECT_FLOAT_EQ(i.y, 18);  // ground z is the renderer's y
  EXPECT_FLOAT_EQ(i.z, 2);   // height is the renderer's z
  EXPECT_NEAR(std::fabs(i.yaw), std::numbers::pi_v<float>, 1e-4f);
  EXPECT_EQ(i.rowA, 20);  // run clip: rows 20..29, f = 10.5
  EXPECT_EQ(i.rowB, 21);
  EXPECT_NEAR(i.blend, 0.5f, 1e-3f);
  EXPECT_EQ(i.scale, 1.5f);
  EXPECT_NEAR(i.tintR, 1.6f, 1e-6f);
  EXPECT_NEAR(i.tintG, 0.3f, 1e-6f);
  EXPECT_EQ(i.tintA, 1.0f);

  // Far rows show whole rows.
  e.far[row] = 1;
  gatherModelInstances(simulation_, models_, nullptr, 0.5f, lists_);
  ASSERT_EQ(lists_[1].size(), 1u);
  EXPECT_EQ(lists_[1][0].blend, 0.0f);
  EXPECT_EQ(lists_[1][0].rowA, 20);
}

TEST_F(GatherTest, SkipsRowsWithoutAModelOrAClip) {
  models_ = {model(2, 0.5f)};
  models_[0].clipSlots[kClipAttack] = -1;
  add(0, 1, 1);                             // drawn
  add(1, 2, 2);                             // model past the list
  const uint32_t attacking = add(0, 3, 3);  // no attack clip
  simulation_.enemies.animState[attacking] = kClipAttack;
  const uint32_t broken = add(0, 4, 4);
  simulation_.enemies.animState[broken] = 200;  // no such slot
  EXPECT_EQ(gatherModelInstances(simulation_, models_, nullptr, 1.0f, lists_), 1u);
  ASSERT_EQ(lists_.size(), 1u);
  ASSERT_EQ(lists_[0].size(), 1u);
  EXPECT_EQ(lists_[0][0].x, 1);
}

TEST_F(GatherTest, CullsBySphereAroundTheScaledModelForEveryModelIndex) {
  // The box x in -1..1, y in -1..1, z below 10 (ground z is y, height is z).
  const FrustumPlanes planes{
      {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1000}, {0, 0, -1, 10}}};
  // 20 models: the culling table must reach past the first 16.
  for (int k = 0; k < 20; ++k) models_.push_back(model(1, 0.25f));
  models_[19] = model(4, 3);  // sphere radius max(4, 6) = 6
  add(0, 0, 0);               // inside
  add(0, 2.6f, 0);            // radius 1: outside by 0.6
  add(0, 1.9f, 0);            // touching the plane within its radius
  add(19, 6.5f, 0);           // radius 6 reaches back to x = 0.5: inside
  add(19, 7.5f, 0);           // 7.5 - 6 = 1.5 > 1: outside
  const uint32_t big = add(0, 2.6f, 0);
  simulation_.enemies.scale[big] = 2;  // radius 2 reaches x = 0.6
  const uint32_t high = add(0, 0, 0);
  simulation_.enemies.y[high] = simulation_.enemies.prevY[high] = 11.2f;  // centre 11.7, radius 1
  EXPECT_EQ(gatherModelInstances(simulation_, models_, &planes, 1.0f, lists_), 4u);
  EXPECT_EQ(lists_[0].size(), 3u);
  ASSERT_EQ(lists_[19].size(), 1u);
  EXPECT_EQ(lists_[19][0].x, 6.5f);
  // Without planes nothing is culled.
  EXPECT_EQ(gatherModelInstances(simulation_, models_, nullptr, 1.0f, lists_), 7u);
}

}  // namespace
}  // namespace ve

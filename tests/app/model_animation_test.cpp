// Single animated models: the clip by speed and air, its rows at the shell's clock, and the one
// instance drawn at once on the recording back end.
#include "app/model_animation.hpp"

#include <gtest/gtest.h>

#include "platform/gfx_recording.hpp"
#include "render/baked_model.hpp"
#include "render/renderer.hpp"

namespace ve {
namespace {

// Ready rows 0..9 over 1 s, run rows 10..19 over 0.5 s, falling rows 30..39 over 1 s.
BakedModel walker(bool jumps) {
  // Builds a model with three clips; the falling slot is filled only when jumps is true, giving
  // the no-jump-clip case.
  BakedModel m;
  m.runSpeed = 3.0f;
  m.hasJumpClips = jumps;
  m.animation.clips = {AnimClip{.name = "Ready", .firstRow = 0, .frameCount = 10, .duration = 1.0f},
                       AnimClip{.name = "RunForward", .firstRow = 10, .frameCount = 10, .duration = 0.5f},
                       AnimClip{.name = "Falling", .firstRow = 30, .frameCount = 10, .duration = 1.0f}};
  m.clipSlots[kSlotReady] = 0;
  m.clipSlots[kSlotRun] = 1;
  if (jumps) m.clipSlots[kSlotFalling] = 2;
  return m;
}

TEST(AnimatedInstance, SpeedPicksRunOrReadyAndAirPicksFalling) {
  struct Case {
    const char* what;
    bool jumps;
    double clock;
    float speed, runSpeed;
    bool airborne;
    float rowA, rowB, blend;
  };
  // An airborne model with jump clips shows the falling clip at 0.3 s, frame 3 of 10, giving rows
  // 33 and 34 with blend 0, even at clock 5.0. Without jump clips it keeps running. Clocks of many
  // days keep their fraction: 864000.2875 still gives 0.2875 s, frame 2.875, rows 2 and 3 with
  // blend 0.875.
  const Case cases[] = {
      {"standing: ready at rate 1", true, 0.25, 0.0f, 3.0f, false, 2, 3, 0.5f},
      {"0.5 m/s is still standing", true, 0.25, 0.5f, 3.0f, false, 2, 3, 0.5f},
      {"0.4 m/s plays the ready clip at rate 1", true, 0.25, 0.4f, 3.5f, false, 2, 3, 0.5f},
      {"7 m/s at a run speed of 3.5: the run clip at double rate", true, 0.1375, 7.0f, 3.5f, false, 15, 16,
       0.5f},
      {"running at half the run speed", true, 0.25, 1.5f, 3.0f, false, 12, 13, 0.5f},
      {"running at twice the run speed", true, 0.25, 6.0f, 3.0f, false, 10, 11, 0.0f},
      {"a tiny run speed counts as 0.1", true, 0.0125, 1.0f, 0.01f, false, 12, 13, 0.5f},
      {"airborne: the falling pose at 0.3 s", true, 5.0, 4.0f, 3.0f, true, 33, 34, 0.0f},
      {"airborne without jump clips runs on", false, 0.25, 1.5f, 3.0f, true, 12, 13, 0.5f},
      // A clock of time since boot: after 10 or 100 days the clip time keeps its fraction.
      {"standing after 10 days", true, 864000.0 + 0.2875, 0.0f, 3.0f, false, 2, 3, 0.875f},
      {"running after 100 days", true, 8640000.0 + 0.25, 1.5f, 3.0f, false, 12, 13, 0.5f},
  };
  for (const Case& c : cases) {
    BakedModel model = walker(c.jumps);
    model.runSpeed = c.runSpeed;
    // Position 1, 2, 3 and yaw 0.5 pass straight through, and scale and red tint stay at 1.
    const ModelInstance i = animatedInstance(model, c.clock, 1, 2, 3, 0.5f, c.speed, c.airborne);
    EXPECT_EQ(i.rowA, c.rowA) << c.what;
    EXPECT_EQ(i.rowB, c.rowB) << c.what;
    EXPECT_NEAR(i.blend, c.blend, 1e-4f) << c.what;
    EXPECT_EQ(i.x, 1) << c.what;
    EXPECT_EQ(i.y, 2) << c.what;
    EXPECT_EQ(i.z, 3) << c.what;
    EXPECT_EQ(i.yaw, 0.5f) << c.what;
    EXPECT_EQ(i.scale, 1.0f) << c.what;
    EXPECT_EQ(i.tintR, 1.0f) << c.what;
  }
}

// Returns the duration of the clip in a slot; an empty slot and the slot indices -1 and
// kClipSlotCount give 0.
TEST(ClipDuration, OfTheClipInTheSlot) {
  const BakedModel model = walker(true);
  EXPECT_EQ(clipDuration(model, kSlotRun), 0.5f);
  EXPECT_EQ(clipDuration(model, kSlotFalling), 1.0f);
  EXPECT_EQ(clipDuration(model, kSlotLand), 0.0f) << "empty slot";
  EXPECT_EQ(clipDuration(model, -1), 0.0f);
  EXPECT_EQ(clipDuration(model, kClipSlotCount), 0.0f);
}

// advanceModelAnimation resizes the instance list to one entry and fills it. After a second call
// with a null model and gfx::frame, the recorded frame holds one opaque scene draw of one
// instance.
TEST(AdvanceModelAnimation, DrawsTheOneInstanceAtOnce) {
  Renderer renderer;
  std::string error;
  ASSERT_TRUE(renderer.init(nullptr, 32, 32, &error, gfx::BackendType::Recording)) << error;
  ModelRenderer models;
  ASSERT_TRUE(models.init());
  BakedModel model = walker(true);
  ModelVertex v;
  model.vertices = {v, v, v};
  model.indices = {0, 1, 2};
  model.layers = {RgbaImage{.width = 1, .height = 1, .pixels = {255, 255, 255, 255}}};
  model.animation.partCount = 1;
  model.animation.rowCount = 40;
  // 40 rows of 12 floats for the one part, covering every row the walker's clips use, up to 39.
  model.animation.rows.assign(40 * 12, 0.0f);
  models.upload(model);
  std::vector<ModelInstance> instances(5);
  advanceModelAnimation(models, instances, 0.25, &model, 1, 2, 3, 0, 0, false);
  EXPECT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].rowA, 2);
  advanceModelAnimation(models, instances, 0.25, nullptr, 1, 2, 3, 0, 0, false);
  gfx::frame();
  ASSERT_EQ(gfx::recording().lastFrame.draws.size(), 1u);
  EXPECT_EQ(gfx::recording().lastFrame.draws[0].view, kViewScene);
  EXPECT_EQ(gfx::recording().lastFrame.draws[0].instances.num, 1u);
  EXPECT_EQ(gfx::recording().lastFrame.draws[0].state, kModelStateOpaque);
  // Teardown runs in the reverse of setup: the model's data, then the model renderer, then the
  // renderer.
  models.release(model);
  models.shutdown();
  renderer.shutdown();
}

}  // namespace
}  // namespace ve

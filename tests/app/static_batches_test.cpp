// The static batches on the recording back end: opaque models first, then the sprite models in
// ascending id with additive blending, one draw per model with its whole list.
#include "app/static_batches.hpp"

#include <gtest/gtest.h>

#include <map>

#include "platform/gfx_frame.hpp"
#include "platform/gfx_recording.hpp"
#include "render/baked_model.hpp"
#include "render/renderer.hpp"

namespace ve {
namespace {

// Each test gets a renderer on the recording back end and four loaded models with ids 10, 20, 30
// and 40. Each model is one triangle with a single 256x256 white layer and one animation row of 12
// floats.
class StaticBatches : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(renderer_.init(nullptr, 64, 64, &error, gfx::BackendType::Recording)) << error;
    ASSERT_TRUE(modelRenderer_.init());
    for (const uint32_t id : {10u, 20u, 30u, 40u}) {
      BakedModel& model = models_[id];
      model.vertices.resize(3);
      model.indices = {0, 1, 2};
      model.layers.resize(1);
      model.layers[0].width = model.layers[0].height = 256;
      model.layers[0].pixels.assign(256 * 256 * 4, 255);
      model.animation.partCount = 1;
      model.animation.rowCount = 1;
      model.animation.rows.assign(12, 0.0f);
      modelRenderer_.upload(model);
    }
  }
  // Models are released before the model renderer shuts down, and the model renderer before the
  // renderer.
  void TearDown() override {
    for (auto& [id, model] : models_) modelRenderer_.release(model);
    modelRenderer_.shutdown();
    renderer_.shutdown();
  }
  // Ids not in models_ map to null, which is how drawStaticBatches learns that list 99 has no
  // model.
  StaticModelLookup lookup() {
    return [this](uint32_t id) -> const BakedModel* {
      const auto it = models_.find(id);
      return it == models_.end() ? nullptr : &it->second;
    };
  }

  Renderer renderer_;
  ModelRenderer modelRenderer_;
  std::map<uint32_t, BakedModel> models_;
};

// Ids 20 and 40 are the sprites. The result 4 counts draws: list 99 has no model and list 15 is
// empty. After sorting by sequence, opaque 10 and 30 come first, then additive 20 and 40, each
// draw carrying its whole list (4, 1, 2, 3 instances) on view 0.
TEST_F(StaticBatches, OpaqueModelsBeforeSpritesInAscendingId) {
  StaticInstanceLists lists;
  lists[40].resize(3);  // a sprite
  lists[30].resize(1);
  lists[20].resize(2);  // a sprite
  lists[10].resize(4);
  lists[99].resize(1);  // not loaded: skipped
  lists[15];            // empty: skipped
  renderer_.beginFrame(CameraRig{}, 0x000000FF);
  EXPECT_EQ(drawStaticBatches(lists, {20, 40}, lookup(), modelRenderer_), 4);
  gfx::frame();
  // A copy, because it is sorted below.
  std::vector<gfx::Draw> draws = gfx::recording().lastFrame.draws;
  ASSERT_EQ(draws.size(), 4u);
  std::sort(draws.begin(), draws.end(),
            [](const gfx::Draw& a, const gfx::Draw& b) { return a.sequence < b.sequence; });
  const uint32_t counts[] = {4, 1, 2, 3};  // models 10, 30, then sprites 20, 40
  const bool additive[] = {false, false, true, true};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(draws[i].instances.num, counts[i]) << i;
    EXPECT_EQ(draws[i].state, additive[i] ? kModelStateAdditive : kModelStateOpaque) << i;
    EXPECT_EQ(draws[i].view, 0);
  }
}

}  // namespace
}  // namespace ve

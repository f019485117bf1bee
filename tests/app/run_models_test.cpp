// Start-up's run models baked from the generated sample archives and the shipped rules.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <set>

#include "app/creature_models.hpp"
#include "gamedata/data_folder.hpp"
#include "platform/gfx_recording.hpp"
#include "render/model_instances.hpp"
#include "render/renderer.hpp"
#include "render/static_model.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/sample_archives.hpp"

namespace ve {
namespace {

// The fixture loads the generated archives and the game config, then starts the renderer and model
// renderer. It uses OpenGL only when a window exists and otherwise the recording back end.
// TearDown releases every baked creature model before shutting down the model renderer and then
// the renderer.
class RunModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    archives_ = test::sampleArchives(VE_SAMPLE_EXE, &error);
    ASSERT_FALSE(archives_.empty()) << error;
    ASSERT_TRUE(loadGameConfig(findDataDir(), config_, &error)) << error;
    // window_ is null here unless a subclass made a window before calling this SetUp.
    const gfx::BackendType backend = window_ ? gfx::BackendType::OpenGL : gfx::BackendType::Recording;
    ASSERT_TRUE(renderer_.init(window_, width_, height_, &error, backend)) << error;
    ASSERT_TRUE(modelRenderer_.init());
  }
  void TearDown() override {
    for (BakedModel& model : models_.creatureModels) modelRenderer_.release(model);
    modelRenderer_.shutdown();
    renderer_.shutdown();
  }

  // Bakes with the rules as the test left them; the error lines come back as text.
  std::string bake() {
    DatSet set(archives_);
    DatCache cache(&set);
    MotionIndex index(&cache);
    // bakeRunModels writes its error lines to a temporary file. The ftell after the bake gives the
    // byte count, rewind returns to the start, and the resize keeps only what fread actually read.
    std::FILE* errors = std::tmpfile();
    loaded_ = bakeRunModels(set, cache, index, modelRenderer_, config_, setup_, models_, errors);
    std::string text(static_cast<size_t>(std::ftell(errors)), '\0');
    std::rewind(errors);
    text.resize(std::fread(text.data(), 1, text.size(), errors));
    std::fclose(errors);
    return text;
  }

  std::filesystem::path archives_;
  SDL_Window* window_ = nullptr;  // none: the recording back end
  // The default 64×64 size is enough for the recording back end; the on-screen subclass replaces
  // it.
  int32_t width_ = 64;
  int32_t height_ = 64;
  Renderer renderer_;
  ModelRenderer modelRenderer_;
  GameConfig config_;
  RunSetup setup_;
  RunModels models_;
  // Count returned by bakeRunModels; the tests compare it with the number of creatures loaded.
  size_t loaded_ = 0;
};

TEST_F(RunModelsTest, EveryCreatureTypeAndTheCloneAreBaked) {
  EXPECT_EQ(bake(), "");
  const size_t types = config_.creatures.size();
  ASSERT_EQ(loaded_, types);
  ASSERT_EQ(models_.creatureModels.size(), types + 1);  // the clone's model follows the creatures'
  ASSERT_EQ(models_.animInfos.size(), types + 1);
  for (size_t i = 0; i < types; ++i) {
    const CreatureDef& creature = config_.creatures[i];
    EXPECT_EQ(setup_.creatureModels[i], (CreatureModelSlot{creature.wcid, static_cast<int32_t>(i)}));
    const BakedModel& model = models_.creatureModels[i];
    EXPECT_EQ(model.name, creature.name);
    const EnemyAnimInfo& info = models_.animInfos[i];
    const bool boss = creature.wcid == config_.boss.creature;
    if (boss) {
      EXPECT_EQ(setup_.bossModelSlot, static_cast<int32_t>(i));
    }
    EXPECT_EQ(info.radius, boss ? config_.boss.radius : 0.55f) << creature.name;
    EXPECT_EQ(info.walkSpeed, model.walkSpeed);
    EXPECT_EQ(info.runSpeed, model.runSpeed);
    // The first five clip slots of each model must carry their clips' durations into clipSeconds.
    for (size_t clip = 0; clip < 5; ++clip)
      EXPECT_EQ(info.clipSeconds[clip],
                model.animation.clips[static_cast<size_t>(model.clipSlots[clip])].duration);
  }
  EXPECT_GE(setup_.bossModelSlot, 0);
  EXPECT_EQ(setup_.cloneModelSlot, static_cast<int32_t>(types));
  const BakedModel& clone = models_.creatureModels.back();
  EXPECT_EQ(clone.name, "Clone");
  EXPECT_EQ(clone.setupId, config_.player.setup);
  EXPECT_EQ(models_.cloneModelSetup, config_.player.setup);
  EXPECT_EQ(models_.animInfos.back().radius, 0.5f);
}

TEST_F(RunModelsTest, EveryBakedModelIsUploaded) {
  EXPECT_EQ(bake(), "");
  ASSERT_FALSE(models_.creatureModels.empty());
  for (const BakedModel& model : models_.creatureModels) {
    EXPECT_TRUE(gfx::isValid(model.vertexBuffer)) << model.name;
    EXPECT_TRUE(gfx::isValid(model.indexBuffer)) << model.name;
    EXPECT_TRUE(gfx::isValid(model.layerTexture)) << model.name;
    EXPECT_TRUE(gfx::isValid(model.animTexture)) << model.name;
  }
  // The recording back end counts live vertex buffers, one per baked model, clone included.
  EXPECT_EQ(gfx::recording().liveVertexBuffers, models_.creatureModels.size());
}

TEST_F(RunModelsTest, AMissingBossModelIsReportedOnceAndLeavesNoBossSlot) {
  // Finds the boss creature's index in the config by comparing wcid with the boss creature.
  size_t bossIndex = 0;
  while (bossIndex < config_.creatures.size() && config_.creatures[bossIndex].wcid != config_.boss.creature)
    ++bossIndex;
  ASSERT_LT(bossIndex, config_.creatures.size());
  CreatureDef& boss = config_.creatures[bossIndex];
  // The boss's setup is pointed at an id the archives lack, and its palette and clothing bases are
  // zeroed.
  boss.setup = 0x0200FFFF;
  boss.paletteBase = 0;
  boss.clothingBase = 0;

  // Exactly one error line is expected, naming the creature's wcid and name and ending in "setup
  // not found".
  EXPECT_EQ(bake(), "creature " + std::to_string(boss.wcid) + " " + boss.name + " not loaded: " + boss.name +
                        ": setup not found\n");
  EXPECT_EQ(loaded_, config_.creatures.size() - 1);
  EXPECT_EQ(setup_.bossModelSlot, -1);
  for (const CreatureModelSlot& slot : setup_.creatureModels) EXPECT_NE(slot.creatureId, boss.wcid);
  // With the boss skipped, the clone's slot moves down by one, to the number of creatures minus
  // one.
  EXPECT_EQ(setup_.cloneModelSlot, static_cast<int32_t>(config_.creatures.size() - 1));
  EXPECT_EQ(models_.creatureModels.at(static_cast<size_t>(setup_.cloneModelSlot)).name, "Clone");
}

TEST_F(RunModelsTest, WithoutThePlayerModelThereIsNoCloneSlot) {
  config_.player.setup = 0x0200FFFF;
  // Failing the clone writes no error line, yet cloneModelSetup still records the setup that was
  // asked for.
  EXPECT_EQ(bake(), "") << "the clone fails quietly";
  EXPECT_EQ(setup_.cloneModelSlot, -1);
  EXPECT_EQ(models_.creatureModels.size(), config_.creatures.size());
  EXPECT_EQ(models_.animInfos.size(), config_.creatures.size());
  EXPECT_EQ(models_.cloneModelSetup, 0x0200FFFFu);
}

// The creatures on screen through OpenGL under the offscreen driver. The picture is kept as
// "sample_creatures.png" in the test's working folder for a look by eye.
class RunModelsOnScreen : public RunModelsTest {
 protected:
  void SetUp() override {
    // The window must exist before the base SetUp runs, so that the renderer picks OpenGL at
    // 960×540.
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    width_ = 960;
    height_ = 540;
    window_ = gfx::createWindow("creatures", width_, height_, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    RunModelsTest::SetUp();
  }
  void TearDown() override {
    // GPU resources are released by the base TearDown while the window and SDL still exist.
    RunModelsTest::TearDown();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
};

TEST_F(RunModelsOnScreen, TheSampleCreaturesAreDrawnAndLit) {
  ASSERT_EQ(bake(), "");
  const size_t count = models_.creatureModels.size();
  ASSERT_GT(count, 0u);
  // In a row across the view, turned a little towards the camera, each in its ready pose.
  constexpr float kSpacing = 1.1f;
  // The models stand 1.1 m apart and are centred on x 0. With five models the row is 4.4 m wide,
  // runs from -2.2 to 2.2, and the camera stands 4.4 × 0.62 + 1 = 3.728 m back.
  const float rowWidth = kSpacing * static_cast<float>(count - 1);
  const CameraRig camera{.targetX = 0,
                         .targetY = 0,
                         .targetZ = 0.9f,
                         .distance = rowWidth * 0.62f + 1.0f,
                         .yaw = -std::numbers::pi_v<float> / 2,
                         .pitch = 0.25f,
                         .fovDegrees = 50};
  modelRenderer_.fogParams = {0.0f, 0.0f, 0.45f, 0.7f};
  modelRenderer_.lightDir = {0.38f, -0.52f, 0.76f, 0.0f};
  constexpr uint32_t kClear = 0x203040FF;
  renderer_.beginFrame(camera, kClear);
  for (size_t i = 0; i < count; ++i) {
    const BakedModel& model = models_.creatureModels[i];
    ModelInstance instance{.x = -rowWidth / 2 + kSpacing * static_cast<float>(i), .yaw = 2.6f};
    // Each model is posed at 0.2 s into its ready clip, from the two rows and blend that
    // sampleClip returns.
    const ClipRows rows = sampleClip(model.animation, model.clipSlots[kSlotReady], 0.2f);
    instance.rowA = static_cast<float>(rows.rowA);
    instance.rowB = static_cast<float>(rows.rowB);
    instance.blend = rows.blend;
    EXPECT_TRUE(modelRenderer_.drawInstances(model, std::span(&instance, 1), kViewScene, false))
        << model.name;
  }
  const std::filesystem::path path = std::filesystem::absolute("sample_creatures.png");
  // The callback is marked pending before the screenshot request. gfx::frame then submits the
  // frame and writes the file, and an empty lastError means no error came back.
  renderer_.callback->pending = true;
  gfx::requestScreenShot(path.c_str());
  gfx::frame();
  ASSERT_EQ(renderer_.callback->lastError, "");
  const test::Png png = test::readPng(path);
  ASSERT_EQ(png.width, width_);
  RecordProperty("screenshot", path.string());

  // Not only the clear colour: model pixels, in more than a handful of shades (texture and light).
  size_t covered = 0;
  std::set<uint32_t> shades;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const auto p = png.at(x, y);
      // Packs each pixel as 0xRRGGBB. kClear >> 8 drops the alpha byte, so the clear reads
      // 0x203040.
      const uint32_t rgb = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      if (rgb == kClear >> 8) continue;
      ++covered;
      shades.insert(rgb);
    }
  }
  // Model pixels must cover over 2% of the view: for 960×540 that is more than 10368 pixels.
  EXPECT_GT(covered, static_cast<size_t>(png.width * png.height) / 50);
  EXPECT_GT(shades.size(), 20u);
}

TEST_F(RunModelsOnScreen, ASpellSpriteGlowsAdditivelyOverTheScene) {
  const AbilityDef* bolt = nullptr;
  // Takes the first ability whose sprite is non-zero.
  for (const AbilityDef& ability : config_.abilities)
    if (ability.sprite != 0 && !bolt) bolt = &ability;
  ASSERT_NE(bolt, nullptr);
  DatSet set(archives_);
  DatCache cache(&set);
  BakedModel sprite;
  std::string error;
  ASSERT_TRUE(bakeStaticModel(cache, bolt->sprite, sprite, &error)) << error;
  // The sprite is baked outside models_, so TearDown never sees it, and it is released by hand
  // after the frame.
  modelRenderer_.upload(sprite);

  const CameraRig camera{
      .targetX = 0, .targetY = 0, .targetZ = 0, .distance = 2.0f, .yaw = 0.4f, .pitch = 0.1f, .fovDegrees = 50};
  modelRenderer_.fogParams = {0.0f, 0.0f, 0.45f, 0.7f};
  modelRenderer_.lightDir = {0.38f, -0.52f, 0.76f, 0.0f};
  constexpr uint32_t kClear = 0x203040FF;
  renderer_.beginFrame(camera, kClear);
  // Facing the camera and lowered onto the bolt's path, as the run draws it.
  const ModelInstance instance{.z = -0.3f, .yaw = camera.yaw + std::numbers::pi_v<float> / 2, .scale = 1.0f,
                               .tintR = bolt->tint[0] * 2.2f, .tintG = bolt->tint[1] * 2.2f,
                               .tintB = bolt->tint[2] * 2.2f, .tintA = 1.0f};
  EXPECT_TRUE(modelRenderer_.drawInstances(sprite, std::span(&instance, 1), kViewScene, true));
  const std::filesystem::path path = std::filesystem::absolute("sample_sprite.png");
  renderer_.callback->pending = true;
  gfx::requestScreenShot(path.c_str());
  gfx::frame();
  modelRenderer_.release(sprite);
  ASSERT_EQ(renderer_.callback->lastError, "");
  const test::Png png = test::readPng(path);
  ASSERT_EQ(png.width, width_);

  // The glow's core is far brighter than the clear and coloured by the ability's tint; its
  // black ground adds nothing, so the view's corners keep the clear colour.
  const auto centre = png.at(png.width / 2, png.height / 2);
  // The clear's red is 0x20, so the centre must exceed 132 in red and be redder than it is blue.
  EXPECT_GT(centre[0], 0x20 + 100);
  EXPECT_GT(centre[0], centre[2]);
  // Three of the four corners are checked and must hold the clear colour exactly.
  for (const auto& [x, y] : {std::pair{0, 0}, {png.width - 1, 0}, {0, png.height - 1}}) {
    const auto p = png.at(x, y);
    EXPECT_EQ(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2], kClear >> 8) << x << "," << y;
  }
}

}  // namespace
}  // namespace ve

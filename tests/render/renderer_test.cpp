// The renderer on the recording back end: camera matrices, the view layout, resets and images.
#include "render/renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dat/dat_cache.hpp"
#include "platform/gfx_frame.hpp"
#include "platform/gfx_recording.hpp"

namespace ve {
namespace {

// Every test gets a renderer on the recording back end with no window at 800 by 600, so draws and
// views are read back from the recording instead of from pixels.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(renderer_.init(nullptr, 800, 600, &error, gfx::BackendType::Recording)) << error;
  }
  Renderer renderer_;
};

// Near and far planes of a right-handed projection with clip depth -1..1.
void planesOf(const float* proj, float& nearPlane, float& farPlane) {
  nearPlane = proj[14] / (proj[10] - 1.0f);
  farPlane = proj[14] / (proj[10] + 1.0f);
}

TEST(CameraMatrices, NearAndFarFollowTheDistance) {
  struct Case {
    float distance, nearPlane, farPlane;
  };
  // Near and far are recovered from the projection, so each case checks the planes that
  // cameraMatrices chose for that orbit distance at aspect 1.5.
  for (const Case c : {Case{3.0f, 0.03f, 400.0f}, Case{20.0f, 0.1f, 2100.0f}, Case{0.5f, 0.01f, 150.0f}}) {
    CameraRig rig;
    rig.distance = c.distance;
    float view[16], proj[16], eye[3];
    cameraMatrices(rig, 1.5f, true, view, proj, eye);
    float nearPlane = 0, farPlane = 0;
    planesOf(proj, nearPlane, farPlane);
    EXPECT_NEAR(nearPlane, c.nearPlane, c.nearPlane * 1e-3f) << c.distance;
    EXPECT_NEAR(farPlane, c.farPlane, c.farPlane * 5e-3f) << c.distance;  // float precision of the recovery
  }
}

TEST(CameraMatrices, TheEyeOrbitsTheTargetInAZUpWorld) {
  struct Case {
    float yaw, pitch;
    float eye[3];
  };
  const float half = std::numbers::pi_v<float> / 2;
  // With distance 5 around target (1, 2, 3), yaw 0 puts the eye on +X, a quarter turn of yaw puts
  // it on +Y, and a quarter turn of pitch puts it straight above on +Z.
  const Case cases[] = {{0, 0, {6, 2, 3}}, {half, 0, {1, 7, 3}}, {0, half, {1, 2, 8}}};
  for (const Case& c : cases) {
    const CameraRig rig{
        .targetX = 1, .targetY = 2, .targetZ = 3, .distance = 5, .yaw = c.yaw, .pitch = c.pitch};
    float eye[3];
    orbitEye(rig, eye);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(eye[i], c.eye[i], 1e-5f) << c.yaw << " " << c.pitch << " " << i;
  }
}

TEST_F(RendererTest, StartsWithVsyncAndMultisamplingAndItsDebugSet) {
  EXPECT_TRUE(renderer_.initialized);
  // Disabling vsync later leaves 0x20, so 0x80 is the vsync bit of these flags.
  EXPECT_EQ(renderer_.resetFlags, 0xA0u);
  EXPECT_TRUE(gfx::isValid(renderer_.meshProgram));
  EXPECT_TRUE(gfx::isValid(renderer_.lineProgram));
  EXPECT_TRUE(gfx::isValid(renderer_.checkerTexture));
  EXPECT_EQ(renderer_.meshLayout.stride, 32);
  EXPECT_EQ(renderer_.lineLayout.stride, 12);
  ASSERT_NE(renderer_.callback, nullptr);
  EXPECT_FALSE(renderer_.callback->pending);
  EXPECT_EQ(gfx::recording().uniforms.size(), 5u);
}

TEST_F(RendererTest, BeginFramePreparesTheSceneViews) {
  const CameraRig rig;
  renderer_.beginFrame(rig, 0x15100CFF);
  float eye[3];
  orbitEye(rig, eye);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(renderer_.eye[i], eye[i]);
  gfx::frame();
  const auto& views = gfx::recording().lastFrame.views;
  EXPECT_EQ(views[0].name, "Scene");
  EXPECT_EQ(views[1].name, "Lines");
  EXPECT_EQ(views[2].name, "Translucent");
  EXPECT_TRUE(views[0].touched);
  // Only the cleared Scene view counts as touched; Lines has no clear flags and no draws.
  EXPECT_FALSE(views[1].touched);
  EXPECT_EQ(views[0].clearFlags, gfx::kClearColor | gfx::kClearDepth);
  EXPECT_EQ(views[0].clearRgba, 0x15100CFFu);
  EXPECT_EQ(views[1].clearFlags, 0);
  EXPECT_EQ(views[2].mode, gfx::ViewMode::DepthDescending);
  for (int id = 0; id < 3; ++id) EXPECT_EQ(views[id].rect, (gfx::Rect{0, 0, 800, 600}));
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(views[0].view[i], renderer_.view[i]);
    EXPECT_EQ(views[0].proj[i], renderer_.proj[i]);
  }
  // Only the Lines view's depth terms are scaled, so lines land on the same pixels as the scene
  // and differ only in depth.
  EXPECT_FLOAT_EQ(views[1].proj[10], renderer_.proj[10] * 0.9999f);
  EXPECT_FLOAT_EQ(views[1].proj[14], renderer_.proj[14] * 0.9995f);
  EXPECT_FLOAT_EQ(views[1].proj[5], renderer_.proj[5]);
  // proj[5]/proj[0] is the aspect the projection was built with, which is 800/600 here.
  EXPECT_NEAR(renderer_.proj[5] / renderer_.proj[0], 800.0f / 600.0f, 1e-5f);
}

// A minimised window has no height: the frame keeps the usual 16:9 shape (as the cameras do),
// never a width over nothing.
TEST_F(RendererTest, AWindowOfHeightZeroTakesTheUsualAspect) {
  // A height of 0 would divide the width by zero, so the aspect falls back to 16:9, as frameAspect
  // does with no renderer at all.
  renderer_.resize(640, 0);
  renderer_.beginFrame(CameraRig{}, 0);
  EXPECT_NEAR(renderer_.proj[5] / renderer_.proj[0], 16.0f / 9.0f, 1e-5f);
  EXPECT_TRUE(std::isfinite(renderer_.proj[0]));
  EXPECT_FLOAT_EQ(frameAspect(&renderer_), 16.0f / 9.0f);
  EXPECT_FLOAT_EQ(frameAspect(nullptr), 16.0f / 9.0f);
}

TEST_F(RendererTest, OverlayIsPreparedOnlyWithAnArea) {
  const CameraRig rig;
  EXPECT_FALSE(renderer_.beginOverlay(rig, 10, 10, 0, 50));
  EXPECT_FALSE(renderer_.beginOverlay(rig, 10, 10, 50, 0));
  gfx::frame();
  EXPECT_FALSE(gfx::recording().lastFrame.views[4].touched);

  // A negative x is clamped to 0 while width and height stay, so the area keeps 200 by 100 and its
  // projection keeps the aspect 2.
  EXPECT_TRUE(renderer_.beginOverlay(rig, -5, 20, 200, 100));
  gfx::frame();
  const gfx::ViewSetup& overlay = gfx::recording().lastFrame.views[4];
  EXPECT_TRUE(overlay.touched);
  EXPECT_EQ(overlay.name, "Overlay");
  EXPECT_EQ(overlay.rect, (gfx::Rect{0, 20, 200, 100}));
  EXPECT_EQ(overlay.clearRgba, 0x1A1E2AFFu);
  EXPECT_NEAR(overlay.proj[5] / overlay.proj[0], 2.0f, 1e-5f);
}

TEST_F(RendererTest, ResizeResetsOnlyOnAChangeAndDisablingVsyncAlways) {
  renderer_.resize(800, 600);
  EXPECT_EQ(gfx::recording().resets, 0u);
  renderer_.resize(1024, 600);
  EXPECT_EQ(gfx::recording().resets, 1u);
  EXPECT_EQ(gfx::getStats().width, 1024);
  // Every disableVsync call resets, even when vsync is already off: one reset from the resize plus
  // two here make three.
  renderer_.disableVsync();
  renderer_.disableVsync();
  EXPECT_EQ(gfx::recording().resets, 3u);
  EXPECT_EQ(renderer_.resetFlags, 0x20u);
}

TEST_F(RendererTest, ImageTexturesComeFromWholeImagesOnly) {
  TextureImage image;
  EXPECT_FALSE(gfx::isValid(createImageTexture(image)));
  image.rgba.width = 2;
  image.rgba.height = 1;
  // A 2 by 1 RGBA image needs 8 bytes, so 7 is refused and the eighth byte makes the image whole.
  image.rgba.pixels = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_FALSE(gfx::isValid(createImageTexture(image))) << "one byte short";
  image.rgba.pixels.push_back(8);
  const gfx::TextureHandle texture = createImageTexture(image);
  ASSERT_TRUE(gfx::isValid(texture));
  EXPECT_EQ(gfx::recording().textures.at(texture.idx).pixels, image.rgba.pixels);
  EXPECT_EQ(gfx::recording().textures.at(texture.idx).desc.flags,
            gfx::kSamplerMinAnisotropic | gfx::kSamplerMagAnisotropic);
}

TEST_F(RendererTest, ClearCachesAndShutdownReleaseEverything) {
  auto image = std::make_shared<TextureImage>();
  image->rgba.width = image->rgba.height = 1;
  image->rgba.pixels = {9, 9, 9, 9};
  // The cache is keyed by the raw image pointer and holds its own shared pointer, which is why the
  // use count rises while the image is cached.
  renderer_.imageTextures[image.get()] = Renderer::ImageTexture{image, createImageTexture(*image)};
  const size_t textures = gfx::recording().textures.size();
  renderer_.clearCaches();
  gfx::frame();
  EXPECT_TRUE(renderer_.imageTextures.empty());
  EXPECT_EQ(gfx::recording().textures.size(), textures - 1);
  // Clearing drops the cached shared pointer and its texture, and the recording loses the texture
  // once the frame is submitted.
  EXPECT_EQ(image.use_count(), 1);

  renderer_.shutdown();
  EXPECT_FALSE(renderer_.initialized);
  EXPECT_FALSE(gfx::isValid(renderer_.meshProgram));
  // Shutdown frees the renderer's own programs, textures and uniforms, including the checker
  // texture.
  EXPECT_TRUE(gfx::recording().textures.empty());
  EXPECT_TRUE(gfx::recording().uniforms.empty());
  EXPECT_EQ(gfx::recording().livePrograms, 0u);
  EXPECT_NE(renderer_.callback, nullptr) << "the callback outlives the layer";
}

}  // namespace
}  // namespace ve

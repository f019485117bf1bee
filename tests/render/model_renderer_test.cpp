// The model renderer: its GPU objects, states, uniforms and instance budget on the recording back
// end, and real pixels through OpenGL under SDL's offscreen driver: one skinned model drawn with
// instances in different poses, read back from a screenshot.
#include "render/model_renderer.hpp"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <numbers>
#include <string>

#include "platform/gfx_recording.hpp"
#include "render/baked_model.hpp"
#include "render/renderer.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

RgbaImage solidTexture(std::array<uint8_t, 4> rgba) {
  RgbaImage image;
  image.width = image.height = kLayerSize;
  for (int32_t i = 0; i < kLayerSize * kLayerSize; ++i)
    image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
  return image;
}

// A 0.4 m square standing in the XZ plane facing -Y, one part, white. Two animation rows: the
// rest pose, and the part moved 1 m along +X.
BakedModel square() {
  BakedModel m;
  m.name = "Square";
  const float corners[4][2] = {{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}};
  for (const auto& c : corners) {
    ModelVertex v;
    v.position = {c[0], 0.0f, c[1]};
    v.normal = {0.0f, -1.0f, 0.0f};
    v.uv = {0.5f, 0.5f};
    m.vertices.push_back(v);
  }
  m.indices = {0, 1, 2, 0, 2, 3};
  m.layers = {solidTexture({255, 255, 255, 255})};
  m.animation.partCount = 1;
  m.animation.rowCount = 2;
  m.animation.rows = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,  //
                      1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0};
  m.animation.clips.push_back(AnimClip{.name = "Ready", .firstRow = 0, .frameCount = 2, .duration = 1.0f});
  m.clipSlots[kSlotReady] = 0;
  return m;
}

ModelInstance placedInstance(float x, float rowA, float rowB, float blend, std::array<float, 3> tint, float scale = 1) {
  return ModelInstance{.x = x,
                       .y = 0,
                       .z = 0,
                       .yaw = 0,
                       .rowA = rowA,
                       .rowB = rowB,
                       .blend = blend,
                       .scale = scale,
                       .tintR = tint[0],
                       .tintG = tint[1],
                       .tintB = tint[2],
                       .tintA = 1};
}

class ModelRendererRecording : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }
  void TearDown() override {
    models_.release(model_);
    models_.shutdown();
    renderer_.shutdown();
  }
  void start(const gfx::Limits& limits) {
    if (renderer_.initialized) {
      models_.shutdown();
      renderer_.shutdown();
    }
    std::string error;
    ASSERT_TRUE(renderer_.init(nullptr, 64, 64, &error, gfx::BackendType::Recording, limits)) << error;
    ASSERT_TRUE(models_.init());
    model_ = square();
  }

  Renderer renderer_;
  ModelRenderer models_;
  BakedModel model_;
};

TEST_F(ModelRendererRecording, UploadCreatesTheFourObjects) {
  model_.layers.push_back(solidTexture({0, 0, 255, 255}));
  models_.upload(model_);
  ASSERT_TRUE(gfx::isValid(model_.vertexBuffer));
  ASSERT_TRUE(gfx::isValid(model_.indexBuffer));
  const auto& textures = gfx::recording().textures;
  ASSERT_TRUE(textures.contains(model_.layerTexture.idx));
  ASSERT_TRUE(textures.contains(model_.animTexture.idx));
  const gfx::RecordedTexture& layers = textures.at(model_.layerTexture.idx);
  EXPECT_TRUE(layers.desc.array);
  EXPECT_EQ(layers.desc.numLayers, 2);
  EXPECT_EQ(layers.desc.numMips, 9);
  EXPECT_EQ(layers.desc.width, 256);
  EXPECT_EQ(layers.desc.format, gfx::TextureFormat::RGBA8);
  EXPECT_EQ(layers.desc.flags, 0x280u);
  const gfx::RecordedTexture& anim = textures.at(model_.animTexture.idx);
  EXPECT_FALSE(anim.desc.array);
  EXPECT_EQ(anim.desc.width, 3);  // three texels per part
  EXPECT_EQ(anim.desc.height, 2);
  EXPECT_EQ(anim.desc.numMips, 1);
  EXPECT_EQ(anim.desc.format, gfx::TextureFormat::RGBA32F);
  EXPECT_EQ(anim.desc.flags, 0x56Au);
  ASSERT_EQ(anim.pixels.size(), model_.animation.rows.size() * sizeof(float));
  EXPECT_EQ(std::memcmp(anim.pixels.data(), model_.animation.rows.data(), anim.pixels.size()), 0);

  // One layer is still an array: the program samples a sampler2DArray.
  BakedModel single = square();
  models_.upload(single);
  EXPECT_TRUE(textures.at(single.layerTexture.idx).desc.array);
  EXPECT_EQ(textures.at(single.layerTexture.idx).desc.numLayers, 1);

  // Uploading again replaces the objects; the old ones go once the frame is submitted.
  models_.upload(single);
  gfx::frame();
  EXPECT_EQ(gfx::recording().liveVertexBuffers, 2u);
  EXPECT_EQ(gfx::recording().liveIndexBuffers, 2u);
  models_.release(single);
  EXPECT_FALSE(gfx::isValid(single.vertexBuffer));
  EXPECT_FALSE(gfx::isValid(single.animTexture));
  gfx::frame();
  EXPECT_EQ(gfx::recording().liveVertexBuffers, 1u);
}

TEST_F(ModelRendererRecording, OneInstancedDrawWithTheLightingBlock) {
  models_.upload(model_);
  models_.fogParams = {0.01f, 1.0f, 0.3f, 0.6f};
  models_.camPos = {1, 2, 3, 0};
  const std::vector<ModelInstance> instances = {placedInstance(0, 0, 0, 0, {1, 1, 1}), placedInstance(1, 0, 1, 0.5f, {2, 1, 1})};
  EXPECT_TRUE(models_.drawInstances(model_, instances, kViewScene, false));
  EXPECT_TRUE(models_.drawInstances(model_, instances, kViewOverlay, true));
  gfx::frame();
  const gfx::Frame& frame = gfx::recording().lastFrame;
  ASSERT_EQ(frame.draws.size(), 2u);
  const gfx::Draw& opaque = frame.draws[0];
  EXPECT_EQ(opaque.view, kViewScene);
  EXPECT_EQ(opaque.program, models_.program);
  EXPECT_EQ(opaque.state, 0x010000500000001Fu);
  EXPECT_EQ(opaque.instances.num, 2u);
  EXPECT_EQ(opaque.instances.stride, 48u);
  EXPECT_EQ(opaque.vertices.numVertices, 4u);
  EXPECT_TRUE(opaque.indices.index32);
  EXPECT_EQ(opaque.indices.numIndices, 6u);
  EXPECT_EQ(opaque.textures[0].texture, model_.layerTexture);
  EXPECT_EQ(opaque.textures[0].flags, 0x280u);
  EXPECT_EQ(opaque.textures[1].texture, model_.animTexture);
  EXPECT_EQ(opaque.textures[1].flags, 0x56Au);
  EXPECT_EQ(frame.draws[1].view, kViewOverlay);
  EXPECT_EQ(frame.draws[1].state, 0x0100000002222017u);
  EXPECT_EQ(frame.instanceUsed, 2u * 2u * 48u);

  // The four lighting vectors travel with the draw.
  const auto& names = gfx::recording().uniforms;
  std::map<std::string, std::array<float, 4>> values;
  for (uint32_t i = opaque.uniformsBegin; i < opaque.uniformsEnd; ++i) {
    const gfx::UniformValue& v = frame.uniformValues[i];
    std::array<float, 4> value{};
    std::copy_n(frame.uniformData.begin() + v.offset, 4, value.begin());
    values[names.at(v.handle.idx)] = value;
  }
  EXPECT_EQ(values["u_lightDir"], (std::array<float, 4>{0.38f, 0.52f, 0.76f, 0}));
  EXPECT_EQ(values["u_fogColor"], (std::array<float, 4>{0.7f, 0.75f, 0.85f, 100}));
  EXPECT_EQ(values["u_fogParams"], (std::array<float, 4>{0.01f, 1.0f, 0.3f, 0.6f}));
  EXPECT_EQ(values["u_camPos"], (std::array<float, 4>{1, 2, 3, 0}));
}

TEST_F(ModelRendererRecording, NothingToDrawIsNoFailure) {
  const std::vector<ModelInstance> one = {placedInstance(0, 0, 0, 0, {1, 1, 1})};
  EXPECT_TRUE(models_.drawInstances(model_, one, kViewScene, false)) << "never uploaded";
  models_.upload(model_);
  EXPECT_TRUE(models_.drawInstances(model_, {}, kViewScene, false)) << "no instances";
  models_.release(model_);
  EXPECT_TRUE(models_.drawInstances(model_, one, kViewScene, false)) << "released";
  gfx::frame();
  EXPECT_TRUE(gfx::recording().lastFrame.draws.empty());
}

TEST_F(ModelRendererRecording, AModelWhoseTablesDidNotFitDrawsNothing) {
  // 65536 rows are one more than a texture can be tall: no animation texture. Drawn anyway it
  // would be skinned from whatever texture the last draw left on stage 1.
  model_.animation.rowCount = 65536;
  model_.animation.rows.assign(size_t{65536} * kFloatsPerPartRow, 0.0f);
  models_.upload(model_);
  ASSERT_TRUE(gfx::isValid(model_.vertexBuffer));
  ASSERT_FALSE(gfx::isValid(model_.animTexture));
  const std::vector<ModelInstance> one = {placedInstance(0, 0, 0, 0, {1, 1, 1})};
  EXPECT_TRUE(models_.drawInstances(model_, one, kViewScene, false));
  gfx::frame();
  EXPECT_TRUE(gfx::recording().lastFrame.draws.empty());
  EXPECT_EQ(gfx::recording().lastFrame.instanceUsed, 0u) << "no instance budget spent";
}

TEST_F(ModelRendererRecording, TheFramesInstanceBudgetTruncates) {
  start(gfx::Limits{.instanceBytes = 100 * 48});
  models_.upload(model_);
  const std::vector<ModelInstance> many(150, placedInstance(0, 0, 0, 0, {1, 1, 1}));
  EXPECT_FALSE(models_.drawInstances(model_, many, kViewScene, false));
  EXPECT_FALSE(models_.drawInstances(model_, many, kViewScene, false)) << "the budget is spent";
  gfx::frame();
  ASSERT_EQ(gfx::recording().lastFrame.draws.size(), 1u);
  EXPECT_EQ(gfx::recording().lastFrame.draws[0].instances.num, 100u);
  // A new frame has the whole budget again.
  EXPECT_TRUE(models_.drawInstances(model_, std::span(many).first(100), kViewScene, false));
}

// Real pixels: a hidden window under the offscreen driver.
class ModelRendererGl : public ::testing::Test {
 protected:
  static constexpr int kWidth = 96;
  static constexpr int kHeight = 64;

  void SetUp() override {
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    window_ = gfx::createWindow("models", kWidth, kHeight, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    std::string error;
    ASSERT_TRUE(renderer_.init(window_, kWidth, kHeight, &error)) << error;
    ASSERT_TRUE(models_.init()) << "the model program builds";
    model_ = square();
    models_.upload(model_);
  }
  void TearDown() override {
    models_.release(model_);
    models_.shutdown();
    renderer_.shutdown();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // Looks along +Y at the origin from 3 m: +X to the right, +Z up; 1 m is about 23 pixels.
  test::Png shoot(const std::vector<ModelInstance>& instances) { return shoot(model_, instances); }
  test::Png shoot(const BakedModel& model, const std::vector<ModelInstance>& instances) {
    const CameraRig camera{
        .distance = 3, .yaw = -std::numbers::pi_v<float> / 2, .pitch = 0, .fovDegrees = 50};
    renderer_.beginFrame(camera, 0x000000FF);
    EXPECT_TRUE(models_.drawInstances(model, instances, kViewScene, false));
    const auto path = folder_ / "models.png";
    renderer_.callback->pending = true;
    gfx::requestScreenShot(path.c_str());
    gfx::frame();
    return test::readPng(path);
  }
  // Screen column of world x on the row through the origin.
  static int column(float x) {
    return static_cast<int>(kWidth / 2 + x * (kWidth / 2) / (1.5f * 3 * 0.4663f));
  }

  test::TempFolder folder_;
  SDL_Window* window_ = nullptr;
  Renderer renderer_;
  ModelRenderer models_;
  BakedModel model_;
};

TEST_F(ModelRendererGl, InstancesInDifferentPosesAreSkinnedFromTheAnimationTexture) {
  // Unlit: ambient 1, diffuse 0, no fog.
  models_.fogParams = {0.0f, 0.0f, 1.0f, 0.0f};
  const test::Png png = shoot({placedInstance(-1, 0, 0, 0, {1, 0, 0}),         // rest row: stays at x = -1
                               placedInstance(-1, 0, 1, 0.5f, {0, 1, 0}),      // half way to row 1: x = -0.5
                               placedInstance(-1, 1, 1, 0, {0, 0, 1}),         // row 1: moved to x = 0
                               placedInstance(1, 0, 0, 0, {1, 1, 1}, 2.0f)});  // twice the size at x = 1
  ASSERT_EQ(png.width, kWidth);
  const int y = kHeight / 2;
  using Rgba = std::array<uint8_t, 4>;
  EXPECT_EQ(png.at(column(-1), y), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(png.at(column(-0.5f), y), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(png.at(column(0), y), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(png.at(column(1.32f), y), (Rgba{255, 255, 255, 255})) << "inside only when scaled";
  EXPECT_EQ(png.at(column(-0.75f), y), (Rgba{0, 0, 0, 255})) << "between the squares";
  EXPECT_EQ(png.at(column(0), y - 10), (Rgba{0, 0, 0, 255})) << "above the squares";
}

TEST_F(ModelRendererGl, EachPartReadsItsOwnRowAndEachVertexItsOwnLayer) {
  // Three copies of the square as parts 0, 1 and 2 on layers 0 (red), 1 (green) and 2 (alpha
  // below one half: cut). The one row places part 0 at x = -1, part 1 at x = +1, part 2 at 0.
  BakedModel parts;
  const BakedModel one = square();
  for (float part = 0; part < 3; ++part) {
    const auto base = static_cast<uint32_t>(parts.vertices.size());
    for (ModelVertex v : one.vertices) {
      v.part = part;
      v.layer = part;
      parts.vertices.push_back(v);
    }
    for (uint32_t i : one.indices) parts.indices.push_back(base + i);
  }
  parts.layers = {solidTexture({255, 0, 0, 255}), solidTexture({0, 255, 0, 255}), solidTexture({0, 0, 255, 100})};
  parts.animation.partCount = 3;
  parts.animation.rowCount = 1;
  parts.animation.rows = {1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0,  //
                          1, 0, 0, 1,  0, 1, 0, 0, 0, 0, 1, 0,  //
                          1, 0, 0, 0,  0, 1, 0, 0, 0, 0, 1, 0};
  models_.upload(parts);
  models_.fogParams = {0.0f, 0.0f, 1.0f, 0.0f};
  const test::Png png = shoot(parts, {placedInstance(0, 0, 0, 0, {1, 1, 1})});
  models_.release(parts);
  ASSERT_EQ(png.width, kWidth);
  const int y = kHeight / 2;
  using Rgba = std::array<uint8_t, 4>;
  EXPECT_EQ(png.at(column(-1), y), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(png.at(column(1), y), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(png.at(column(0), y), (Rgba{0, 0, 0, 255})) << "a texel with alpha below 0.5 is cut";
}

TEST_F(ModelRendererGl, YawTurnsThePosedModelAndItsNormalsAboutUp) {
  // Row 1 moves the square 1 m along +X; a yaw of 45 degrees turns that to (0.71, 0.71): further
  // from the camera, so about 13 pixels right of the centre (the other way round it would come
  // nearer, about 21 pixels right). Its normal (0, -1, 0) turns to (0.71, -0.71), lit at cos 45° by a
  // sun along +X.
  models_.fogParams = {0.0f, 0.0f, 0.2f, 0.5f};
  models_.lightDir = {1, 0, 0, 0};
  ModelInstance turned = placedInstance(0, 1, 1, 0, {1, 1, 1});
  turned.yaw = std::numbers::pi_v<float> / 4;
  const test::Png png = shoot({turned});
  ASSERT_EQ(png.width, kWidth);
  const int y = kHeight / 2;
  EXPECT_NEAR(png.at(kWidth / 2 + 13, y)[0], (0.2 + 0.5 * std::numbers::sqrt2 / 2) * 255, 2.0);
  EXPECT_EQ(png.at(kWidth / 2 + 21, y), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(png.at(kWidth / 2, y), (std::array<uint8_t, 4>{0, 0, 0, 255})) << "moved off the centre";
}

TEST_F(ModelRendererGl, TheSunLightsFacesTurnedToIt) {
  // Ambient 0.2 and diffuse 0.5: a face turned to the sun gets 0.7, one edge-on to it 0.2.
  models_.fogParams = {0.0f, 0.0f, 0.2f, 0.5f};
  models_.lightDir = {0, -1, 0, 0};
  const test::Png facing = shoot({placedInstance(0, 0, 0, 0, {1, 1, 1})});
  models_.lightDir = {1, 0, 0, 0};
  const test::Png edgeOn = shoot({placedInstance(0, 0, 0, 0, {1, 1, 1})});
  const int y = kHeight / 2;
  EXPECT_NEAR(facing.at(column(0), y)[0], 0.7 * 255, 1.5);
  EXPECT_NEAR(edgeOn.at(column(0), y)[0], 0.2 * 255, 1.5);
  // Fog at full strength from 0 m paints the fog colour; the camera is 3 m away.
  models_.camPos = {0, -3, 0, 0};
  models_.fogColor = {0, 1, 0, 0};
  models_.fogParams = {10.0f, 1.0f, 1.0f, 0.0f};
  const test::Png fogged = shoot({placedInstance(0, 0, 0, 0, {1, 1, 1})});
  EXPECT_EQ(fogged.at(column(0), y), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  // Starting at 2.9 m and ending 1 m later the fog is a tenth of the way in.
  models_.fogColor = {0, 0, 0, 2.9f};
  models_.fogParams = {1.0f, 1.0f, 1.0f, 0.0f};
  const test::Png thin = shoot({placedInstance(0, 0, 0, 0, {1, 1, 1})});
  EXPECT_NEAR(thin.at(column(0), y)[0], 0.9 * 255, 2.0);
}

}  // namespace
}  // namespace ve

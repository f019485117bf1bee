// Legacy UI images as Dear ImGui textures: loaded once, failures remembered, sizes known.
#include <gtest/gtest.h>

#include "platform/gfx_recording.hpp"
#include "tests/ui/ui_fixture.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {
namespace {

class UiImagesTest : public test::UiFixture {
 protected:
  void SetUp() override {
    portal_.add(0x06000010, test::solidImage(4, 2, 0xFFFF0000));
    portal_.add(0x06000005, test::solidImage(3, 3, 0xFF00FF00));
    portal_.add(0x06000020, test::solidImage(4, 0, 0xFF0000FF));  // decodes, but has no rows
    open();
  }
};

TEST_F(UiImagesTest, ATextureIdIsTheHandlePlusOneAndItsSizeIsKnown) {
  const uint64_t id = ui_.texture(0x06000010);
  ASSERT_NE(id, 0u);
  const auto& textures = gfx::recording().textures;
  ASSERT_TRUE(textures.count(static_cast<uint16_t>(id - 1)));
  EXPECT_EQ(textures.at(static_cast<uint16_t>(id - 1)).desc.width, 4);
  EXPECT_EQ(ui_.texture(0x06000010), id);
  EXPECT_EQ(renderer_.imageTextures.size(), 1u);
  const UiImageSize size = ui_.imageSize(0x06000005);  // never asked before: loaded first
  EXPECT_FLOAT_EQ(size.width, 3.0f);
  EXPECT_FLOAT_EQ(size.height, 3.0f);
  EXPECT_NE(ui_.images.at(0x06000005).textureId, 0u);
}

TEST_F(UiImagesTest, FailuresAreRememberedAndNeverListed) {
  EXPECT_EQ(ui_.texture(0x06000099), 0u);
  ASSERT_TRUE(ui_.images.count(0x06000099));
  EXPECT_FALSE(cache_->errorFor(0x06000099).empty());
  const size_t texturesBefore = gfx::recording().textures.size();
  EXPECT_EQ(ui_.texture(0x06000099), 0u);
  // An image without rows decodes but cannot become a texture: a failure like a missing one.
  ASSERT_NE(cache_->image(0x06000020), nullptr);
  EXPECT_EQ(ui_.texture(0x06000020), 0u);
  EXPECT_EQ(ui_.imageSize(0x06000020).width, 0.0f);
  EXPECT_EQ(gfx::recording().textures.size(), texturesBefore);
  EXPECT_EQ(renderer_.imageTextures.size(), 0u);

  ui_.texture(0x06000010);
  ui_.texture(0x06000005);
  EXPECT_EQ(ui_.loadedImageIds(), (std::vector<uint32_t>{0x06000005, 0x06000010}));
}

TEST_F(UiImagesTest, InitBindsAndTriesTheKitArt) {
  UiContext fresh;
  fresh.scale = 3.0f;
  EXPECT_FALSE(fresh.init(*cache_, renderer_));
  EXPECT_EQ(fresh.scale, 1.0f);
  EXPECT_EQ(fresh.cache, cache_.get());
  // The first image failed, so the second was not tried.
  EXPECT_TRUE(fresh.images.count(uiart::kPanelTopLeft));
  EXPECT_FALSE(fresh.images.count(uiart::kVitalFill[0][1]));
}

TEST(UiImagesUnbound, AContextWithoutCacheHasNoImages) {
  UiContext ui;
  EXPECT_EQ(ui.texture(0x06000010), 0u);
  EXPECT_TRUE(ui.loadedImageIds().empty());
}

}  // namespace
}  // namespace ve

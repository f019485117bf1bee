// The layer array's CPU mip chain: rounding of the 2x2 average, the chain's size and the order of
// layers and levels in the upload.
#include "render/layer_mips.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

RgbaImage solidLayer(int32_t n, std::array<uint8_t, 4> rgba) {
  RgbaImage image;
  image.width = image.height = n;
  for (int32_t i = 0; i < n * n; ++i) image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
  return image;
}

TEST(LayerMips, HalvesWithRoundedAverages) {
  // One 2x2 level: per channel (a + b + c + d + 2) >> 2.
  const std::vector<uint8_t> level = {0, 1, 255, 10, /**/ 1, 1, 255, 11,  //
                                      2, 0, 254, 12, /**/ 0, 1, 255, 13};
  std::vector<uint8_t> out = {9};
  appendHalfLevel(level, 2, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{9, 1, 1, 255, 12}));  // 3/4 -> 1, 3/4 -> 1, 1019/4 -> 255, 46/4 -> 12
}

TEST(LayerMips, TheChainOfA256LayerHasNineLevels) {
  EXPECT_EQ(mipChainBytes(256), 4u * (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1));
  EXPECT_EQ(mipChainBytes(1), 4u);
  EXPECT_EQ(mipChainBytes(4), 4u * (16 + 4 + 1));
}

TEST(LayerMips, LayersFollowEachOtherWithAllTheirLevels) {
  RgbaImage stripes = solidLayer(4, {0, 0, 0, 255});
  for (size_t i = 0; i < stripes.pixels.size(); i += 8) stripes.pixels[i] = 200;  // even columns red 200
  const std::vector<RgbaImage> layers = {stripes, solidLayer(4, {10, 20, 30, 40})};
  const std::vector<uint8_t> chain = layerMipChains(layers, 4);
  ASSERT_EQ(chain.size(), 2u * mipChainBytes(4));
  // Layer 0: level 0 as given, level 1 red (200 + 0 + 200 + 0 + 2) >> 2 = 100, level 2 the same.
  EXPECT_TRUE(std::equal(stripes.pixels.begin(), stripes.pixels.end(), chain.begin()));
  EXPECT_EQ(chain[64], 100);
  EXPECT_EQ(chain[64 + 3], 255);
  EXPECT_EQ(chain[80], 100);
  // Layer 1 starts after layer 0's 21 texels; every level of a uniform layer keeps its colour.
  for (size_t texel = 21; texel < 42; ++texel) {
    EXPECT_EQ(chain[texel * 4], 10) << texel;
    EXPECT_EQ(chain[texel * 4 + 3], 40) << texel;
  }
}

TEST(LayerMips, ALayerOfAnotherSizeIsResampledFirst) {
  const std::vector<RgbaImage> layers = {solidLayer(1, {7, 8, 9, 255})};
  const std::vector<uint8_t> chain = layerMipChains(layers, 8);
  ASSERT_EQ(chain.size(), mipChainBytes(8));
  for (size_t i = 0; i < chain.size(); i += 4) {
    ASSERT_EQ(chain[i], 7) << i;
    ASSERT_EQ(chain[i + 2], 9) << i;
  }
}

}  // namespace
}  // namespace ve

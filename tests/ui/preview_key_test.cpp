// The character preview's cache key and the merge of look descriptions into model overrides.
#include "ui/characters/preview_key.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ve {
namespace {

// The id prints as eight upper-case hex digits. In the default look, every face and garment choice
// is 0 except headgear, which is -1. Skin and hair shades land on step 25 and the four garment
// shades on step 10.
TEST(AppearanceKey, DefaultLookOfThePlayerSetup) {
  EXPECT_EQ(appearanceKey(0x02000001, Appearance{}), "02000001:0:0:0:0:0:0:25:25:-1:0:0:0:0:0:0:0:10:10:10:10");
}

TEST(AppearanceKey, FieldsComeInTheirOwnOrderAndShadesAreQuantised) {
  Appearance a;
  a.hair = 1;
  a.eyes = 2;
  a.nose = 3;
  a.mouth = 4;
  a.hairColor = 5;
  a.eyeColor = 6;
  a.headgear = 7;
  a.shirt = 8;
  a.pants = 9;
  a.footwear = 10;
  a.headgearColor = 11;
  a.shirtColor = 12;
  a.pantsColor = 13;
  a.footwearColor = 14;
  a.skinShade = 0.51f;
  a.hairShade = 0.53f;
  a.headgearShade = 0.0f;
  a.shirtShade = 1.0f;
  a.pantsShade = 0.07f;
  a.footwearShade = 0.99f;
  // Shades are cut down, not rounded. Skin and hair go in fiftieths (0.51 → 25, 0.53 → 26) and
  // garment shades in twentieths (0.07 → 1, 0.99 → 19, 1.0 → 20). The key reads: id, face choices,
  // hair and eye colours, the two body shades, garments, garment colours, garment shades.
  EXPECT_EQ(appearanceKey(0xABCDEF01, a), "ABCDEF01:1:2:3:4:5:6:25:26:7:8:9:10:11:12:13:14:0:20:1:19");
  Appearance b = a;
  b.skinShade = 0.5f;  // 0.5 and 0.51 share a step of 1/50
  EXPECT_EQ(appearanceKey(0xABCDEF01, a), appearanceKey(0xABCDEF01, b));
}

// NaN falls back to the middle, 0.5. Other values, infinities included, are clamped to [0, 1]. A
// choice out of range is passed through unchanged.
TEST(ClampedAppearance, ShadesFromOutsideStayInsideTheirRange) {
  Appearance a;
  a.skinShade = std::numeric_limits<float>::quiet_NaN();
  a.hairShade = -3;
  a.headgearShade = 7;
  a.shirtShade = 0.3f;
  a.pantsShade = std::numeric_limits<float>::infinity();
  a.footwearShade = -std::numeric_limits<float>::infinity();
  a.hair = 999;  // choices are checked where they index
  const Appearance c = clampedAppearance(a);
  EXPECT_EQ(c.skinShade, 0.5f);
  EXPECT_EQ(c.hairShade, 0.0f);
  EXPECT_EQ(c.headgearShade, 1.0f);
  EXPECT_EQ(c.shirtShade, 0.3f);
  EXPECT_EQ(c.pantsShade, 1.0f);
  EXPECT_EQ(c.footwearShade, 0.0f);
  EXPECT_EQ(c.hair, 999);
}

// Shades far outside [0, 1], and NaN, must give the same key as the values clamping turns them
// into.
TEST(AppearanceKey, ShadesFromOutsideAreClampedBeforeTheyAreQuantised) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Appearance wild;
  wild.skinShade = 1e30f;
  wild.hairShade = -1e30f;
  wild.headgearShade = kInf;
  wild.shirtShade = -kInf;
  wild.pantsShade = std::numeric_limits<float>::quiet_NaN();
  wild.footwearShade = 3e9f;
  Appearance tame;
  tame.skinShade = 1.0f;
  tame.hairShade = 0.0f;
  tame.headgearShade = 1.0f;
  tame.shirtShade = 0.0f;
  tame.pantsShade = 0.5f;
  tame.footwearShade = 1.0f;
  EXPECT_EQ(appearanceKey(0x02000001, wild), appearanceKey(0x02000001, tame));
}

// Within a look and across calls, a later part change for the same part replaces the earlier one.
// Texture changes merge per part, keyed by the texture they replace. An empty look leaves both
// maps as they were, and paletteId stays 0.
TEST(BuildPartMap, LaterChangesWinAndAnEmptyLookChangesNothing) {
  ModelOverrides overrides;
  LookDesc first;
  first.partChanges = {PartChange{3, 0x01000010}, PartChange{3, 0x01000011}, PartChange{5, 0x01000020}};
  first.textureChanges = {TextureChange{3, 0x05000001, 0x05000002}, TextureChange{3, 0x05000003, 0x05000004}};
  buildPartMap(overrides, first);
  EXPECT_EQ(overrides.partMap.at(3), 0x01000011u);
  EXPECT_EQ(overrides.partMap.at(5), 0x01000020u);
  EXPECT_EQ(overrides.textureMap.at(3).size(), 2u);

  LookDesc second;
  second.textureChanges = {TextureChange{3, 0x05000001, 0x05000009}};
  second.partChanges = {PartChange{5, 0x01000030}};
  buildPartMap(overrides, second);
  EXPECT_EQ(overrides.partMap.at(5), 0x01000030u);
  EXPECT_EQ(overrides.textureMap.at(3).at(0x05000001), 0x05000009u);
  EXPECT_EQ(overrides.textureMap.at(3).at(0x05000003), 0x05000004u);

  const ModelOverrides before = overrides;
  buildPartMap(overrides, LookDesc{});
  EXPECT_EQ(overrides.partMap, before.partMap);
  EXPECT_EQ(overrides.textureMap, before.textureMap);
  EXPECT_EQ(overrides.paletteId, 0u);
}

}  // namespace
}  // namespace ve

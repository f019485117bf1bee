// The character preview's cache key and the merge of look descriptions into model overrides.
#include "ui/preview_key.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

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
  EXPECT_EQ(appearanceKey(0xABCDEF01, a), "ABCDEF01:1:2:3:4:5:6:25:26:7:8:9:10:11:12:13:14:0:20:1:19");
  Appearance b = a;
  b.skinShade = 0.5f;  // 0.5 and 0.51 share a step of 1/50
  EXPECT_EQ(appearanceKey(0xABCDEF01, a), appearanceKey(0xABCDEF01, b));
}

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

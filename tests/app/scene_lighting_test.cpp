// The lighting block from the biome and the run's fog-coloured clear.
#include "app/scene_lighting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ve {
namespace {

TEST(FogClearColor, PacksRedHighAndClampsEachChannel) {
  EXPECT_EQ(fogClearColor({0.76f, 0.78f, 0.86f}), 0xC1C6DBFFu);  // 193, 198, 219 truncated
  EXPECT_EQ(fogClearColor({1.0f, 0.0f, 0.5f}), 0xFF007FFFu);
  EXPECT_EQ(fogClearColor({1.5f, -0.2f, 2.0f}), 0xFF00FFFFu);  // out of range: clamped, never wrapped
  EXPECT_EQ(fogClearColor({std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}), 0x000000FFu);
}

TEST(GuardedReciprocal, ZeroAndNonFiniteGiveZero) {
  EXPECT_FLOAT_EQ(guardedReciprocal(8.0f), 0.125f);
  EXPECT_FLOAT_EQ(guardedReciprocal(-4.0f), -0.25f);
  EXPECT_EQ(guardedReciprocal(0.0f), 0.0f);
  EXPECT_EQ(guardedReciprocal(std::numeric_limits<float>::infinity()), 0.0f);
  EXPECT_EQ(guardedReciprocal(1e-40f), 0.0f);  // its reciprocal overflows
}

TEST(SceneLighting, FromTheBiomeWithFogInRunsOnly) {
  Biome biome;
  biome.sun.direction = {0.0f, 3.0f, 4.0f};
  biome.sun.ambient = 0.4f;
  biome.sun.diffuse = 0.7f;
  biome.fog.color = {0.1f, 0.2f, 0.3f};
  biome.fog.start = 90.0f;
  biome.fog.end = 330.0f;
  const float eye[3] = {1.0f, 2.0f, 3.0f};
  const SceneLighting run = sceneLighting(biome, eye, true);
  EXPECT_FLOAT_EQ(run.lightDir[1], 0.6f);
  EXPECT_FLOAT_EQ(run.lightDir[2], 0.8f);
  EXPECT_EQ(run.fogColor, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 90.0f}));
  EXPECT_FLOAT_EQ(run.fogParams[0], 1.0f / 240.0f);
  EXPECT_FLOAT_EQ(run.fogParams[1], 1.0f);
  EXPECT_FLOAT_EQ(run.fogParams[2], 0.4f);
  EXPECT_FLOAT_EQ(run.fogParams[3], 0.7f);
  EXPECT_EQ(run.camPos, (std::array<float, 4>{1.0f, 2.0f, 3.0f, 0.0f}));

  const SceneLighting menu = sceneLighting(biome, eye, false);
  EXPECT_EQ(menu.fogParams[0], 0.0f);  // no fog in the menus, whatever the biome says

  biome.fog.end = biome.fog.start;  // a zero fog range turns fog off instead of dividing by zero
  biome.sun.direction = {0.0f, 0.0f, 0.0f};
  const SceneLighting flat = sceneLighting(biome, eye, true);
  EXPECT_EQ(flat.fogParams[0], 0.0f);
  EXPECT_EQ(flat.lightDir, (std::array<float, 4>{0.0f, 0.0f, 1.0f, 0.0f}));
}

}  // namespace
}  // namespace ve

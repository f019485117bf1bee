/*
 * Tests the noise module. superSimplex2 is the raw seeded 2-D field. newSimplex, fractalFbm and
 * fractalRidged build NoiseNode descriptions, and sampleNoise evaluates a node at one point.
 * noiseRow and noiseGrid evaluate many integer points at once and must match sampleNoise bit for
 * bit, including across threads.
 */
#include "platform/noise.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace ve {
namespace {

TEST(NoiseTest, SimplexIsDeterministicBoundedAndVaried) {
  // lo and hi start at 0, so the checks below -0.5 and above 0.5 pass only if the field really
  // reaches those values.
  float lo = 0.0f;
  float hi = 0.0f;
  for (int j = 0; j < 200; ++j) {
    for (int i = 0; i < 200; ++i) {
      const float x = static_cast<float>(i) * 0.137f;
      const float y = static_cast<float>(j) * 0.137f;
      const float v = superSimplex2(7, x, y);
      // The same seed and coordinates must give the same value.
      ASSERT_EQ(v, superSimplex2(7, x, y));
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // The bounds leave 0.05 of slack beyond ±1.
  EXPECT_GE(lo, -1.05f);
  EXPECT_LE(hi, 1.05f);
  EXPECT_LT(lo, -0.5f);
  EXPECT_GT(hi, 0.5f);
  // Lattice points are zero crossings of gradient noise.
  EXPECT_NEAR(superSimplex2(7, 0.0f, 0.0f), 0.0f, 1e-6f);
  EXPECT_NEAR(superSimplex2(7, 0.57735027f, 0.57735027f), 0.0f, 1e-6f);  // vertex (1, 1) unskewed
}

TEST(NoiseTest, NeighbouringSamplesAreClose) {
  // Continuity: a small move changes the value a little, including across lattice cells.
  for (int k = 0; k < 2000; ++k) {
    const float x = static_cast<float>(k) * 0.0371f;
    const float y = static_cast<float>(k) * 0.0193f + 3.0f;
    // A step of 0.001 in x may change the value by at most 0.02.
    EXPECT_NEAR(superSimplex2(3, x, y), superSimplex2(3, x + 0.001f, y), 0.02f) << k;
  }
}

TEST(NoiseTest, SeedsAndFeatureScaleChangeTheField) {
  const NoiseNode node = newSimplex(25.0f);
  // Frequency is the reciprocal of the feature scale: 1 / 25 = 0.04.
  EXPECT_FLOAT_EQ(node.frequency, 0.04f);
  int differentSeed = 0;
  for (int i = 1; i < 100; ++i) {
    const float x = static_cast<float>(i) * 3.3f;
    // This counts the points where seeds 1 and 2 disagree; more than 90 of the 99 must differ.
    differentSeed += sampleNoise(node, 1, x, 5.5f) != sampleNoise(node, 2, x, 5.5f);
    // A feature scale of 25 stretches the unit noise by 25.
    EXPECT_EQ(sampleNoise(node, 1, x, 5.5f), superSimplex2(1, x * 0.04f, 5.5f * 0.04f));
  }
  EXPECT_GT(differentSeed, 90);
}

TEST(NoiseTest, FractalsStayInRange) {
  for (const NoiseNode& node : {fractalFbm(newSimplex(40.0f), 4), fractalRidged(newSimplex(40.0f), 3)}) {
    // The fractal builders default to gain 0.5, lacunarity 2 and no weighting.
    EXPECT_FLOAT_EQ(node.gain, 0.5f);
    EXPECT_FLOAT_EQ(node.lacunarity, 2.0f);
    EXPECT_FLOAT_EQ(node.weightedStrength, 0.0f);
    // A 150 by 150 grid with seed 11, sampled at integer coordinates.
    const std::vector<float> grid = noiseGrid(node, 150, 11);
    const auto [lo, hi] = std::minmax_element(grid.begin(), grid.end());
    EXPECT_GE(*lo, -1.05f);
    EXPECT_LE(*hi, 1.05f);
    EXPECT_GT(*hi - *lo, 0.5f);
  }
  // One octave of FBm is the source itself.
  const NoiseNode one = fractalFbm(newSimplex(10.0f), 1);
  EXPECT_EQ(sampleNoise(one, 4, 12.0f, 7.0f), sampleNoise(newSimplex(10.0f), 4, 12.0f, 7.0f));
  // Ridged of one octave: 1 - 2 |n|.
  const NoiseNode ridge = fractalRidged(newSimplex(10.0f), 1);
  const float n = sampleNoise(newSimplex(10.0f), 4, 12.0f, 7.0f);
  EXPECT_FLOAT_EQ(sampleNoise(ridge, 4, 12.0f, 7.0f), 1.0f - 2.0f * std::fabs(n));
}

TEST(NoiseTest, OctaveSeedsWrapAroundAtTheTopOfTheRange) {
  // Map seeds use all 31 bits, so the octaves after the largest seed wrap to the lowest.
  const NoiseNode fbm = fractalFbm(newSimplex(10.0f), 2);
  // superSimplex2 takes unit-scale input, so the expected values use coordinates already
  // multiplied by the frequency.
  const float x = 12.0f * fbm.frequency;
  const float y = 7.0f * fbm.frequency;
  // Octave 0 uses seed INT32_MAX at amplitude 1. Octave 1 wraps to INT32_MIN at double frequency
  // and amplitude 0.5. The sum is divided by the total amplitude of 1.5.
  const float expected = (superSimplex2(INT32_MAX, x, y) + 0.5f * superSimplex2(INT32_MIN, 2.0f * x, 2.0f * y)) / 1.5f;
  EXPECT_FLOAT_EQ(sampleNoise(fbm, INT32_MAX, 12.0f, 7.0f), expected);
  const NoiseNode ridged = fractalRidged(newSimplex(10.0f), 2);
  const float r0 = 1.0f - std::fabs(superSimplex2(INT32_MAX, x, y));
  const float r1 = 1.0f - std::fabs(superSimplex2(INT32_MIN, 2.0f * x, 2.0f * y));
  // Each ridged octave is r = 1 - |n|, remapped to 2r - 1 and then averaged with the same weights.
  EXPECT_FLOAT_EQ(sampleNoise(ridged, INT32_MAX, 12.0f, 7.0f), ((2.0f * r0 - 1.0f) + 0.5f * (2.0f * r1 - 1.0f)) / 1.5f);
}

TEST(NoiseTest, GridLinesUpWithIntegerPointsAndIsThreadSafe) {
  const NoiseNode node = fractalFbm(newSimplex(30.0f), 3);
  const std::vector<float> grid = noiseGrid(node, 64, 99);
  ASSERT_EQ(grid.size(), 64u * 64u);
  // Element j * size + i holds the sample at x = i and y = j; here that is row 5, column 9.
  EXPECT_EQ(grid[5 * 64 + 9], sampleNoise(node, 99, 9.0f, 5.0f));
  EXPECT_EQ(grid[63 * 64 + 0], sampleNoise(node, 99, 0.0f, 63.0f));
  // A size of 0 gives an empty grid, not an error.
  EXPECT_TRUE(noiseGrid(node, 0, 99).empty());

  std::vector<std::vector<float>> results(4);
  std::vector<std::thread> threads;
  // Four threads evaluate the same node at once, and each must reproduce the single-threaded grid
  // exactly.
  for (auto& result : results) threads.emplace_back([&] { result = noiseGrid(node, 64, 99); });
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, grid);
}

TEST(NoiseTest, RowsMatchSampleBySampleBitForBit) {
  NoiseNode weighted = fractalFbm(newSimplex(7.0f), 5);
  // Non-default weighting, gain and lacunarity exercise the weighted paths.
  weighted.weightedStrength = 0.6f;
  weighted.gain = 0.45f;
  weighted.lacunarity = 2.3f;
  NoiseNode weightedRidged = fractalRidged(newSimplex(13.0f), 4);
  weightedRidged.weightedStrength = 1.0f;
  const struct {
    const char* name;
    NoiseNode node;
  } nodes[] = {
      {"simplex", newSimplex(25.0f)},
      {"fine simplex", newSimplex(0.7f)},  // several lattice cells per step
      {"fbm", fractalFbm(newSimplex(180.0f), 4)},
      {"ridged", fractalRidged(newSimplex(120.0f), 3)},
      {"weighted fbm", weighted},
      {"weighted ridged", weightedRidged},
      {"zero scale", newSimplex(0.0f)},
      {"past the lattice limit", newSimplex(1.0e-7f)},  // coordinates beyond the clamp
  };
  for (const auto& [name, node] : nodes) {
    // The seeds include both extremes, so octave seeds wrap. The rows include a negative one, and
    // the lengths fall on both sides of 16.
    for (const int32_t seed : {0, 1, 12345, INT32_MAX, INT32_MIN}) {
      for (const int32_t j : {0, 1, 37, -5, 600}) {
        for (const int32_t n : {1, 15, 16, 17, 100}) {
          // One extra slot preset to -7 catches any write past n.
          std::vector<float> row(static_cast<size_t>(n) + 1, -7.0f);
          noiseRow(node, seed, j, n, row.data());
          for (int32_t i = 0; i < n; ++i) {
            const float expected = sampleNoise(node, seed, static_cast<float>(i), static_cast<float>(j));
            // Comparing bit patterns means even a sign-of-zero difference counts as a mismatch.
            ASSERT_EQ(std::bit_cast<uint32_t>(row[static_cast<size_t>(i)]), std::bit_cast<uint32_t>(expected))
                << name << " seed " << seed << " row " << j << " n " << n << " i " << i;
          }
          EXPECT_EQ(row[static_cast<size_t>(n)], -7.0f) << "wrote past the row";
        }
      }
    }
  }
  // A whole run map's grid against the sample-by-sample one.
  const NoiseNode fbm = fractalFbm(newSimplex(180.0f), 4);
  // A full 601 by 601 grid with seed 777 is compared point by point.
  const std::vector<float> grid = noiseGrid(fbm, 601, 777);
  size_t differing = 0;
  for (int32_t j = 0; j < 601; ++j) {
    for (int32_t i = 0; i < 601; ++i) {
      const float expected = sampleNoise(fbm, 777, static_cast<float>(i), static_cast<float>(j));
      differing += std::bit_cast<uint32_t>(grid[static_cast<size_t>(j) * 601 + static_cast<size_t>(i)]) !=
                   std::bit_cast<uint32_t>(expected);
    }
  }
  // Mismatches are counted rather than asserted one by one, so the test ends with a single total.
  EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace ve

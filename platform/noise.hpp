#pragma once
// Gradient noise for terrain: a SuperSimplex-type 2-D noise with a feature scale, and FBm
// and ridged fractals over it, sampled as uniform grids. Pure functions of (node, seed,
// position), so any number of threads may sample at once.
#include <cstdint>
#include <vector>

namespace ve {

enum class NoiseKind : uint8_t { Simplex, FractalFbm, FractalRidged };

// One noise source. A fractal sums `octaves` layers of the simplex source, each at
// `lacunarity` times the previous frequency and `gain` times its amplitude.
struct NoiseNode {
  NoiseKind kind = NoiseKind::Simplex;
  float featureScale = 100.0f;  // metres per noise feature
  float frequency = 0.01f;      // 1 / featureScale
  int32_t octaves = 3;
  float gain = 0.5f;
  float lacunarity = 2.0f;
  float weightedStrength = 0.0f;  // 0: octave weights do not depend on the layers below
};

NoiseNode newSimplex(float featureScale);
NoiseNode fractalFbm(const NoiseNode& source, int32_t octaves);
NoiseNode fractalRidged(const NoiseNode& source, int32_t octaves);

// Noise at (x, y) in noise units (frequency 1), about [-1, 1].
float superSimplex2(int32_t seed, float x, float y);

// The node's value at (x, y) in world units, about [-1, 1].
float sampleNoise(const NoiseNode& node, int32_t seed, float x, float y);

// sampleNoise at (i, j) for i in [0, n) into out[0 .. n), evaluated a block of samples at
// a time in vector code; bit for bit the same values.
void noiseRow(const NoiseNode& node, int32_t seed, int32_t j, int32_t n, float* out);

// n x n samples at integer points from the origin, step 1; sample (i, j) is element j * n + i.
std::vector<float> noiseGrid(const NoiseNode& node, int32_t n, int32_t seed);

}  // namespace ve

#include "platform/noise.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace ve {
namespace {

// Skew and unskew factors of the 2-D simplex lattice: (sqrt 3 - 1) / 2 and (3 - sqrt 3) / 6.
constexpr float kSkew = 0.36602540378f;
constexpr float kUnskew = 0.21132486540f;
// Kernel radius squared: the lattice edge length squared, so each kernel reaches the
// neighbouring vertices (the "super" in SuperSimplex; plain simplex uses 1/2).
constexpr float kRadius2 = 2.0f / 3.0f;
// Brings the largest sums found over wide sample grids to about 1.
constexpr float kNormalise = 18.0f;

// 24 unit gradients, 15 degrees apart, starting half a step off the axes.
constexpr std::array<std::array<float, 2>, 24> makeGradients() {
  // cos and sin of 7.5 + 15 k degrees for k = 0 .. 5; the rest follow by symmetry.
  constexpr std::array<float, 6> c{0.99144486f, 0.92387953f, 0.79335334f, 0.60876143f, 0.38268343f, 0.13052619f};
  std::array<std::array<float, 2>, 24> g{};
  for (size_t k = 0; k < 6; ++k) {
    const float cs = c[k];
    const float sn = c[5 - k];
    g[k] = {cs, sn};
    g[k + 6] = {-sn, cs};
    g[k + 12] = {-cs, -sn};
    g[k + 18] = {sn, -cs};
  }
  return g;
}
constexpr auto kGradients = makeGradients();

inline uint32_t hashPoint(int32_t seed, int32_t i, int32_t j) {
  uint32_t h = static_cast<uint32_t>(seed) ^ (static_cast<uint32_t>(i) * 0x5205402Bu) ^
               (static_cast<uint32_t>(j) * 0x64880B5Fu);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

inline float contribution(int32_t seed, int32_t i, int32_t j, float dx, float dy) {
  float a = kRadius2 - dx * dx - dy * dy;
  if (a <= 0.0f) return 0.0f;
  a *= a;
  const auto& g = kGradients[hashPoint(seed, i, j) % 24u];
  return a * a * (g[0] * dx + g[1] * dy);
}

// Fast floor for the lattice; coordinates stay far inside the int range on real maps.
inline int32_t floorToInt(float v) {
  const int32_t t = static_cast<int32_t>(v);
  return v < static_cast<float>(t) ? t - 1 : t;
}

}  // namespace

NoiseNode newSimplex(float featureScale) {
  NoiseNode node;
  node.featureScale = featureScale;
  node.frequency = featureScale != 0.0f ? 1.0f / featureScale : 0.0f;
  return node;
}

NoiseNode fractalFbm(const NoiseNode& source, int32_t octaves) {
  NoiseNode node = source;
  node.kind = NoiseKind::FractalFbm;
  node.octaves = octaves;
  return node;
}

NoiseNode fractalRidged(const NoiseNode& source, int32_t octaves) {
  NoiseNode node = source;
  node.kind = NoiseKind::FractalRidged;
  node.octaves = octaves;
  return node;
}

float superSimplex2(int32_t seed, float x, float y) {
  // Lattice coordinates are bounded so the integer cell never overflows.
  constexpr float kLimit = 1.0e9f;
  if (!(std::fabs(x) < kLimit)) x = 0.0f;
  if (!(std::fabs(y) < kLimit)) y = 0.0f;
  const float s = (x + y) * kSkew;
  const float xs = x + s;
  const float ys = y + s;
  const int32_t i = floorToInt(xs);
  const int32_t j = floorToInt(ys);
  const float fx = xs - static_cast<float>(i);
  const float fy = ys - static_cast<float>(j);
  const float t = (fx + fy) * kUnskew;
  const float x0 = fx - t;
  const float y0 = fy - t;
  // Offset from lattice vertex (i + di, j + dj) in unskewed space.
  auto at = [&](int32_t di, int32_t dj) {
    const float u = static_cast<float>(di + dj) * kUnskew;
    return contribution(seed, i + di, j + dj, x0 - static_cast<float>(di) + u, y0 - static_cast<float>(dj) + u);
  };
  // The three corners of the containing triangle and the far corner of each triangle
  // sharing an edge with it: every vertex a kernel of this radius can reach from inside.
  float v = at(0, 0) + at(1, 1);
  if (fx > fy) {
    v += at(1, 0) + at(0, 1) + at(2, 1) + at(0, -1);
  } else {
    v += at(0, 1) + at(1, 0) + at(1, 2) + at(-1, 0);
  }
  return v * kNormalise;
}

float sampleNoise(const NoiseNode& node, int32_t seed, float x, float y) {
  float fx = x * node.frequency;
  float fy = y * node.frequency;
  if (node.kind == NoiseKind::Simplex) return superSimplex2(seed, fx, fy);

  // Dividing by the sum of the octave amplitudes keeps the result in [-1, 1].
  float amp = 1.0f;
  float total = 0.0f;
  const int32_t octaves = std::max(1, node.octaves);
  for (int32_t o = 0; o < octaves; ++o) {
    total += amp;
    amp *= node.gain;
  }
  const float bounding = 1.0f / total;

  float sum = 0.0f;
  amp = bounding;
  for (int32_t o = 0; o < octaves; ++o) {
    // Octave seeds count up from the node's seed and wrap past the top of the range.
    const float n = superSimplex2(static_cast<int32_t>(static_cast<uint32_t>(seed) + static_cast<uint32_t>(o)), fx, fy);
    if (node.kind == NoiseKind::FractalFbm) {
      sum += n * amp;
      amp *= 1.0f + node.weightedStrength * (std::min(n + 1.0f, 2.0f) * 0.5f - 1.0f);
    } else {
      const float ridge = 1.0f - std::fabs(n);
      sum += (ridge * 2.0f - 1.0f) * amp;
      amp *= 1.0f + node.weightedStrength * (ridge - 1.0f);
    }
    amp *= node.gain;
    fx *= node.lacunarity;
    fy *= node.lacunarity;
  }
  return sum;
}

std::vector<float> noiseGrid(const NoiseNode& node, int32_t n, int32_t seed) {
  if (n <= 0) return {};
  const size_t side = static_cast<size_t>(n);
  std::vector<float> out(side * side);
  for (size_t j = 0; j < side; ++j) {
    float* row = out.data() + j * side;
    for (size_t i = 0; i < side; ++i) {
      row[i] = sampleNoise(node, seed, static_cast<float>(i), static_cast<float>(j));
    }
  }
  return out;
}

}  // namespace ve

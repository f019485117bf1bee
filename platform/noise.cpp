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

constexpr uint32_t kPrimeI = 0x5205402Bu;
constexpr uint32_t kPrimeJ = 0x64880B5Fu;

// The hash of a lattice point from its two scaled coordinates (i * kPrimeI, j * kPrimeJ).
inline uint32_t hashScaled(int32_t seed, uint32_t si, uint32_t sj) {
  uint32_t h = static_cast<uint32_t>(seed) ^ si ^ sj;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

inline uint32_t hashPoint(int32_t seed, int32_t i, int32_t j) {
  return hashScaled(seed, static_cast<uint32_t>(i) * kPrimeI, static_cast<uint32_t>(j) * kPrimeJ);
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

// Samples per block of the batch form: a constant trip count lets the compiler turn every
// per-sample loop below into straight vector code, even at -O2.
constexpr int kLanes = 16;

// The 24 gradients as two flat tables, for the per-lane gather.
constexpr std::array<float, 24> gradientColumn(size_t c) {
  std::array<float, 24> out{};
  for (size_t k = 0; k < 24; ++k) out[k] = kGradients[k][c];
  return out;
}
constexpr auto kGradX = gradientColumn(0);
constexpr auto kGradY = gradientColumn(1);

// Portable C++ written for the vectoriser; where the compiler can, the batch code is also
// built for AVX2 and AVX-512 machines and picked at load time. The values are the same on
// every path: no fused multiply-adds (see the build file) and the same operation order.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && defined(__linux__) && \
    !defined(__SANITIZE_ADDRESS__)
#define VE_NOISE_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define VE_NOISE_CLONES
#endif
#define VE_NOISE_INLINE [[gnu::always_inline]] inline

// The lattice cell of each sample of a block.
struct BlockCell {
  alignas(64) uint32_t si[kLanes];  // cell coordinates times the hash primes
  alignas(64) uint32_t sj[kLanes];
  alignas(64) float x0[kLanes];  // offset from the cell's origin, unskewed
  alignas(64) float y0[kLanes];
  alignas(64) int32_t upper[kLanes];  // below the diagonal (fx > fy)
};

VE_NOISE_INLINE void findCells(const float* xIn, const float* yIn, BlockCell& c) {
  constexpr float kLimit = 1.0e9f;
  for (int k = 0; k < kLanes; ++k) {
    const float x = std::fabs(xIn[k]) < kLimit ? xIn[k] : 0.0f;
    const float y = std::fabs(yIn[k]) < kLimit ? yIn[k] : 0.0f;
    const float s = (x + y) * kSkew;
    const float xs = x + s;
    const float ys = y + s;
    const int32_t ti = static_cast<int32_t>(xs);
    const int32_t tj = static_cast<int32_t>(ys);
    const int32_t i = xs < static_cast<float>(ti) ? ti - 1 : ti;
    const int32_t j = ys < static_cast<float>(tj) ? tj - 1 : tj;
    const float fx = xs - static_cast<float>(i);
    const float fy = ys - static_cast<float>(j);
    const float t = (fx + fy) * kUnskew;
    c.si[k] = static_cast<uint32_t>(i) * kPrimeI;
    c.sj[k] = static_cast<uint32_t>(j) * kPrimeJ;
    c.x0[k] = fx - t;
    c.y0[k] = fy - t;
    c.upper[k] = fx > fy ? 1 : 0;
  }
}

// The kernel term of the vertex at offset (di[k], dj[k]) from each sample's cell, as
// contribution() computes it: hash, then the gradient gathered per lane, then the kernel.
VE_NOISE_INLINE void cornerTerms(int32_t seed, const BlockCell& c, const int32_t* di, const int32_t* dj,
                                 float* part) {
  alignas(64) float dxs[kLanes], dys[kLanes], gx[kLanes], gy[kLanes];
  alignas(64) uint32_t grad[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    const float u = static_cast<float>(di[k] + dj[k]) * kUnskew;
    dxs[k] = c.x0[k] - static_cast<float>(di[k]) + u;
    dys[k] = c.y0[k] - static_cast<float>(dj[k]) + u;
    // (i + di) * kPrimeI wraps to the same value as i * kPrimeI + di * kPrimeI.
    grad[k] = hashScaled(seed, c.si[k] + static_cast<uint32_t>(di[k]) * kPrimeI,
                         c.sj[k] + static_cast<uint32_t>(dj[k]) * kPrimeJ) %
              24u;
  }
  for (int k = 0; k < kLanes; ++k) {
    gx[k] = kGradX[grad[k]];
    gy[k] = kGradY[grad[k]];
  }
  for (int k = 0; k < kLanes; ++k) {
    const float dx = dxs[k];
    const float dy = dys[k];
    const float a = kRadius2 - dx * dx - dy * dy;
    const float a2 = a * a;
    part[k] = a <= 0.0f ? 0.0f : a2 * a2 * (gx[k] * dx + gy[k] * dy);
  }
}

VE_NOISE_INLINE void fixedCorner(int32_t* di, int32_t* dj, int32_t i, int32_t j) {
  for (int k = 0; k < kLanes; ++k) {
    di[k] = i;
    dj[k] = j;
  }
}

// superSimplex2 over kLanes samples, bit for bit: the same operations in the same order,
// with the triangle choice and the kernel cut-off as selects instead of branches.
VE_NOISE_INLINE void superSimplexBlock(int32_t seed, const float* xIn, const float* yIn, float* out) {
  BlockCell c;
  findCells(xIn, yIn, c);
  alignas(64) int32_t di[kLanes], dj[kLanes];
  alignas(64) float part[kLanes], sum[kLanes], side[kLanes];
  fixedCorner(di, dj, 0, 0);
  cornerTerms(seed, c, di, dj, sum);
  fixedCorner(di, dj, 1, 1);
  cornerTerms(seed, c, di, dj, part);
  for (int k = 0; k < kLanes; ++k) sum[k] += part[k];
  // The shared-edge pair: (1, 0) + (0, 1) in either triangle (the sum is the same both ways).
  fixedCorner(di, dj, 1, 0);
  cornerTerms(seed, c, di, dj, side);
  fixedCorner(di, dj, 0, 1);
  cornerTerms(seed, c, di, dj, part);
  for (int k = 0; k < kLanes; ++k) side[k] += part[k];
  // The far corners: (2, 1) and (0, -1) below the diagonal, (1, 2) and (-1, 0) above it.
  for (int k = 0; k < kLanes; ++k) {
    di[k] = c.upper[k] ? 2 : 1;
    dj[k] = c.upper[k] ? 1 : 2;
  }
  cornerTerms(seed, c, di, dj, part);
  for (int k = 0; k < kLanes; ++k) side[k] += part[k];
  for (int k = 0; k < kLanes; ++k) {
    di[k] = c.upper[k] ? 0 : -1;
    dj[k] = c.upper[k] ? -1 : 0;
  }
  cornerTerms(seed, c, di, dj, part);
  for (int k = 0; k < kLanes; ++k) out[k] = (sum[k] + (side[k] + part[k])) * kNormalise;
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

namespace {

// 1 / the sum of the octave amplitudes: dividing by it keeps a fractal in [-1, 1].
float octaveBounding(const NoiseNode& node) {
  float amp = 1.0f;
  float total = 0.0f;
  for (int32_t o = 0; o < std::max(1, node.octaves); ++o) {
    total += amp;
    amp *= node.gain;
  }
  return 1.0f / total;
}

// Octave seeds count up from the node's seed and wrap past the top of the range.
VE_NOISE_INLINE int32_t octaveSeed(int32_t seed, int32_t octave) {
  return static_cast<int32_t>(static_cast<uint32_t>(seed) + static_cast<uint32_t>(octave));
}

// One octave's value n into the sum; amp becomes the next octave's weight before the gain.
VE_NOISE_INLINE void addFbmOctave(float n, float weightedStrength, float& sum, float& amp) {
  sum += n * amp;
  amp *= 1.0f + weightedStrength * (std::min(n + 1.0f, 2.0f) * 0.5f - 1.0f);
}

VE_NOISE_INLINE void addRidgedOctave(float n, float weightedStrength, float& sum, float& amp) {
  const float ridge = 1.0f - std::fabs(n);
  sum += (ridge * 2.0f - 1.0f) * amp;
  amp *= 1.0f + weightedStrength * (ridge - 1.0f);
}

}  // namespace

float sampleNoise(const NoiseNode& node, int32_t seed, float x, float y) {
  float fx = x * node.frequency;
  float fy = y * node.frequency;
  if (node.kind == NoiseKind::Simplex) return superSimplex2(seed, fx, fy);

  const int32_t octaves = std::max(1, node.octaves);
  float sum = 0.0f;
  float amp = octaveBounding(node);
  for (int32_t o = 0; o < octaves; ++o) {
    const float n = superSimplex2(octaveSeed(seed, o), fx, fy);
    if (node.kind == NoiseKind::FractalFbm) {
      addFbmOctave(n, node.weightedStrength, sum, amp);
    } else {
      addRidgedOctave(n, node.weightedStrength, sum, amp);
    }
    amp *= node.gain;
    fx *= node.lacunarity;
    fy *= node.lacunarity;
  }
  return sum;
}

namespace {

// sampleNoise at (xIn[k], yIn[k]) for kLanes samples, bit for bit.
VE_NOISE_CLONES void sampleBlock(const NoiseNode& node, int32_t seed, const float* xIn, const float* yIn,
                                 float* out) {
  alignas(64) float fx[kLanes], fy[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    fx[k] = xIn[k] * node.frequency;
    fy[k] = yIn[k] * node.frequency;
  }
  if (node.kind == NoiseKind::Simplex) {
    superSimplexBlock(seed, fx, fy, out);
    return;
  }
  const float bounding = octaveBounding(node);
  alignas(64) float sum[kLanes], amp[kLanes], n[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    sum[k] = 0.0f;
    amp[k] = bounding;
  }
  const bool fbm = node.kind == NoiseKind::FractalFbm;
  for (int32_t o = 0; o < std::max(1, node.octaves); ++o) {
    superSimplexBlock(octaveSeed(seed, o), fx, fy, n);
    if (fbm) {
      for (int k = 0; k < kLanes; ++k) addFbmOctave(n[k], node.weightedStrength, sum[k], amp[k]);
    } else {
      for (int k = 0; k < kLanes; ++k) addRidgedOctave(n[k], node.weightedStrength, sum[k], amp[k]);
    }
    for (int k = 0; k < kLanes; ++k) {
      amp[k] *= node.gain;
      fx[k] *= node.lacunarity;
      fy[k] *= node.lacunarity;
    }
  }
  for (int k = 0; k < kLanes; ++k) out[k] = sum[k];
}

}  // namespace

void noiseRow(const NoiseNode& node, int32_t seed, int32_t j, int32_t n, float* out) {
  alignas(64) float xs[kLanes], ys[kLanes], values[kLanes];
  for (int k = 0; k < kLanes; ++k) ys[k] = static_cast<float>(j);
  for (int32_t first = 0; first < n; first += kLanes) {
    for (int k = 0; k < kLanes; ++k) xs[k] = static_cast<float>(first + k);
    const int32_t count = std::min(kLanes, n - first);
    if (count == kLanes) {
      sampleBlock(node, seed, xs, ys, out + first);
    } else {
      sampleBlock(node, seed, xs, ys, values);
      std::copy(values, values + count, out + first);
    }
  }
}

std::vector<float> noiseGrid(const NoiseNode& node, int32_t n, int32_t seed) {
  if (n <= 0) return {};
  const size_t side = static_cast<size_t>(n);
  std::vector<float> out(side * side);
  for (size_t j = 0; j < side; ++j) noiseRow(node, seed, static_cast<int32_t>(j), n, out.data() + j * side);
  return out;
}

}  // namespace ve

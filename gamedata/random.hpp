#pragma once
// SplitMix64 streams: every random choice of the rules, map generation, bot clones,
// shop stock and rewards draws from one of these, seeded from a run or data seed.
#include <cstdint>

namespace ve {

inline constexpr uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ull;
inline constexpr uint64_t kStreamOffset = 0x2E4AB5CD2E6D12FDull;

// Advances the state and returns the next output.
constexpr uint64_t splitMix64(uint64_t& state) {
  state += kGoldenGamma;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A float in [0, 1) from the top 24 bits of the next output.
constexpr float nextUnitFloat(uint64_t& state) {
  return static_cast<float>(splitMix64(state) >> 40) * (1.0f / 16777216.0f);
}

// An index in [0, n) from the high half of the next output.
constexpr uint32_t pickIndex(uint64_t& state, uint32_t n) {
  return static_cast<uint32_t>((uint64_t{n} * (splitMix64(state) >> 32)) >> 32);
}

// Starts a stream for one purpose of a seed.
constexpr uint64_t seedStream(uint64_t seed, uint64_t salt) {
  return (seed ^ salt) * kGoldenGamma - kStreamOffset;
}

// Derives one seed per purpose from a running state (map generation).
constexpr uint64_t mixSeed(uint64_t& state, uint64_t salt) {
  return ((salt * 0xA24BAED4963EE407ull) ^ splitMix64(state)) * kGoldenGamma - kStreamOffset;
}

}  // namespace ve

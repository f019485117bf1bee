#pragma once
// Seeds of the runs and bouts started from the menus, derived from the current run seed.
#include <cstdint>

#include "gamedata/random.hpp"

namespace ve {

// Salts of the hub's actions: a run, and an offline Pit bout.
inline constexpr uint64_t kRunSeedSalt = 11;
inline constexpr uint64_t kBoutSeedSalt = 13;

// splitMix64 of ((runSeed + salt) x golden gamma - offset), kept to six digits so a seed can
// be typed back on the command line.
constexpr uint64_t menuSeed(uint64_t runSeed, uint64_t salt) {
  uint64_t state = (runSeed + salt) * kGoldenGamma - kStreamOffset;
  return splitMix64(state) % 1000000;
}

}  // namespace ve

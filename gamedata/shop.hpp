#pragma once
// The hub's shop (item prices, ItemDef::price, and the offer for a character) and the reward
// of a Pit bout played without the game service. Randomness comes from SplitMix64 streams
// seeded by the caller, so equal inputs give equal results.
#include <cstdint>
#include <vector>

#include "gamedata/character_record.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

struct PitReward {
  int32_t pyreals = 0;
  uint32_t itemWcid = 0;  // 0 = none
  bool operator==(const PitReward&) const = default;
};

// Common items the character does not own, shuffled by the seed, cut to the stock size
// and sorted ascending.
std::vector<uint32_t> shopStock(const CharacterRecord& record, const ProgressionRules& rules, uint64_t seed);

}  // namespace ve

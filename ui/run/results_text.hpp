#pragma once
// What the results panel computes: the seed of "Play again" and the run's summary lines.
#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/progression_rules.hpp"
#include "gamedata/run_rewards.hpp"

namespace ve {

// The next run's seed: one SplitMix64 step past the run seed, kept to six digits so it can be
// read off the screen and typed back with --seed.
uint64_t replaySeed(uint64_t runSeed);

// "Survived " + the mm:ss `clockText` + "     Level %d     Kills %u".
std::string survivedLine(float seconds, int32_t level, int32_t kills);
// The catalogue names of the found items in order, joined with ", "; unknown ids are left out.
std::string foundItemNames(const std::vector<uint32_t>& items, const ProgressionRules& rules);
// True when the rewards hold no token and no item.
bool rewardsEmpty(const RunRewards& rewards);

}  // namespace ve

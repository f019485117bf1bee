#pragma once
// RunResult: the outcome of one run as posted to the character's run endpoint.
#include <cstdint>
#include <string>

#include "gamedata/run_rewards.hpp"

namespace ve {

struct RunResult {
  int64_t characterId = 0;
  uint64_t seed = 0;
  float seconds = 0.0f;
  uint32_t kills = 0;
  int32_t level = 0;
  bool victory = false;
  bool bossKilled = false;
  RunRewards loot;    // tokens and items kept
  std::string build;  // JSON text of the run's clone snapshot
  int64_t pyrealsSpent = 0;
  bool operator==(const RunResult&) const = default;
};

// Compact JSON; the build goes in as a string, not a nested object.
std::string runResultToJson(const RunResult& result);

}  // namespace ve

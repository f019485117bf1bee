#pragma once
// The shop tab's numbers: the stock seed of a character and the tinker cost of an item level.
#include <cstdint>

#include "gamedata/character_record.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

// The tinker cost from `level` to the next: round(growth^level x base / 10) x 10; -1 when the
// item is maxed (at the maximum level, or a cost that is negative or beyond 32 bits).
int32_t tinkerCost(const ProgressionRules& rules, int32_t level);

// Runs + Pit wins + Pit losses, so the offer changes after every run or bout; summed in 64 bits.
uint64_t shopSeed(const CharacterRecord& character);

// The item's tinker level, 0 when none is kept.
int32_t itemLevel(const CharacterRecord& character, uint32_t wcid);

}  // namespace ve

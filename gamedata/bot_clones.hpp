#pragma once
// Bot clones: the Pit's computer opponents for play without the game service, made at
// start-up by the normal character, level-up and equipment rules from one seeded stream,
// so the same seed and rule files always give the same bots.
#include <cstdint>
#include <span>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/spell_skill_tables.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

// Up to `count` bots in index order, levels spread from 3 to 35. A bot whose class template
// cannot be found is left out; the others keep their index, name and level.
std::vector<CloneSnapshot> generateBotClones(std::span<const Heritage> heritages,
                                             std::span<const SkillTableEntry> skillTable,
                                             const GameConfig& config, const ProgressionRules& rules,
                                             uint64_t seed, int32_t count);

}  // namespace ve

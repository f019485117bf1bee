#pragma once
// Per-ability rules shared by the player's casting and the clone opponent: which spell a
// level casts, the amount a level gives, and whether a loadout may use the ability.
#include <cstdint>

#include "gamedata/character_build.hpp"
#include "gamedata/game_config.hpp"

namespace ve {

// The spell id at index clamp(level - 1, 0, n - 1) of the ability's spells; 0 without spells.
uint32_t spellAtLevel(const AbilityDef& ability, int32_t level);

// The ability's amount at index min(level, n) - 1 (the first below level 1); 10 without amounts.
float abilityAmount(const AbilityDef& ability, int32_t level);

// Whether the loadout allows the ability's school: melee, missile, War Magic, else Life Magic.
bool schoolUsable(const AbilityDef& ability, const Loadout& loadout);

// The first spell of the rules with this id, or null.
const SpellDef* findSpell(const GameConfig& config, uint32_t id);

}  // namespace ve

/*
 * Looks up per-level values of an ability by clamping the level into its lists, and maps the
 * school flags to a loadout permission in a fixed order.
 */
#include "run/ability_rules.hpp"

#include <algorithm>

namespace ve {

uint32_t spellAtLevel(const AbilityDef& ability, int32_t level) {
  if (ability.spells.empty()) return 0;
  const int32_t last = static_cast<int32_t>(ability.spells.size()) - 1;
  // With three spells, level 1 reads index 0, level 0 or below reads index 0, and level 7 reads
  // index 2.
  return ability.spells[static_cast<size_t>(std::clamp(level - 1, 0, last))];
}

float abilityAmount(const AbilityDef& ability, int32_t level) {
  if (ability.amount.empty()) return 10.0f;
  const int32_t n = static_cast<int32_t>(ability.amount.size());
  // Below level 1 the index would be negative; the first amount stands in.
  return ability.amount[static_cast<size_t>(std::max(std::min(level, n) - 1, 0))];
}

bool schoolUsable(const AbilityDef& ability, const Loadout& loadout) {
  // Melee is checked first, so an ability flagged both melee and missile follows meleeUsable.
  if (ability.schoolMelee) return loadout.meleeUsable;
  if (ability.schoolMissile) return loadout.missileUsable;
  if (ability.schoolWar) return loadout.warTrained;
  return loadout.lifeTrained;
}

const SpellDef* findSpell(const GameConfig& config, uint32_t id) {
  for (const SpellDef& spell : config.spells) {
    if (spell.id == static_cast<int32_t>(id)) return &spell;
  }
  return nullptr;
}

}  // namespace ve

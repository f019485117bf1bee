/*
 * Finds a creature's baked model slot by wcid, falling back to the first entry's slot or 0, and
 * filters creature wcids down to those the config knows, keeping their order.
 */
#include "run/run_setup.hpp"

#include <algorithm>

namespace ve {

int32_t creatureModelSlot(const std::vector<CreatureModelSlot>& models, int32_t creatureId) {
  for (const CreatureModelSlot& m : models) {
    if (m.creatureId == creatureId) return m.slot;
  }
  return models.empty() ? 0 : models.front().slot;
}

std::vector<int32_t> pruneUnknown(const GameConfig& config, std::vector<int32_t> creatures) {
  std::erase_if(creatures, [&](int32_t wcid) { return config.findCreature(wcid) == nullptr; });
  return creatures;
}

}  // namespace ve

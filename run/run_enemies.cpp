// The enemy side of a tick: charger wind-ups and dashes, and removing the dead once their
// death has played.
#include <algorithm>
#include <cmath>

#include "run/run.hpp"

namespace ve {

// Every enemy's timers and flash decay tick here, not just chargers'. A charger goes from chase to
// wind-up when within triggerRange with its cooldown done. After the telegraph it dashes in the
// direction locked at that moment, then returns to chase for dashCooldown.
void Run::updateChargers() {
  const float dt = kTickSeconds;
  auto& e = sim->enemies;
  const ArchetypeConfig& row = config->archetypes[2];
  for (size_t i = 0; i < e.size(); ++i) {
    e.stateTimer[i] -= dt;
    e.contactTimer[i] -= dt;
    e.flash[i] = std::max(0.0f, e.flash[i] - 0.05f);
    if (e.kind[i] != 2 || e.state[i] == kEnemyDying) continue;
    const float dx = sim->playerX - e.x[i], dz = sim->playerZ - e.z[i];
    const float d = std::sqrt(dx * dx + dz * dz);
    if (e.state[i] == kEnemyChase) {
      if (d < row.triggerRange && e.stateTimer[i] <= 0.0f) {
        e.state[i] = kEnemyWindUp;
        e.stateTimer[i] = row.telegraph;
        e.flash[i] = 1.0f;
      }
    } else if (e.state[i] == kEnemyWindUp) {
      e.flash[i] = 1.0f;
      if (e.stateTimer[i] <= 0.0f) {
        e.state[i] = kEnemyDash;
        // A charger standing on the player gets a zero dash direction.
        e.dashDirX[i] = d > 0.001f ? dx / d : 0.0f;
        e.dashDirZ[i] = d > 0.001f ? dz / d : 0.0f;
        e.dashSpeed[i] = row.dashSpeed;
        e.stateTimer[i] = row.dashTime;
      }
    } else if (e.state[i] == kEnemyDash && e.stateTimer[i] <= 0.0f) {
      e.state[i] = kEnemyChase;
      e.stateTimer[i] = row.dashCooldown;
    }
  }
}

void Run::removeDeadEnemies() {
  auto& e = sim->enemies;
  // Walks from the last row down, so the index stays below the shrinking count.
  for (size_t i = e.size(); i-- > 0;) {
    if (e.state[i] == kEnemyDying && e.stateTimer[i] <= 0.0f) sim->removeEnemy(static_cast<uint32_t>(i));
  }
}

}  // namespace ve

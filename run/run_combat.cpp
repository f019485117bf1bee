// Damage to the player: mitigation, death, and the touch of enemies around it.
#include <algorithm>
#include <cmath>

#include "run/run.hpp"

namespace ve {

namespace {

// Mitigation never removes more than 85% of a hit.
constexpr float kMaxReduction = 0.85f;
constexpr float kContactSlack = 0.35f;

}  // namespace

// Defense sums skills, armor, buffs and an active shield. For example, d = 0.3 turns a hit of 10
// into 7; any d of 0.85 or more takes 1.5. Only a playing run takes damage, and reaching zero
// freezes the simulation.
void Run::damagePlayer(float x) {
  if (god || state != kRunPlaying) return;
  const float d = runSkillBonus("defense") + setup.bonuses.armor + buffBonus("defense") +
                  (shieldSeconds > 0.0f ? shieldAmount : 0.0f);
  const float taken = x - x * std::min(kMaxReduction, d);
  damageTaken += taken;
  health -= taken;
  if (health <= 0.0f) {
    health = 0.0f;
    state = kRunDying;
    deathSeconds = 0.0f;
    sim->frozen = true;
  }
}

void Run::contactDamage() {
  auto& e = sim->enemies;
  const P2 p = playerPos();
  sim->hash.queryRadius(p, e.size(), [&](uint32_t i) {
    const float dx = p.x - e.x[i], dz = p.z - e.z[i];
    const float d2 = dx * dx + dz * dz;
    // 16 is 4 m squared, a cheap reject. Dying enemies and those whose contactTimer has not run
    // out do no harm.
    if (d2 > 16.0f || e.state[i] == kEnemyDying || e.contactTimer[i] > 0.0f) return;
    const float d = std::sqrt(d2);
    if (d > e.radius[i] + config->player.radius + kContactSlack) return;
    float damage = e.damage[i];
    if (e.state[i] == kEnemyDash) damage *= e.kind[i] == 2 ? config->archetypes[2].dashDamageScale : 1.5f;
    damagePlayer(damage);
    e.contactTimer[i] = config->enemy.attackInterval;
    // Kinds 1 and 3 push the player directly away from themselves, and kind 3 pushes 1.5 times as
    // hard.
    if (e.kind[i] == 1 || e.kind[i] == 3) {
      const float v = config->archetypes[1].knockback * (e.kind[i] == 3 ? 1.5f : 1.0f);
      const float inv = 1.0f / std::max(d, 0.001f);
      sim->impulseX += v * dx * inv;
      sim->impulseZ += v * dz * inv;
    }
  });
}

}  // namespace ve

// The clone opponent of a Pit bout in the run: its timers, decisions, heals and casts, and
// the steering written into its enemy row for the enemy step to carry out.
#include <algorithm>
#include <cmath>

#include "gamedata/random.hpp"
#include "run/ability_rules.hpp"
#include "run/angle.hpp"
#include "run/clone_perception.hpp"
#include "run/run.hpp"

namespace ve {

namespace {

// Seconds the clone stays in wind-up after a cast or heal whose ability has a pit cast animation.
// While cloneHoldTimer is above zero, updateClone neither acts nor steers.
constexpr float kCloneHold = 0.35f;

// Index into the pit's per-difficulty tables (aimError, reaction). The index is used unchecked, so
// those tables need a slot for every value clampedDifficulty returns.
size_t difficultySlot(int32_t difficulty) { return static_cast<size_t>(clampedDifficulty(difficulty)); }

}  // namespace

// The row is looked up again on each call, because rows move when dead enemies are removed. The
// result is -1 if no clone was spawned or its entity no longer maps to an enemy row.
int32_t Run::cloneIndex() const { return cloneSpawned ? enemyIndexOf(cloneEntity) : -1; }

// The result is 0 when there is no clone row. Overkill that drives health below zero also reads as
// 0.
float Run::cloneHealth() const {
  const int32_t r = cloneIndex();
  return r < 0 ? 0.0f : std::max(0.0f, sim->enemies.health[static_cast<size_t>(r)]);
}

// The situation is filled only when the clone has a row; otherwise it goes to ve::perceiveClone
// with its defaults. The stats and projectiles pointers refer to this Run's members, so the
// perception must not outlive the Run.
ClonePerception Run::perceiveClone() const {
  CloneSituation seen;
  const int32_t r = cloneIndex();
  if (r >= 0) {
    const auto& e = sim->enemies;
    const size_t i = static_cast<size_t>(r);
    seen.present = true;
    seen.clone = {e.x[i], e.z[i]};
    seen.health = e.health[i];
    seen.maxHealth = cloneMaxHealth;
    seen.player = playerPos();
    seen.arenaCentre = setup.arenaCentre;
    seen.abilityLevels = cloneAbilityLevels;
    seen.cooldowns = cloneCooldowns;
    seen.bonuses = cloneBonuses;
    seen.stats = &cloneStats;
    seen.projectiles = &projectiles;
  }
  return ve::perceiveClone(*config, setup.pit, seen);
}

void Run::cloneCast(int32_t ability, int32_t row) {
  // An out-of-range ability or row is ignored without spending a cooldown.
  if (ability < 0 || static_cast<size_t>(ability) >= config->abilities.size() ||
      static_cast<size_t>(ability) >= cloneAbilityLevels.size() || row < 0 ||
      static_cast<size_t>(row) >= sim->enemies.size()) {
    return;
  }
  const size_t ai = static_cast<size_t>(ability);
  const size_t ri = static_cast<size_t>(row);
  const AbilityDef& ab = config->abilities[ai];
  const int32_t lvl = cloneAbilityLevels[ai];
  auto& e = sim->enemies;
  const P2 c{e.x[ri], e.z[ri]};
  // Damage multiplier from the clone's equipment. For example, a damagePct of 20 gives 1.2.
  const float g = 1.0f + 0.01f * cloneBonuses.damagePct;
  float dx = sim->playerX - c.x, dz = sim->playerZ - c.z;
  // Ranged non-melee abilities aim where the player will be after the flight time. For example, at
  // 10 m with speed 20 the lead is 0.5 s, so the aim point moves by half the player's velocity.
  if (ab.speed > 0.0f && !ab.schoolMelee) {
    const float lead = std::sqrt(dx * dx + dz * dz) / ab.speed;
    dx = sim->playerX + lead * sim->playerVelX - c.x;
    dz = sim->playerZ + lead * sim->playerVelZ - c.z;
  }
  // Distance to the aim point, floored so the arc branch's division and ratio stay finite.
  const float d = std::max(0.001f, std::sqrt(dx * dx + dz * dz));
  const float error = setup.pit.aimError[difficultySlot(setup.difficulty)];
  // Spreads the aim angle by up to `error` radians either side of the true direction.
  const float a = std::atan2(dz, dx) + error * (2.0f * nextUnitFloat(rng) - 1.0f);
  // The cooldown is spent before any branch, so a melee swing out of range or a missing spell
  // still uses it.
  cloneCooldowns[ai] = ab.cooldown;
  if (ab.castAnimation.pit != 0) {
    cloneHoldTimer = kCloneHold;
    e.state[ri] = kEnemyWindUp;
  }
  if (ab.schoolMelee) {
    // Melee fires no projectile and skips the lead, so `d` is the plain distance to the player. It
    // hits only within meleeRange plus 0.8.
    if (d < setup.pit.meleeRange + 0.8f)
      damagePlayer((abilityAmount(ab, lvl) + cloneBonuses.meleeDamage) * g);
    return;
  }
  // Every projectile leaves from 1.2 above the clone row's height.
  const float y = e.y[ri] + 1.2f;
  const auto index = static_cast<uint8_t>(ability);
  if (ab.schoolMissile) {
    // Missiles live for 1.1 times range/speed, so they fly 10% past their range. They are hostile,
    // straight and non-piercing, with no splash.
    spawnProjectile(c.x, c.z, y, ab.speed * std::cos(a), ab.speed * std::sin(a), 0.0f,
                    ab.range / ab.speed * 1.1f, (abilityAmount(ab, lvl) + cloneBonuses.missileDamage) * g,
                    ab.radius, 0.0f, 0, index, 1, 0);
    return;
  }
  // Spell-based kinds need a spell for the current level. Without one, nothing is fired, although
  // the cooldown is already spent.
  const SpellDef* spell = findSpell(*config, spellAtLevel(ab, lvl));
  if (!spell) return;
  const float s = cloneSkillFactor(*config, cloneStats, ab.schoolWar);
  const float damage =
      (spell->baseIntensity + nextUnitFloat(rng) * spell->variance) * std::max(0.25f, s) * g * ab.damageScale;
  // A lobbed shot. For d = 12 and speed 12: r = 12, horizontal speed 12, upward speed 9, life 2 s.
  // Below 1 m, r stays 1, so horizontal speed shrinks in proportion (d = 0.5 gives half speed).
  if (ab.kind == AbilityKind::Arc) {
    const float r = std::max(1.0f, d);
    const float h = ab.speed * (d / r);
    spawnProjectile(c.x, c.z, y, h * std::cos(a), h * std::sin(a), 9.0f * r / ab.speed, r / ab.speed + 1.0f,
                    damage, ab.radius, ab.splash, 0, index, 1, 1);
  } else if (ab.kind == AbilityKind::Ring) {
    // A snapshot's level is not bounded by level-ups: count in 64 bits and stop once the pool is
    // full, as every later projectile would be dropped anyway.
    const int64_t n = 2 * (int64_t{lvl} - 1) + std::max<int64_t>(1, spell->numProjectiles);
    // Count example: level 3 with numProjectiles 4 gives n = 8, spaced 45 degrees apart starting
    // at the aim angle. If n is zero or less, nothing is fired.
    for (int64_t k = 0; k < n && !projectiles.full(); ++k) {
      const float ak = a + static_cast<float>(k) * kFullTurn / static_cast<float>(n);
      spawnProjectile(c.x, c.z, y, ab.speed * std::cos(ak), ab.speed * std::sin(ak), 0.0f,
                      ab.range / ab.speed, damage, ab.radius, 0.0f, 0, index, 1, 0);
    }
  } else {
    // Any other kind is a straight bolt that lives 20% longer than range/speed.
    spawnProjectile(c.x, c.z, y, ab.speed * std::cos(a), ab.speed * std::sin(a), 0.0f,
                    ab.range / ab.speed * 1.2f, damage, ab.radius, 0.0f, 0, index, 1, 0);
  }
}

// Runs once per tick. It ticks the clone's timers, refreshes its decision when due, carries out a
// pending heal or cast, then writes a dash or wind-up into its row.
void Run::updateClone() {
  const float dt = kTickSeconds;
  const int32_t r = cloneIndex();
  // While the clone is dead, gone or dying, its cooldowns and timers are frozen.
  if (r < 0 || !cloneAlive) return;
  auto& e = sim->enemies;
  const size_t ri = static_cast<size_t>(r);
  if (e.state[ri] == kEnemyDying) return;
  for (float& cd : cloneCooldowns) cd = std::max(0.0f, cd - dt);
  cloneHoldTimer = std::max(0.0f, cloneHoldTimer - dt);
  // The timer is compared with dt before being decremented, so the flip lands on the tick it would
  // reach or pass zero. A new period of 2 to 4 s follows, and the strafe side reverses.
  const bool flip = cloneStrafeTimer <= dt;
  cloneStrafeTimer -= dt;
  if (flip) {
    cloneStrafeTimer = 2.0f + 2.0f * nextUnitFloat(rng);
    cloneStrafeSign = -cloneStrafeSign;
  }
  // Same pattern for decisions, at the per-difficulty reaction interval. The first decision is due
  // 0.5 s after spawn.
  const bool decide = cloneDecisionTimer <= dt;
  cloneDecisionTimer -= dt;
  if (decide) {
    cloneDecisionTimer = setup.pit.reaction[difficultySlot(setup.difficulty)];
    cloneDecision = decideClone(perceiveClone());
  }

  if (cloneHoldTimer == 0.0f) {
    if (cloneDecision.action == CloneAction::Heal) {
      // Uses the first Heal ability that is learned and ready. It heals amountƗhealthScaleƗskill
      // factor (floored at 0.5), capped at cloneMaxHealth.
      for (size_t i = 0; i < config->abilities.size() && i < cloneAbilityLevels.size(); ++i) {
        const AbilityDef& ab = config->abilities[i];
        const int32_t lvl = cloneAbilityLevels[i];
        if (ab.kind != AbilityKind::Heal || lvl <= 0 || cloneCooldowns[i] != 0.0f) continue;
        const float m = std::max(0.5f, cloneSkillFactor(*config, cloneStats, false));
        e.health[ri] =
            std::min(cloneMaxHealth, e.health[ri] + abilityAmount(ab, lvl) * setup.pit.healthScale * m);
        cloneCooldowns[i] = ab.cooldown;
        if (ab.castAnimation.pit != 0) {
          cloneHoldTimer = kCloneHold;
          e.state[ri] = kEnemyWindUp;
        }
        break;
      }
      // The heal decision is cleared even when no heal was ready, so the clone waits for the next
      // decision.
      cloneDecision.action = CloneAction::None;
    } else if (cloneDecision.action == CloneAction::Cast) {
      const int32_t a = cloneDecision.ability;
      if (a >= 0 && static_cast<size_t>(a) < cloneCooldowns.size() &&
          cloneCooldowns[static_cast<size_t>(a)] == 0.0f) {
        cloneCast(a, r);
        cloneDecision.action = CloneAction::None;
      }
    }
  }
  if (cloneHoldTimer > 0.0f) {
    e.state[ri] = kEnemyWindUp;
    return;
  }
  // Perceived again after any heal or cast, so the move uses the updated health and cooldowns.
  const ClonePerception fresh = perceiveClone();
  const P2 dir = cloneMoveDirection(cloneDecision.move, fresh, {e.x[ri], e.z[ri]}, playerPos(),
                                    setup.arenaCentre, cloneStrafeSign);
  const float len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
  // Steering is handed to the enemy step as a one-second dash at the row's own speed. A near-zero
  // direction leaves the clone standing in wind-up.
  if (len >= 0.001f) {
    e.state[ri] = kEnemyDash;
    e.stateTimer[ri] = 1.0f;
    e.dashDirX[ri] = dir.x / len;
    e.dashDirZ[ri] = dir.z / len;
    e.dashSpeed[ri] = e.speed[ri];
  } else {
    e.state[ri] = kEnemyWindUp;
  }
}

}  // namespace ve

/*
 * Turns a bout's situation into a clone perception. It measures distance and leash from positions
 * and scores the best ready attack by expected damage over cooldown. Preferred range comes from
 * the shortest ranged reach, and dodge from the soonest threatening player projectile.
 * cloneMoveDirection then turns a chosen move into a direction on the x/z plane, not always of
 * unit length.
 */
#include "run/clone_perception.hpp"

#include <algorithm>
#include <cmath>

#include "gamedata/level_up.hpp"
#include "run/ability_rules.hpp"

namespace ve {

namespace {

constexpr float kMeleeReachExtra = 0.6f;

float length(P2 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Damage the clone expects from one cast of an attack ability; false when it cannot be scored.
bool expectedDamage(const GameConfig& config, const AbilityDef& ability, int32_t level,
                    const CloneSituation& seen, float& expected) {
  // Melee and missile use the ability amount plus a flat build bonus; other schools are scored
  // from their spell.
  if (ability.schoolMelee) {
    expected = abilityAmount(ability, level) + seen.bonuses.meleeDamage;
    return true;
  }
  if (ability.schoolMissile) {
    expected = abilityAmount(ability, level) + seen.bonuses.missileDamage;
    return true;
  }
  const SpellDef* spell = findSpell(config, spellAtLevel(ability, level));
  if (!spell) return false;
  const float s = cloneSkillFactor(config, *seen.stats, ability.schoolWar);
  // With skill factor 1.2, base 10, variance 4 and damageScale 1: 1.2 * (10 + 2) * 1 = 14.4.
  // Factors below 0.25 count as 0.25.
  expected = std::max(0.25f, s) * (spell->baseIntensity + 0.5f * spell->variance) * ability.damageScale;
  const auto projectiles = static_cast<float>(std::max<uint32_t>(1, spell->numProjectiles));
  if (ability.kind == AbilityKind::Ring)
    expected *= 0.35f * (2.0f * static_cast<float>(level) + projectiles - 2.0f);
  if (ability.kind == AbilityKind::Arc) expected *= 0.9f;
  return true;
}

// The player's projectile that will pass through the clone soonest within the look-ahead.
void perceiveDodge(const PitTuning& pit, const CloneSituation& seen, ClonePerception& p) {
  if (!seen.projectiles) return;
  const ProjectilePool& pool = *seen.projectiles;
  float horizon = pit.dodgeWindow;
  for (size_t i = 0; i < pool.size(); ++i) {
    if (pool.hostile[i]) continue;
    const float vx = pool.vx[i], vz = pool.vz[i];
    const float speed2 = vx * vx + vz * vz;
    if (speed2 < 1e-4f) continue;
    // t is the time of closest approach, from projecting the clone's offset onto the velocity.
    // Shrinking horizon to each accepted t means only a sooner projectile replaces the chosen one.
    const float t = ((seen.clone.x - pool.x[i]) * vx + (seen.clone.z - pool.z[i]) * vz) / speed2;
    if (t < 0.0f || t > horizon) continue;
    const float cx = pool.x[i] + vx * t - seen.clone.x;
    const float cz = pool.z[i] + vz * t - seen.clone.z;
    const float reach = pool.radius[i] + pit.dodgeRadius;
    if (cx * cx + cz * cz > reach * reach) continue;
    const float speed = std::sqrt(speed2);
    // Step to the side of the path away from the closest point.
    const float side = (vz * cx - vx * cz) < 0.0f ? 1.0f : -1.0f;
    // (vz, -vx) / speed is a unit normal of the path; side flips it when it points toward the
    // closest point.
    const float dx = side * vz / speed;
    const float dz = side * -vx / speed;
    p.dodge = true;
    p.dodgeX = dx;
    p.dodgeZ = dz;
    horizon = t;
  }
}

}  // namespace

float cloneSkillFactor(const GameConfig& config, const DerivedStats& stats, bool warSchool) {
  const float skill = warSchool ? warMagicLevel(config, stats) : lifeMagicLevel(config, stats);
  // With reference 50, 0.02 damage per point and skill 60, the factor is 1.2; skills below the
  // reference give less than 1.
  return (skill - config.skills.skillReference) * config.skills.damagePerSkillPoint + 1.0f;
}

ClonePerception perceiveClone(const GameConfig& config, const PitTuning& pit, const CloneSituation& seen) {
  ClonePerception p;
  // Absent, the defaults stand: no dodge, no ready ability, distance 10.
  if (!seen.present) return p;
  p.health = seen.health;
  p.maxHealth = seen.maxHealth;
  p.slack = pit.rangeSlack;
  p.healThreshold = pit.healThreshold;
  p.leash = length({seen.clone.x - seen.arenaCentre.x, seen.clone.z - seen.arenaCentre.z}) > pit.arenaRadius;
  p.distance = length({seen.player.x - seen.clone.x, seen.player.z - seen.clone.z});

  bool ranged = false;
  float minRange = 0.0f;
  float bestScore = 0.0f;
  // Only indices present in all three lists are read.
  const size_t count = std::min({config.abilities.size(), seen.abilityLevels.size(), seen.cooldowns.size()});
  for (size_t i = 0; i < count; ++i) {
    const int32_t level = seen.abilityLevels[i];
    if (level <= 0) continue;
    const AbilityDef& ability = config.abilities[i];
    const float cooldown = seen.cooldowns[i];
    if (ability.kind == AbilityKind::Heal) {
      p.hasHeal = true;
      // With several learned heals, the last one's cooldown decides healReady.
      p.healReady = cooldown <= 0.0f;
      continue;
    }
    if (ability.kind == AbilityKind::Regen || ability.kind == AbilityKind::Armor) continue;

    float reach = kMeleeReachExtra + pit.meleeRange;
    if (!ability.schoolMelee) {
      reach = ability.range;
      // minRange counts every learned ranged attack, including those on cooldown or whose spell
      // cannot be scored.
      minRange = ranged ? std::min(minRange, reach) : reach;
      ranged = true;
    }
    float expected = 0.0f;
    if (!expectedDamage(config, ability, level, seen, expected)) continue;
    // Only ready attacks in reach compete. 20 damage on a 4 s cooldown scores 5. The score must
    // beat the best so far, so ties keep the earlier ability.
    if (cooldown <= 0.0f && p.distance <= reach) {
      const float score = expected / std::max(0.1f, ability.cooldown);
      if (score > bestScore) {
        bestScore = score;
        p.readyAbility = static_cast<int32_t>(i);
      }
    }
  }
  p.melee = !ranged;
  // With caster range 15 and shortest reach 10, the clone prefers 8 m, inside its shortest attack.
  p.preferredRange = ranged ? std::min(pit.casterRange, 0.8f * minRange) : pit.meleeRange;

  perceiveDodge(pit, seen, p);
  return p;
}

P2 cloneMoveDirection(CloneMove move, const ClonePerception& perception, P2 clone, P2 player, P2 arenaCentre,
                      float strafeSign) {
  auto unitTo = [&](P2 target) {
    const P2 d{target.x - clone.x, target.z - clone.z};
    const float len = std::max(0.001f, length(d));
    return P2{d.x / len, d.z / len};
  };
  const P2 c = unitTo(arenaCentre);
  const P2 t = unitTo(player);
  switch (move) {
    case CloneMove::Dodge:
      return {perception.dodgeX, perception.dodgeZ};
    case CloneMove::CloseIn:
      return perception.leash ? c : t;
    case CloneMove::BackOff:
      // Away from the player, pulled toward the centre at weight 0.6; the result is not
      // normalised.
      return {0.6f * c.x - t.x, 0.6f * c.z - t.z};
    case CloneMove::Strafe:
      // Sideways around the player, drawn slightly toward the centre.
      return {0.2f * c.x - strafeSign * t.z, strafeSign * t.x + 0.2f * c.z};
    default:
      return {};
  }
}

}  // namespace ve

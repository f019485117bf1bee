// The player's automatic casting: every ability fires by itself when its cooldown runs out
// and it has mana and something to act on.
#include <algorithm>
#include <cmath>

#include "gamedata/random.hpp"
#include "run/ability_rules.hpp"
#include "run/angle.hpp"
#include "run/run.hpp"

namespace ve {

namespace {

// Launch height of every projectile above the player's position.
constexpr float kLaunchHeight = 1.1f;
// Cooldown before the next try when mana falls short.
constexpr float kManaRetry = 0.25f;
// Cooldown before the next try when the ability found nothing to act on.
constexpr float kTargetRetry = 0.15f;

// The result of nextUnitFloat is held within [0, 1] before it scales a spell's variance.
float unitClamped(uint64_t& rng) { return std::clamp(nextUnitFloat(rng), 0.0f, 1.0f); }

// A rule's pierce as the projectile stores it; huge values must not wrap negative on the way.
int32_t rulePierce(uint32_t pierce) { return static_cast<int32_t>(std::min<uint32_t>(pierce, 127)); }

}  // namespace

int32_t Run::nearestTarget(float range) const {
  const auto& e = sim->enemies;
  const float limit = range * range;
  int32_t best = -1;
  float bestD2 = limit;
  for (size_t i = 0; i < e.size(); ++i) {
    if (e.state[i] == kEnemyDying) continue;
    const float dx = e.x[i] - sim->playerX, dz = e.z[i] - sim->playerZ;
    const float d2 = dx * dx + dz * dz;
    // The comparison is strict and starts from range squared, so an enemy exactly at range is
    // excluded and the lowest row wins ties.
    if (d2 < bestD2) {
      bestD2 = d2;
      best = static_cast<int32_t>(i);
    }
  }
  return best;
}

// Advances every learned ability's cooldown each tick and casts each ready ability; mana is spent
// only when the cast succeeds.
void Run::castAbilities() {
  const float dt = kTickSeconds;
  const float war = warMagicLevel();
  const float life = lifeMagicLevel();
  const float launchY = sim->playerY + kLaunchHeight;
  const float px = sim->playerX, pz = sim->playerZ;
  const auto& sk = config->skills;
  // Gives 1 at skillReference and changes by damagePerSkillPoint per level, never below 0.25. For
  // example, reference 100, 0.01 per point and level 50 give 0.5.
  auto factor = [&](float magic) {
    return std::max(0.25f, 1.0f + (magic - sk.skillReference) * sk.damagePerSkillPoint);
  };
  // In Pit bouts the bout's health scale scales both the heal cap and the heal amounts.
  const float healthScale = setup.pitBout ? setup.pit.healthScale : 1.0f;

  for (size_t i = 0; i < config->abilities.size() && i < abilityLevels.size(); ++i) {
    const int32_t lvl = abilityLevels[i];
    if (lvl < 1) continue;
    // Readiness is checked before the tick is subtracted, so a cooldown of exactly one tick fires
    // now. Every outcome below overwrites the negative remainder.
    const bool ready = cooldowns[i] <= dt;
    cooldowns[i] -= dt;
    if (!ready) continue;
    const AbilityDef& ab = config->abilities[i];
    const uint32_t spellId = spellAtLevel(ab, lvl);
    float cost = 0.0f;
    // Any freeCasts buff makes casts cost nothing. Otherwise the spell's mana (10 when it has no
    // entry) is scaled, and the manaCost skill can cut it to no less than a fifth.
    if (buffBonus("freeCasts") <= 0.0f) {
      const auto it = config->spellMana.find(spellId);
      const float base = it != config->spellMana.end() ? it->second : 10.0f;
      cost = base * ab.manaScale * std::max(0.2f, 1.0f - runSkillBonus("manaCost"));
    }
    const float m = 1.0f + 0.01f * setup.bonuses.damagePct + buffBonus("damage");
    // When mana is short, the ability waits and tries again without casting or spending.
    if (cost > mana) {
      cooldowns[i] = kManaRetry;
      continue;
    }
    const SpellDef* spell = findSpell(*config, spellId);
    const auto kind = ab.kind;
    // These kinds read the spell's intensity or projectile count; without a spell they count as
    // not cast.
    const bool needsSpell = kind == AbilityKind::Other || kind == AbilityKind::Streak ||
                            kind == AbilityKind::Arc || kind == AbilityKind::Ring;
    bool cast = false;
    if (needsSpell && !spell) {
      cast = false;
    } else if (kind == AbilityKind::Other || kind == AbilityKind::Streak || kind == AbilityKind::Arc) {
      const int32_t t = nearestTarget(ab.range);
      if (t >= 0) {
        const float u = unitClamped(rng);
        const float damage = factor(war) * (spell->baseIntensity + u * spell->variance) * m * ab.damageScale;
        const float dx = sim->enemies.x[static_cast<size_t>(t)] - px,
                    dz = sim->enemies.z[static_cast<size_t>(t)] - pz;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (kind == AbilityKind::Arc) {
          // h is the distance held to at least 1 m, so a target closer than 1 m gets a slower
          // throw. For example, d = 10 and speed 20 give time 0.5 s, vy 4.5 and a life of 1.5 s.
          const float h = std::max(1.0f, d);
          const float time = h / ab.speed;
          spawnProjectile(px, pz, launchY, dx / h * ab.speed, dz / h * ab.speed, 9.0f * time, time + 1.0f,
                          damage, ab.radius, ab.splash, 0, static_cast<uint8_t>(i), 0, 1);
        } else {
          // The 0.001 floor keeps the division finite when the target sits on the player; the life
          // covers 1.2 times the range.
          const float inv = 1.0f / std::max(d, 0.001f);
          spawnProjectile(px, pz, launchY, dx * inv * ab.speed, dz * inv * ab.speed, 0.0f,
                          ab.range / ab.speed * 1.2f, damage, ab.radius, 0.0f, rulePierce(ab.pierce),
                          static_cast<uint8_t>(i), 0, 0);
        }
        cast = true;
      }
    } else if (kind == AbilityKind::Ring) {
      // The spell's count (at least 1) plus 2 per level above 1, computed in 64 bits. For example,
      // 4 at level 3 gives 8 projectiles spaced a full turn / 8 apart from a random start angle.
      const int64_t n = std::max<int64_t>(spell->numProjectiles, 1) + 2 * (int64_t{lvl} - 1);
      const float u = unitClamped(rng);
      const float start = nextUnitFloat(rng) * kFullTurn;
      const float damage = factor(war) * (spell->baseIntensity + u * spell->variance) * m *
                           (1.0f + 0.15f * static_cast<float>(lvl - 1)) * ab.damageScale;
      // Stops adding once the pool is full, but the ring still counts as cast.
      for (int64_t k = 0; k < n && !projectiles.full(); ++k) {
        const float a = start + static_cast<float>(k) * kFullTurn / static_cast<float>(n);
        spawnProjectile(px, pz, launchY, std::cos(a) * ab.speed, std::sin(a) * ab.speed, 0.0f,
                        ab.range / ab.speed, damage, ab.radius, 0.0f, rulePierce(ab.pierce),
                        static_cast<uint8_t>(i), 0, 0);
      }
      cast = true;
    } else if (kind == AbilityKind::Heal) {
      const float maxH =
          (config->player.healthBase + config->player.healthPerEndurance * stats.attributes[kEndurance] +
           setup.bonuses.maxHealth) *
          healthScale;
      // Heals only below threshold times the health cap computed here from endurance and
      // equipment, and never above that cap.
      if (health < maxH * ab.threshold) {
        const float a = abilityAmount(ab, lvl);
        const float lifeFactor = std::max(0.5f, 1.0f + (life - sk.skillReference) * sk.damagePerSkillPoint);
        health = std::min(maxH, health + a * healthScale * lifeFactor);
        cast = true;
      }
    } else if (kind == AbilityKind::Regen) {
      // Regen and armor always count as cast and restart their timers; without an amount table
      // they use 1 and 0.1.
      healRate = (ab.amount.empty() ? 1.0f : abilityAmount(ab, lvl)) * healthScale;
      healSeconds = ab.duration;
      cast = true;
    } else if (kind == AbilityKind::Armor) {
      shieldAmount = ab.amount.empty() ? 0.1f : abilityAmount(ab, lvl);
      shieldSeconds = ab.duration;
      cast = true;
    } else if (kind == AbilityKind::Melee) {
      const float damage =
          (abilityAmount(ab, lvl) + setup.bonuses.meleeDamage) * (1.0f + runSkillBonus("melee")) * m;
      queryHits.clear();
      // Queries a radius 1 m wider than range, then keeps each enemy whose centre lies within its
      // own radius plus range. Melee counts as cast only if at least one enemy was hit.
      sim->hash.forEachInRadius({px, pz}, ab.range + 1.0f, queryHits);
      auto& e = sim->enemies;
      for (uint32_t j : queryHits) {
        if (j >= e.size() || e.state[j] == kEnemyDying) continue;
        const float dx = e.x[j] - px, dz = e.z[j] - pz;
        if (std::sqrt(dx * dx + dz * dz) > e.radius[j] + ab.range) continue;
        damageEnemy(j, damage);
        cast = true;
      }
    } else if (kind == AbilityKind::Shot) {
      const int32_t t = nearestTarget(ab.range);
      if (t >= 0) {
        const float damage =
            (abilityAmount(ab, lvl) + setup.bonuses.missileDamage) * (1.0f + runSkillBonus("missile")) * m;
        const float dx = sim->enemies.x[static_cast<size_t>(t)] - px,
                    dz = sim->enemies.z[static_cast<size_t>(t)] - pz;
        const float a0 = std::atan2(dz, dx);
        // One extra shot per three levels, spread 0.12 rad apart and centred on the target. For
        // example, level 7 gives k = 2 and the angles a0 - 0.12, a0 and a0 + 0.12.
        const int32_t k = (lvl - 1) / 3;
        // A bout's starting level comes from a snapshot: stop once the pool is full.
        for (int32_t j = 0; j <= k && !projectiles.full(); ++j) {
          const float a = a0 + (static_cast<float>(j) - 0.5f * static_cast<float>(k)) * 0.12f;
          spawnProjectile(px, pz, launchY, std::cos(a) * ab.speed, std::sin(a) * ab.speed, 0.0f,
                          ab.range / ab.speed * 1.1f, damage, ab.radius, 0.0f,
                          (lvl - 1) / 2 + rulePierce(ab.pierce), static_cast<uint8_t>(i), 0, 0);
        }
        cast = true;
      }
    }
    if (!cast) {
      cooldowns[i] = kTargetRetry;  // nothing spent
      continue;
    }
    mana -= cost;
    // After a cast the full cooldown applies; the cooldown buff shortens it, but to no less than a
    // fifth of ab.cooldown.
    cooldowns[i] = std::max(0.2f, 1.0f - buffBonus("cooldown")) * ab.cooldown;
    const uint32_t anim = setup.pitBout ? ab.castAnimation.pit : ab.castAnimation.horde;
    // castSeconds is set only when the ability has a cast animation for the current mode.
    if (anim != 0) castSeconds = 0.45f;
  }
}

}  // namespace ve

// Damage to enemies and what their deaths leave, the final boss's enrage and attack cycle,
// and the item drops of kills and chests.
#include <algorithm>
#include <cmath>

#include "gamedata/random.hpp"
#include "run/run.hpp"
#include "run/angle.hpp"

namespace ve {

namespace {

// Cap on items a run can collect.
constexpr size_t kMaxRunItems = 20;

}  // namespace

// Returns -1 both for an invalid entity and for a row at or past the enemy count.
int32_t Run::enemyIndexOf(int32_t entity) const {
  // Ids are kept as i32; an old slot's version sets the top bit, so only validity counts (-1 is
  // the null entity).
  const Entity e = static_cast<Entity>(entity);
  if (!sim->registry.valid(e)) return -1;
  const uint32_t row = sim->registry.get(e).index;
  return row < sim->enemies.size() ? static_cast<int32_t>(row) : -1;
}

// Out-of-range rows, dying enemies and non-positive damage are ignored. damageDealt counts only
// health actually removed: hitting an enemy with 5 left for 20 adds 5.
void Run::damageEnemy(uint32_t i, float x) {
  auto& e = sim->enemies;
  if (i >= e.size() || e.state[i] == kEnemyDying || x <= 0.0f) return;
  damageDealt += std::min(e.health[i], x);
  e.health[i] -= x;
  e.flash[i] = std::max(e.flash[i], 0.35f);
  if (e.health[i] > 0.0f) return;

  // With no death animation the linger is 0, so the next removeDeadEnemies takes the row.
  const float linger = sim->enemyDeathAnim ? config->enemy.deathLinger : 0.0f;
  e.state[i] = kEnemyDying;
  e.animTime[i] = 0.0f;
  e.stateTimer[i] = linger;
  e.health[i] = 0.0f;
  ++kills;
  const ProgressionRules* rules = setup.rules;
  // The clone's death wins the bout only if the run is still playing. Its body lingers three times
  // as long, and it drops nothing.
  if (e.kind[i] == 4) {
    cloneAlive = 0;
    e.stateTimer[i] = 3.0f * linger;
    if (state == kRunPlaying) {
      state = kRunWon;
      sim->frozen = true;
    }
    return;
  }
  // The boss opens the portal where it fell and drops no gem. Tokens and items come only with
  // rules.
  if (e.kind[i] == 3) {
    bossActive = 0;
    portalOpen = 1;
    if (rules) {
      rewards.attributeTokens += rules->tokens.bossKill.attribute;
      rewards.skillTokens += rules->tokens.bossKill.skill;
      dropItems(rules->drops.bossItems, "boss");
    }
    portal = {e.x[i], e.z[i]};
    e.stateTimer[i] = 3.0f * linger;
  } else {
    dropXpGem(e.x[i], e.z[i], e.y[i], e.xp[i], (e.flags[i] & kFlagElite) != 0);
    if ((e.flags[i] & kFlagGiant) && rules) {
      dropItems(static_cast<int32_t>(config->miniBoss.items), "mini-boss");
      // A giant scatters four elite gems, each worth a quarter of the mini-boss xp, about 90
      // degrees apart on a 1.2 m circle.
      for (int k = 0; k < 4; ++k) {
        const float a = static_cast<float>(k) * 1.57f;
        dropXpGem(e.x[i] + 1.2f * std::cos(a), e.z[i] + 1.2f * std::sin(a), e.y[i],
                  0.25f * config->miniBoss.xp, true);
      }
    }
  }
  // Each elite chance is rolled on its own, so one kill can give several rewards. A later banner
  // replaces an earlier one.
  if ((e.flags[i] & kFlagElite) && rules) {
    if (nextUnitFloat(rng) < rules->drops.eliteItemChance) dropItems(1, "elite");
    if (nextUnitFloat(rng) < rules->drops.eliteSkillTokenChance) {
      rewards.skillTokens += 1;
      banner = "Rare drop: skill unlock token";
      bannerSeconds = 4.0f;
    }
    if (nextUnitFloat(rng) < rules->drops.eliteSpecializationChance) {
      rewards.specTokens += 1;
      banner = "Rare drop: specialization token";
      bannerSeconds = 4.0f;
    }
  }
}

void Run::dropItems(int32_t count, const std::string& source) {
  for (int32_t k = 0; k < count; ++k) {
    // Stops at an empty pool or once 20 items are held. Each item found replaces the banner.
    if (setup.dropPool.empty() || rewards.items.size() >= kMaxRunItems) return;
    const uint32_t item = setup.dropPool[pickIndex(rng, static_cast<uint32_t>(setup.dropPool.size()))];
    rewards.items.push_back(item);
    const ItemDef* def = setup.rules ? setup.rules->findItem(item) : nullptr;
    banner = "Found " + (def ? def->name : std::string("an item")) + " (" + source + ")";
    bannerSeconds = 4.0f;
  }
}

void Run::killBoss() {
  // The boss's row is looked up now: rows move whenever dead enemies are removed.
  if (!bossActive) return;
  const int32_t row = enemyIndexOf(bossEntity);
  if (row < 0) return;
  // The 1e9 hit always kills; bossIndex is refreshed first.
  bossIndex = row;
  damageEnemy(static_cast<uint32_t>(row), 1e9f);
}

// Enrages once below half health. It then cycles charge, ring and summon patterns. The attack
// timer only counts down while the boss is neither winding up nor dashing.
void Run::updateFinalBoss() {
  if (!bossActive) return;
  const int32_t row = enemyIndexOf(bossEntity);
  if (row < 0) {
    bossActive = 0;
    bossIndex = -1;
    return;
  }
  bossIndex = row;
  const size_t i = static_cast<size_t>(row);
  auto& e = sim->enemies;
  const auto& b = config->boss;
  if (e.state[i] == kEnemyDying) return;
  if (!bossEnraged && e.health[i] < 0.5f * e.maxHealth[i]) {
    bossEnraged = 1;
    e.speed[i] = b.phase2Speed;
    e.flash[i] = 1.0f;
    e.tintR[i] = 1.0f, e.tintG[i] = 0.6f, e.tintB[i] = 0.6f;
    // Enraging brings the next attack within one second.
    bossAttackTimer = std::min(bossAttackTimer, 1.0f);
  }
  if (e.state[i] == kEnemyWindUp) {
    e.flash[i] = 1.0f;
    if (e.stateTimer[i] <= 0.0f) {
      const float dx = sim->playerX - e.x[i], dz = sim->playerZ - e.z[i];
      const float d = std::max(std::sqrt(dx * dx + dz * dz), 0.001f);
      e.state[i] = kEnemyDash;
      e.dashDirX[i] = dx / d;
      e.dashDirZ[i] = dz / d;
      e.dashSpeed[i] = b.chargeSpeed * (bossEnraged ? 1.2f : 1.0f);
      e.stateTimer[i] = b.chargeTime;
    }
    return;
  }
  if (e.state[i] == kEnemyDash) {
    if (e.stateTimer[i] <= 0.0f) e.state[i] = kEnemyChase;
    return;
  }
  // As with the clone's timers, the attack fires on the tick the timer would reach or pass zero.
  const bool due = bossAttackTimer <= kTickSeconds;
  bossAttackTimer -= kTickSeconds;
  if (!due) return;
  const int32_t p = bossNextPattern;
  bossLastPattern = p;
  bossNextPattern = (p + 1) % 3;
  bossAttackTimer = b.patternCooldown * (bossEnraged ? b.phase2CooldownScale : 1.0f);
  if (p == 0) {
    e.state[i] = kEnemyWindUp;
    e.stateTimer[i] = b.chargeTelegraph * (bossEnraged ? 0.75f : 1.0f);
  } else if (p == 1) {
    const uint32_t n = bossEnraged ? b.phase2RingCount : b.ringCount;
    // One random offset rotates the whole ring, so its gaps move between casts.
    const float u = nextUnitFloat(rng);
    for (uint32_t k = 0; k < n && !projectiles.full(); ++k) {
      const float a = u * kFullTurn + static_cast<float>(k) * kFullTurn / static_cast<float>(n);
      spawnProjectile(e.x[i], e.z[i], e.y[i] + 1.1f, std::cos(a) * b.ringSpeed, std::sin(a) * b.ringSpeed,
                      0.0f, b.ringRange / b.ringSpeed, b.ringDamage, 0.6f, 0.0f, 0, kBossRingAbility, 1, 0);
    }
    e.flash[i] = 1.0f;
  } else {
    const uint32_t n = bossEnraged ? b.phase2SummonCount : b.summonCount;
    // The position is copied before spawning because new enemies may grow the columns.
    const float bx = e.x[i], bz = e.z[i];  // spawning may grow the columns
    // Summoning stops at kEnemyLimit.
    for (uint32_t k = 0; k < n && sim->enemies.size() < static_cast<size_t>(kEnemyLimit); ++k) {
      const float a = static_cast<float>(k) * kFullTurn / static_cast<float>(n);
      spawnEnemy(0, bx + 4.0f * std::cos(a), bz + 4.0f * std::sin(a), false);
    }
  }
}

}  // namespace ve

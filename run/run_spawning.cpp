// The spawn director: wave packs, elite bursts, giants at the mini-boss times, the final boss
// by time or by shrine, and the statistics of every enemy a run makes.
#include <algorithm>
#include <cmath>

#include "gamedata/random.hpp"
#include "run/run.hpp"
#include "run/angle.hpp"

namespace ve {

namespace {


// The point r metres from c at the given angle on the x-z plane.
P2 around(P2 c, float r, float angle) { return {c.x + r * std::cos(angle), c.z + r * std::sin(angle)}; }

// A wave whose mix weights sum to 0 never spawns packs or its elite burst.
float mixWeight(const WaveDef& wave) {
  float w = 0.0f;
  for (const auto& [key, weight] : wave.mix) w += weight;
  return w;
}

// Any key other than brute or charger spawns from row 0.
int32_t rowOfKey(const std::string& key) {
  if (key == "brute") return 1;
  if (key == "charger") return 2;
  return 0;
}

// Base contact damage of a creature before growth and scales.
float creatureDamage(const CreatureDef& c) {
  // Example: level 10 with maxDamage 5 gives 1.5 + 2 = 3.5; the result is at least 1.
  return std::max(1.0f, 0.15f * static_cast<float>(c.level) + 0.4f * c.maxDamage);
}

}  // namespace

int32_t Run::waveIndex() const {
  const auto& waves = config->waves;
  if (waves.empty()) return -1;
  // Minutes on the unscaled timeline; the 0.001 floor keeps a zero scale from dividing by zero.
  const float minutes = seconds * (1.0f / 60.0f) / std::max(setup.timelineScale, 0.001f);
  int32_t w = 0;
  // The last wave whose minute has passed, so waves are expected in rising minute order; before
  // any has started, wave 0 is used.
  for (size_t i = 0; i < waves.size(); ++i) {
    if (waves[i].minute <= minutes) w = static_cast<int32_t>(i);
  }
  return w;
}

int32_t Run::findMarkedEnemy() const {
  const auto& e = sim->enemies;
  for (size_t i = 0; i < e.size(); ++i) {
    // The first giant that is not dying, or -1.
    if ((e.flags[i] & kFlagGiant) && e.state[i] != kEnemyDying) return static_cast<int32_t>(i);
  }
  return -1;
}

void Run::updateSpawns() {
  if (config->waves.empty()) return;
  const float scale = setup.timelineScale;
  const float t = seconds;
  const int32_t w = waveIndex();
  const WaveDef& wave = config->waves[static_cast<size_t>(w)];
  if (w != currentWave) {
    currentWave = w;
    // Each change of wave re-arms the elite burst, so each elite wave gets one burst.
    eliteBurstDone = 0;
  }
  const bool shrines = !setup.shrines.empty();
  // The timed boss comes only on maps without shrines and only while the current wave allows a
  // boss.
  if (!bossSpawned && !shrines && wave.boss && t >= scale * config->bossAtSecond) spawnFinalBoss();
  if (!bossSpawned && shrines && t >= config->boss.shrineOpensAt * scale) {
    const float r = config->boss.shrineRadius;
    for (const P2& s : setup.shrines) {
      const float dx = sim->playerX - s.x, dz = sim->playerZ - s.z;
      if (dx * dx + dz * dz > r * r) continue;
      // spawnFinalBoss may decline (unknown creature or no model slot), leaving bossSpawned clear
      // so a later tick tries again.
      spawnFinalBoss();
      // Only a boss that actually came is announced.
      if (bossSpawned) {
        if (const CreatureDef* c = config->findCreature(config->boss.creature)) banner = c->name + " has been summoned!";
        bannerSeconds = 5.0f;
      }
      // At most one shrine is tried per tick.
      break;
    }
  }
  // Shown once, when the run's length has passed with no boss summoned.
  if (!bossSpawned && shrines && !shrineHintShown && t >= scale * config->runSeconds) {
    shrineHintShown = 1;
    banner = "Touch a shrine to summon the final boss";
    bannerSeconds = 6.0f;
  }
  if (rosterValid) {
    const auto& at = config->miniBoss.atSeconds;
    for (size_t i = 0; i < at.size() && i < giantSpawned.size(); ++i) {
      // Each giant spawns once, at its scaled time; spawnGiant marks it even when it fails.
      if (!giantSpawned[i] && at[i] * scale <= t) spawnGiant(i);
    }
  }

  // Overtime in minutes past runSeconds, only with a valid roster. Example: scale 1, runSeconds
  // 600, t 720 gives 2.
  const float over = rosterValid ? std::max(0.0f, t - scale * config->runSeconds) * (1.0f / 60.0f) / scale : 0.0f;
  // The alive cap rises by maxAlivePerMinute for each overtime minute but never passes
  // kAliveCapLimit.
  const int64_t cap = std::min<int64_t>(
      kAliveCapLimit, static_cast<int64_t>(over * config->overtime.maxAlivePerMinute) + int64_t{wave.maxAlive});
  const float weight = mixWeight(wave);
  if (wave.elite && !eliteBurstDone && weight > 0.0f) {
    eliteBurstDone = 1;
    // The burst is five elites at once, separate from the accumulator.
    spawnPack(5, true);
  }
  // Spawns owed this tick, scaled up in overtime.
  spawnAccumulator += (1.0f + over * config->overtime.spawnPerMinute) * wave.spawnPerSecond * kTickSeconds;
  // A wave with groups of 0 spawns nothing; owing it would never end.
  if (wave.group == 0) return;
  const float group = static_cast<float>(wave.group);
  // Every pack adds at least one enemy, so past kAliveCapLimit packs the cap drops the rest
  // anyway; stopping there keeps a huge or endless debt (one a group no longer changes in f32)
  // from spinning the tick.
  int32_t packs = 0;
  // Each pack spends group from the debt. Example: spawnPerSecond 2 and group 4 give one pack
  // every 2 s.
  while (spawnAccumulator >= group && weight > 0.0f) {
    if (++packs > kAliveCapLimit) {
      spawnAccumulator = 0.0f;
      break;
    }
    spawnAccumulator -= group;
    // Packs over the cap are still paid off, so debt does not pile up while the field is full.
    if (static_cast<int64_t>(sim->enemies.size()) < cap) {
      // Within an elite wave about 6% of packs are elite.
      const bool elite = wave.elite && nextUnitFloat(rng) < 0.06f;
      spawnPack(static_cast<int32_t>(wave.group), elite);
    }
  }
}

void Run::spawnPack(int32_t count, bool elite) {
  if (config->waves.empty()) return;
  // currentWave is clamped to 0 when no wave has been set.
  const WaveDef& wave = config->waves[static_cast<size_t>(std::max(currentWave, 0))];
  const float weight = mixWeight(wave);
  const float angle = nextUnitFloat(rng) * kFullTurn;
  // The pack's centre is 24 to 34 m from the player in a random direction.
  const float r = 24.0f + 10.0f * nextUnitFloat(rng);
  const P2 centre = around(playerPos(), r, angle);
  for (int32_t k = 0; k < count; ++k) {
    // Each enemy is jittered up to 3 m either way; z is drawn before x, and changing the draw
    // order changes every spawn for a seed.
    const float z = centre.z + 6.0f * nextUnitFloat(rng) - 3.0f;
    const float x = centre.x + 6.0f * nextUnitFloat(rng) - 3.0f;
    // Weighted pick over the mix; if rounding leaves v above 0 after every key, the enemy falls
    // back to row 0.
    float v = nextUnitFloat(rng) * weight;
    int32_t row = 0;
    for (const auto& [key, w] : wave.mix) {  // std::map walks keys in ascending order
      v -= w;
      if (v <= 0.0f) {
        row = rowOfKey(key);
        break;
      }
    }
    spawnEnemy(row, x, z, elite);
  }
}

void Run::spawnEnemy(int32_t row, float x, float z, bool elite) {
  // A bad row or a full enemy table spawns nothing.
  if (row < 0 || row > 2 || sim->enemies.size() >= static_cast<size_t>(kEnemyLimit)) return;
  const float scale = setup.timelineScale;
  const float t = seconds;
  const float minutes = t * (1.0f / 60.0f) / scale;
  const float over = rosterValid ? std::max(0.0f, t - scale * config->runSeconds) * (1.0f / 60.0f) / scale : 0.0f;
  const ArchetypeConfig& arch = config->archetypes[static_cast<size_t>(row)];
  int32_t creature = 0;
  float healthScale = 1.0f, damageScale = 1.0f, speedFactor = 1.0f;
  if (rosterValid) {
    const auto& groups = config->tiers.groups;
    const int32_t top = std::max(0, std::min(static_cast<int32_t>(groups.size()), 3) - 1);
    const float period = std::max(config->tiers.periodSeconds * scale, 1.0f);
    // The tier is elapsed time over the tier period, held to the first three groups. Example:
    // period 300 s, scale 1, t 700 gives tier 2.
    const int32_t tier = std::clamp(static_cast<int32_t>(t / period), 0, top);
    creature = roster[static_cast<size_t>(tier)][static_cast<size_t>(row)];
    if (!groups.empty()) {
      healthScale = groups[static_cast<size_t>(tier)].healthScale;
      damageScale = groups[static_cast<size_t>(tier)].damageScale;
    }
    // In overtime every enemy is elite and faster.
    if (over > 0.0f) {
      speedFactor = 1.0f + over * config->overtime.speedPerMinute;
      elite = true;
    }
  } else {
    // Without a roster a random creature of the archetype is used; an empty list spawns nothing.
    if (arch.creatures.empty()) return;
    creature = arch.creatures[pickIndex(rng, static_cast<uint32_t>(arch.creatures.size()))];
  }
  const CreatureDef* def = config->findCreature(creature);
  if (!def) return;
  const auto& en = config->enemy;
  EnemySpawn s;
  s.animIndex = static_cast<uint8_t>(creatureModelSlot(setup.creatureModels, creature));
  s.x = x;
  s.z = z;
  // Speed varies by up to 10% and size by up to 8% either way.
  s.speed = (0.9f + 0.2f * nextUnitFloat(rng)) * arch.speed * speedFactor;
  s.scale = (0.92f + 0.16f * nextUnitFloat(rng)) * arch.scale * (elite ? en.eliteScale : 1.0f);
  s.radius = arch.radius * (elite ? en.eliteScale : 1.0f);
  // Health and damage grow linearly with unscaled minutes, then take the tier scales and the elite
  // factors.
  s.health = (1.0f + minutes * en.healthPerMinute) * healthScale * def->health * (elite ? en.eliteHealth : 1.0f);
  s.damage = (1.0f + minutes * en.damagePerMinute) * creatureDamage(*def) * damageScale * arch.contactDamageScale *
             (elite ? en.eliteDamage : 1.0f);
  s.xp = (1.0f + static_cast<float>(def->level) * en.xpPerLevel) * (elite ? en.eliteXp : 1.0f);
  s.kind = static_cast<uint8_t>(row);
  s.flags = elite ? kFlagElite : 0;
  if (elite) {
    s.tint = {1.0f, 0.75f, 0.35f};
  } else {
    // Non-elites get a slight random tint, 0.88 to 1 per channel.
    for (float& c : s.tint) c = 0.88f + 0.12f * nextUnitFloat(rng);
  }
  const uint32_t index = sim->addEnemy(s);
  // A random start across the dash cooldown staggers enemies spawned together.
  sim->enemies.stateTimer[index] = nextUnitFloat(rng) * arch.dashCooldown;
}

void Run::spawnFinalBoss() {
  const auto& b = config->boss;
  // Returning leaves bossSpawned clear, so the spawn is tried again on later ticks.
  if (!config->findCreature(b.creature) || setup.bossModelSlot < 0) return;
  const P2 at = around(playerPos(), 16.0f, nextUnitFloat(rng) * kFullTurn);
  EnemySpawn s;
  s.animIndex = static_cast<uint8_t>(setup.bossModelSlot);
  s.x = at.x;
  s.z = at.z;
  s.speed = b.speed;
  s.scale = b.scale;
  s.radius = b.radius;
  s.health = b.health;
  s.damage = b.contactDamage;
  s.xp = 0.0f;
  s.kind = 3;
  s.flags = kFlagFinalBoss;
  const uint32_t index = sim->addEnemy(s);
  // Both the row and the entity are kept: removeEnemy moves the last row into a freed one, so the
  // row alone can go stale.
  bossIndex = static_cast<int32_t>(index);
  bossEntity = static_cast<int32_t>(sim->enemies.entity[index]);
  bossActive = 1;
  bossEnraged = 0;
  bossLastPattern = 0;
  // The first attack comes 2.5 s after the boss appears.
  bossAttackTimer = 2.5f;
  bossNextPattern = 0;
  bossSpawned = 1;
}

void Run::spawnGiant(size_t i) {
  // Marked before any check, so a giant that fails here is lost for the run.
  if (i < giantSpawned.size()) giantSpawned[i] = 1;  // a giant that cannot be made is not retried
  const auto& groups = config->tiers.groups;
  if (groups.empty()) return;
  // Giant i draws from tier group i + 1, clamped to the last group.
  const TierGroup& group = groups[std::min(groups.size() - 1, i + 1)];
  if (group.creatures.empty()) return;
  const int32_t creature = group.creatures[pickIndex(rng, static_cast<uint32_t>(group.creatures.size()))];
  const CreatureDef* def = config->findCreature(creature);
  if (!def) return;
  const auto& mb = config->miniBoss;
  const auto& en = config->enemy;
  const float minutes = seconds * (1.0f / 60.0f) / setup.timelineScale;
  const P2 at = around(playerPos(), 18.0f, nextUnitFloat(rng) * kFullTurn);
  EnemySpawn s;
  s.animIndex = static_cast<uint8_t>(creatureModelSlot(setup.creatureModels, creature));
  s.x = at.x;
  s.z = at.z;
  s.speed = mb.speed;
  // Sized from the row 1 archetype, matching the kind set below.
  s.scale = mb.scale * config->archetypes[1].scale;
  s.radius = mb.scale * mb.radius;
  s.health = def->health * group.healthScale * (1.0f + minutes * en.healthPerMinute) * mb.healthScale;
  s.damage = creatureDamage(*def) * group.damageScale * (1.0f + minutes * en.damagePerMinute) * mb.damageScale;
  s.xp = mb.xp;
  s.kind = 1;
  s.flags = kFlagGiant;
  s.tint = {1.0f, 0.6f, 0.5f};
  sim->addEnemy(s);
  giantName = def->name;
  banner = "A giant " + def->name + " has entered the field!";
  bannerSeconds = 5.0f;
}

void Run::benchFillEnemies() {
  while (sim->enemies.size() < 1000) {
    const float angle = nextUnitFloat(rng) * kFullTurn;
    const float dist = 15.0f + 45.0f * nextUnitFloat(rng);
    const float u = nextUnitFloat(rng);
    int32_t row = 0;
    // About 60% come from row 0; the rest split evenly between rows 1 and 2.
    if (u >= 0.6f) row = nextUnitFloat(rng) >= 0.5f ? 1 : 2;
    const P2 at = around(playerPos(), dist, angle);
    const size_t before = sim->enemies.size();
    spawnEnemy(row, at.x, at.z, false);
    // Stops when the rules refuse an enemy, as the loop would otherwise never end.
    if (sim->enemies.size() == before) return;  // the rules cannot make this enemy: stop, never spin
  }
}

}  // namespace ve

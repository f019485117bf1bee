// Building a run from its setup, and the values every run rule derives from its stats.
#include <algorithm>
#include <cmath>
#include <utility>

#include "gamedata/clone_snapshot.hpp"
#include "gamedata/random.hpp"
#include "run/run.hpp"

namespace ve {

namespace {

// Metres from the arena centre at which the clone appears.
constexpr float kCloneDistance = 9.0f;

// Used when the setup brings no progression rules.
const ProgressionRules& defaultRules() {
  static const ProgressionRules rules;
  return rules;
}

}  // namespace

// The max values read the stats, so stats are set before health, mana and stamina. The pit bout is
// set up last, so it can override ability levels and health.
Run::Run(const GameConfig& cfg, Simulation& simulation, const RunSetup& runSetup)
    : config(&cfg), sim(&simulation), setup(runSetup) {
  rng = seedStream(setup.seed, 0);
  stats = setup.stats;
  abilityLevels.assign(config->abilities.size(), 0);
  // Every ability starts with half a second of cooldown.
  cooldowns.assign(config->abilities.size(), 0.5f);
  for (size_t i = 0; i < config->abilities.size(); ++i) {
    if (startsAvailable(config->abilities[i], setup.loadout)) abilityLevels[i] = 1;
  }
  chestOpened.assign(setup.chests.size(), 0);
  // A roster is built only for ordinary runs that have tier groups.
  if (!setup.pitBout && !setup.stands && !config->tiers.groups.empty()) buildRoster();
  blessingRng = seedStream(setup.seed, kBlessingSalt);
  for (const P2& p : setup.lifestones) lifestones.push_back({p.x, p.z, 0.0f, 0.0f, 0.0f, 0});

  const bool pit = setup.pitBout != 0;
  sim->gravity = config->jump.gravity;
  sim->airControl = config->jump.airControl;
  sim->enemyAttackAnim = pit ? config->animations.enemyAttack.pit : config->animations.enemyAttack.horde;
  sim->enemyDeathAnim = pit ? config->animations.enemyDeath.pit : config->animations.enemyDeath.horde;

  stamina = maxStamina();
  health = maxHealth();
  mana = maxMana();
  sim->moveSpeed = baseMoveSpeed(false);
  projectiles.reset();
  gems.reset();
  if (pit) setUpPitBout();
}

// Builds three tiers. Tier t uses group min(t, count-1), so fewer groups reuse the last one. Each
// list is shuffled, then its first three creatures are taken, wrapping when it is short: [a, b]
// gives a, b, a. An empty list marks the roster invalid and stops.
void Run::buildRoster() {
  rosterValid = 1;
  uint64_t stream = seedStream(setup.seed, kRosterSalt);
  const auto& groups = config->tiers.groups;
  for (size_t t = 0; t < 3; ++t) {
    std::vector<int32_t> list = pruneUnknown(*config, groups[std::min(t, groups.size() - 1)].creatures);
    if (list.empty()) {
      rosterValid = 0;
      break;
    }
    for (size_t n = list.size(); n >= 2; --n) {
      std::swap(list[n - 1], list[pickIndex(stream, static_cast<uint32_t>(n))]);
    }
    for (size_t a = 0; a < 3; ++a) roster[t][a] = list[a % list.size()];
  }
  // One spawned flag for each mini-boss time.
  giantSpawned.assign(config->miniBoss.atSeconds.size(), 0);
}

void Run::setUpPitBout() {
  // Setup ability levels replace the starting ones only when their count matches the config.
  if (!setup.abilityLevels.empty() && setup.abilityLevels.size() == config->abilities.size()) {
    abilityLevels = setup.abilityLevels;
  }
  level = std::max(setup.startLevel, 1);
  health = maxHealth();

  const ProgressionRules& rules = setup.rules ? *setup.rules : defaultRules();
  cloneStats = snapshotStats(setup.opponent, rules);
  cloneAbilityLevels = snapshotAbilityLevels(setup.opponent, *config);
  cloneCooldowns.assign(config->abilities.size(), 1.0f);
  const CharacterRecord record = snapshotToCharacterRecord(setup.opponent);
  cloneBonuses = equipmentBonuses(record, rules);
  cloneLoadout = buildLoadout(record, rules);
  // Same formula as maxHealth, but from the clone's stats and equipment, scaled by the pit's
  // healthScale.
  cloneMaxHealth = (config->player.healthBase + config->player.healthPerEndurance * cloneStats.attributes[kEndurance] +
                    cloneBonuses.maxHealth) *
                   setup.pit.healthScale;

  // The clone enters on the far side of the arena from the player.
  const P2 c = setup.arenaCentre;
  // The clone is placed on the line from the player through the centre. For example, a player 5 m
  // west of the centre puts the clone 9 m east of it. A player within 0.5 m of the centre gives
  // the +x direction.
  const float dx = c.x - sim->playerX, dz = c.z - sim->playerZ;
  const float d = std::sqrt(dx * dx + dz * dz);
  P2 dir{1.0f, 0.0f};
  if (d > 0.5f) dir = {dx / d, dz / d};
  EnemySpawn s;
  s.animIndex = static_cast<uint8_t>(setup.cloneModelSlot > 0 ? setup.cloneModelSlot : 0);
  s.x = c.x + dir.x * kCloneDistance;
  s.z = c.z + dir.z * kCloneDistance;
  s.speed = setup.pit.cloneSpeed;
  s.scale = 1.0f;
  s.radius = setup.pit.cloneRadius;
  s.health = cloneMaxHealth;
  // Zero damage and xp; kind 4 is what damageEnemy treats as the clone.
  s.damage = 0.0f;
  s.xp = 0.0f;
  s.kind = 4;
  s.flags = kFlagClone;
  const uint32_t row = sim->addEnemy(s);
  sim->enemies.contactTimer[row] = 1e9f;  // the clone fights with spells, never by touch
  cloneEntity = static_cast<int32_t>(sim->enemies.entity[row]);
  cloneAlive = cloneSpawned = 1;
  cloneDecisionTimer = 0.5f;
}

// In a pit bout the player's max health is scaled by healthScale, matching the clone's.
float Run::maxHealth() const {
  const auto& p = config->player;
  const float scale = setup.pitBout ? setup.pit.healthScale : 1.0f;
  return (p.healthBase + p.healthPerEndurance * stats.attributes[kEndurance] + setup.bonuses.maxHealth) * scale;
}

float Run::maxMana() const {
  return config->player.manaBase + config->player.manaPerSelf * stats.attributes[kSelf] + setup.bonuses.maxMana;
}

float Run::maxStamina() const {
  return config->jump.staminaBase + config->jump.staminaPerEndurance * stats.attributes[kEndurance];
}

float Run::warMagicLevel() const { return ve::warMagicLevel(*config, stats); }
float Run::lifeMagicLevel() const { return ve::lifeMagicLevel(*config, stats); }

// Sums rank Ɨ perRank over the run skills with this effect. For example, rank 3 at 0.02 per rank
// gives 0.06. Without rules the sum is 0.
float Run::runSkillBonus(const std::string& effect) const {
  if (!setup.rules) return 0.0f;
  float sum = 0.0f;
  for (const RunSkillDef& skill : setup.rules->runSkills) {
    if (skill.effect != effect) continue;
    const auto it = stats.skillRanks.find(skill.id);
    if (it != stats.skillRanks.end()) sum += it->second * skill.perRank;
  }
  return sum;
}

// Buffs whose powerup index is outside the config's list add nothing.
float Run::buffBonus(const std::string& effect) const {
  const auto& powerups = config->lifestone.powerups;
  float sum = 0.0f;
  for (const Buff& b : buffs) {
    if (b.powerup < 0 || static_cast<size_t>(b.powerup) >= powerups.size()) continue;
    const PowerupDef& p = powerups[static_cast<size_t>(b.powerup)];
    if (p.effect == effect) sum += static_cast<float>(b.stacks) * p.amount;
  }
  return sum;
}

// Quickness 30 is neutral. For example, quickness 50 with speedPerQuickness 0.05 gives 1.1.
float Run::baseMoveSpeed(bool withBuffs) const {
  const auto& p = config->player;
  const float quick = 1.0f + (stats.attributes[kQuickness] - 30.0f) * p.speedPerQuickness * 0.1f;
  const float bonus = runSkillBonus("speed") + (withBuffs ? buffBonus("speed") : 0.0f);
  return p.baseSpeed * quick * (1.0f + bonus);
}

}  // namespace ve

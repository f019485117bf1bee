#pragma once
// Run: one horde run, one Pit bout against a clone opponent, or a visit to the Pit stands,
// advanced by the shell one fixed 1/60 s tick at a time. It owns the run's rules state and
// drives the single Simulation it is given; the HUD and renderer read its fields directly.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/character_build.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/level_up.hpp"
#include "gamedata/run_rewards.hpp"
#include "run/clone_behaviour.hpp"
#include "run/gem_pool.hpp"
#include "run/projectile_pass.hpp"
#include "run/projectile_pool.hpp"
#include "run/run_records.hpp"
#include "run/run_setup.hpp"
#include "run/simulation.hpp"

namespace ve {

// Salts of the run's streams.
inline constexpr uint64_t kBlessingSalt = 0x5EED11F3ull;
inline constexpr uint64_t kRosterSalt = 0x71E2D5ull;

// Run states.
inline constexpr uint8_t kRunPlaying = 0;
inline constexpr uint8_t kRunLevelUp = 1;
inline constexpr uint8_t kRunWon = 2;
inline constexpr uint8_t kRunDying = 3;
inline constexpr uint8_t kRunBlessing = 4;
inline constexpr uint8_t kRunChest = 5;

// Enemy flags.
inline constexpr uint8_t kFlagElite = 1;
inline constexpr uint8_t kFlagFinalBoss = 2;
inline constexpr uint8_t kFlagClone = 4;
inline constexpr uint8_t kFlagGiant = 8;

// Attribute indices of DerivedStats.
inline constexpr size_t kEndurance = 1, kQuickness = 3, kFocus = 4, kSelf = 5;

// The f32 tick every rule step uses.
inline constexpr float kTickSeconds = kStepSeconds;
// The ability column of the final boss's ring projectiles.
inline constexpr uint8_t kBossRingAbility = 255;
// Live enemies the spawn director never exceeds.
inline constexpr int32_t kAliveCapLimit = 1400;
// Live enemies no rule goes beyond (boss summons and the Pit trickle have no cap of their own).
inline constexpr int32_t kEnemyLimit = 2 * kAliveCapLimit;

// Up to count distinct powerup indices drawn by weight from the stream.
std::vector<int32_t> buildOfferPool(const std::vector<PowerupDef>& powerups, uint64_t& stream,
                                    uint32_t count);

class Run {
 public:
  Run(const GameConfig& config, Simulation& sim, const RunSetup& setup);

  // One fixed step with the player's move input.
  void tick(P2 move);
  // Playing and every choice state become dying; won and dying stay.
  void forfeit();

  // Derived values.
  float maxHealth() const;
  float maxMana() const;
  float maxStamina() const;
  float warMagicLevel() const;
  float lifeMagicLevel() const;
  float runSkillBonus(const std::string& effect) const;
  float buffBonus(const std::string& effect) const;
  // Without the blessing term when withBuffs is false (construction and level-up choices).
  float baseMoveSpeed(bool withBuffs) const;

  // Spawning.
  void updateSpawns();
  void spawnPack(int32_t count, bool elite);
  void spawnEnemy(int32_t row, float x, float z, bool elite);
  void spawnFinalBoss();
  void spawnGiant(size_t index);
  int32_t waveIndex() const;
  int32_t findMarkedEnemy() const;
  void benchFillEnemies();

  // Fighting on the player's side.
  void damagePlayer(float damage);
  void contactDamage();
  void castAbilities();
  // Pierce is stored clamped to 0..127; nothing is added when the pool is full.
  void spawnProjectile(float x, float z, float y, float vx, float vz, float vy, float life, float damage,
                       float radius, float splash, int32_t pierce, uint8_t ability, uint8_t hostile,
                       uint8_t lobbed);
  void updateProjectiles();
  void benchFillProjectiles();

  // Enemy side.
  void damageEnemy(uint32_t index, float damage);
  void updateChargers();
  void updateFinalBoss();
  void removeDeadEnemies();
  void dropItems(int32_t count, const std::string& source);
  // Deals 1e9 damage to the final boss while it is alive.
  void killBoss();

  // Experience.
  void dropXpGem(float x, float z, float y, float value, bool elite);
  void collectXpGems();
  void addXp(float amount);
  float xpToNextLevel() const;
  void chooseLevelUp(int32_t index);
  // Takes the first card of every open offer until none is left (autopilot, benchmark).
  void autoPick();
  void benchFillGems();

  // Lifestones, blessings, chests, milestones and paid choices.
  void tickBuffs();
  void rollBlessings();
  void applyPowerup(int32_t index);
  void collectPickups();
  void rollChestOffers();
  void takeOffer(int32_t index);
  void closeOffer();
  void checkMilestones();
  // What the character keeps: everything unless the run died with progression rules.
  RunRewards keptOnDeath() const;
  bool isChoiceOpen() const;
  // The pyreals the next reroll or skip costs; -1 when no more are allowed.
  int32_t choiceCost() const;
  bool payChoiceCost();
  bool rerollChoices();
  bool skipChoice();

  // The clone opponent of a Pit bout.
  int32_t cloneIndex() const;
  float cloneHealth() const;
  ClonePerception perceiveClone() const;
  void cloneCast(int32_t ability, int32_t row);
  void updateClone();

  void updateJump();

  uint8_t standsBarrier = 1;
  std::string lastBlessing;
  std::string banner;
  float bannerSeconds = 0.0f;
  uint8_t god = 0;
  uint8_t spawning = 1;
  double tickMs = 0.0, rulesMs = 0.0;
  const GameConfig* config = nullptr;
  Simulation* sim = nullptr;
  RunSetup setup;
  uint64_t rng = 0;
  uint8_t state = kRunPlaying;
  float seconds = 0.0f;
  DerivedStats stats;
  std::vector<int32_t> abilityLevels;
  std::vector<float> cooldowns;
  int32_t level = 1;
  float xp = 0.0f;
  float health = 0.0f, mana = 0.0f;
  float healSeconds = 0.0f, shieldSeconds = 0.0f, castSeconds = 0.0f, deathSeconds = 0.0f;
  float healRate = 0.0f, shieldAmount = 0.0f;
  int32_t bossEntity = -1;
  uint8_t eliteBurstDone = 0;
  int32_t kills = 0;
  float spawnAccumulator = 0.0f;
  int32_t currentWave = -1;
  int32_t pendingLevelUps = 0;
  std::vector<LevelUpChoice> choices;
  ProjectilePool projectiles;
  GemPool gems;
  int32_t bossIndex = -1;
  uint8_t bossActive = 0, bossEnraged = 0;
  int32_t bossLastPattern = 0;
  float bossAttackTimer = 3.0f;
  int32_t bossNextPattern = 0;
  uint8_t bossSpawned = 0, shrineHintShown = 0, rosterValid = 0;
  std::array<std::array<int32_t, 3>, 3> roster{};
  std::vector<uint8_t> giantSpawned;
  std::string giantName;
  uint8_t portalOpen = 0;
  P2 portal;
  float damageDealt = 0.0f, damageTaken = 0.0f;
  std::vector<uint32_t> queryHits;
  RunRewards rewards;
  std::array<uint32_t, 3> chestOffer{};
  int32_t chestTaken = -1;
  int32_t paidChoices = 0;
  int64_t pyrealsSpent = 0;
  std::vector<uint8_t> chestOpened;
  uint64_t milestonesReached = 0;
  int32_t cloneEntity = -1;
  uint8_t cloneAlive = 0, cloneSpawned = 0;
  DerivedStats cloneStats;
  std::vector<int32_t> cloneAbilityLevels;
  std::vector<float> cloneCooldowns;
  EquipmentBonuses cloneBonuses;
  Loadout cloneLoadout;
  float cloneMaxHealth = 0.0f;
  float cloneDecisionTimer = 0.0f, cloneHoldTimer = 0.0f, cloneStrafeTimer = 0.0f;
  float cloneStrafeSign = 1.0f;
  float trickleTimer = 0.0f;
  CloneDecision cloneDecision;
  std::vector<LifestoneState> lifestones;
  std::vector<int32_t> blessingOffers;
  std::vector<float> blessingAmounts;
  uint8_t jumpHeld = 0, jumpWasHeld = 0;
  float stamina = 0.0f;
  float jumpCharge = 0.0f;
  float airJumps = 0.0f;
  float jumpHeightScale = 1.0f;
  float lastJumpHeight = 0.0f;
  int32_t airJumpsUsed = 0, jumpCount = 0;
  std::vector<Buff> buffs;
  int32_t nearLifestone = -1;
  int32_t lastLifestone = -1;
  uint64_t blessingRng = 0;

 private:
  void buildRoster();
  void setUpPitBout();
  void tickStands(P2 move);
  void tickPlaying(P2 move);
  void tickDying();
  void pitTrickle();
  void openLevelUp();
  // The live enemy nearest the player strictly within range, the first on ties; -1 for none.
  int32_t nearestTarget(float range) const;
  // The enemy row of an entity, or -1 when it is gone.
  int32_t enemyIndexOf(int32_t entity) const;
  // Moves row i and finds what it does and which enemies it touches (any thread, own row only).
  void planProjectile(size_t i, std::vector<HitCandidate>& out, ProjectileOutcome& o);
  // Row i's target through the hash query, whose visiting order settles equal distances.
  int32_t hashTarget(size_t i);
  ProjectilePass projectilePass;
  P2 playerPos() const { return {sim->playerX, sim->playerZ}; }
};

}  // namespace ve

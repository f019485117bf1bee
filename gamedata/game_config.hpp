/*
 * Declares GameConfig with one nested struct per section of game.json, alongside
 * readAnimationToggle and loadGameConfig. The in-class defaults stand for keys the files leave
 * out, since the readers only overwrite keys that are present. Every struct defaults operator==,
 * so two configs compare member by member, vectors and map included.
 */
#pragma once
// GameConfig: every tuning value of a run, read once at start-up from game.json and its
// companion files waves.json, vem/creatures.json and vem/spells.json.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gamedata/camera_settings.hpp"
#include "gamedata/rule_tables.hpp"

namespace ve {

// Whether an animation plays in runs ("horde") and in Pit bouts ("pit").
struct AnimationToggle {
  // Both default to true, so an animation missing from "animations" plays in both modes.
  bool horde = true;
  bool pit = true;
  bool operator==(const AnimationToggle&) const = default;
};

// loadGameConfig assigns a fresh GameConfig{} before reading, so after a failed load it holds
// defaults plus whatever was read before the error.
struct GameConfig {
  CameraSettings camera;

  struct Lifestone {
    float chargeSeconds = 5.0f;
    float radius = 3.0f;
    float drainPerSecond = 0.5f;
    float cooldown = 60.0f;
    float glowSeconds = 3.0f;
    float modelScale = 1.0f;
    bool singleUse = true;
    bool wholeRun = true;
    uint32_t choices = 3;
    // Empty by default; readLifestone appends the file's entries.
    std::vector<PowerupDef> powerups;
    bool operator==(const Lifestone&) const = default;
  } lifestone;

  struct Jump {
    float chargeSeconds = 1.0f;
    float minHeight = 0.5f;
    float maxHeight = 2.4f;
    float gravity = 22.0f;
    float airControl = 5.0f;
    float staminaPerSecond = 35.0f;
    float staminaBase = 40.0f;
    float staminaPerEndurance = 1.0f;
    float staminaRegen = 12.0f;
    float staminaRegenPerQuickness = 0.05f;
    float airJumpFraction = 0.75f;
    float airJumpStamina = 8.0f;
    float heightPerPick = 0.25f;
    float contactClearance = 1.2f;
    bool operator==(const Jump&) const = default;
  } jump;

  struct Animations {
    AnimationToggle playerDeath;
    AnimationToggle enemyAttack;
    AnimationToggle enemyDeath;
    AnimationToggle hitReact;
    bool operator==(const Animations&) const = default;
  } animations;

  std::string classTemplate = "War Mage";
  // Both are read from top-level keys of game.json.
  float runSeconds = 900.0f;
  float bossAtSecond = 840.0f;

  struct Player {
    // The file's "setup" is required, so this default is replaced on every successful load.
    uint32_t setup = 0x02000001;
    float baseSpeed = 6.7f;
    float speedPerQuickness = 0.012f;
    float healthBase = 50.0f;
    float healthPerEndurance = 1.0f;
    float manaBase = 50.0f;
    float manaPerSelf = 1.0f;
    float manaRegen = 3.0f;
    float manaRegenPerFocus = 0.02f;
    float healthRegen = 0.2f;
    float pickupRadius = 1.6f;
    float magnetRadius = 5.0f;
    float radius = 0.45f;
    float contactInvulnerability = 0.25f;
    bool operator==(const Player&) const = default;
  } player;

  // The two bonuses live inside "war" in the file.
  struct Skills {
    struct War {
      // Both skill ids are required in the file, so these defaults never survive a successful
      // load; the bonuses stay optional.
      int32_t id = 34;
      float specializedBonus = 10.0f;
      float trainedBonus = 5.0f;
      bool operator==(const War&) const = default;
    } war;
    struct Life {
      int32_t id = 33;
      bool operator==(const Life&) const = default;
    } life;
    float damagePerSkillPoint = 0.006f;
    float skillReference = 60.0f;
    bool operator==(const Skills&) const = default;
  } skills;

  // Experience from level L to L + 1: first * growth^(L-1) + flat * (L-1).
  struct Xp {
    // With the defaults, the needs are 10 for level 1, 10 * 1.16 + 4 = 15.6 for level 2, and 10 *
    // 1.3456 + 8 = 21.46 for level 3. readXp rejects combinations whose needs could reach 0.
    float first = 10.0f;
    float growth = 1.16f;
    float flat = 4.0f;
    bool operator==(const Xp&) const = default;
  } xp;

  struct LevelUp {
    uint32_t choices = 3;
    float skillRank = 10.0f;
    float attributeBoost = 10.0f;
    // Empty unless the file gives "attributes", and a given list replaces it whole.
    std::vector<std::string> attributes;
    bool operator==(const LevelUp&) const = default;
  } levelUp;

  std::vector<AbilityDef> abilities;
  std::array<ArchetypeConfig, 3> archetypes;  // swarmer, brute, charger

  struct Tiers {
    // Filled only when "tiers" exists, which then needs "groups".
    std::vector<TierGroup> groups;
    float periodSeconds = 300.0f;
    bool operator==(const Tiers&) const = default;
  } tiers;

  struct MiniBoss {
    std::vector<float> atSeconds{300.0f, 600.0f};
    float scale = 3.0f;
    float healthScale = 40.0f;
    float damageScale = 2.5f;
    float speed = 2.6f;
    float radius = 0.8f;
    float xp = 80.0f;
    uint32_t items = 1;
    bool operator==(const MiniBoss&) const = default;
  } miniBoss;

  struct Overtime {
    float speedPerMinute = 0.12f;
    float spawnPerMinute = 0.2f;
    float maxAlivePerMinute = 60.0f;
    bool operator==(const Overtime&) const = default;
  } overtime;

  struct ChoiceOptions {
    uint32_t maxPerRun = 5;
    uint32_t free = 2;
    std::vector<int32_t> costs{100, 250, 500};
    bool operator==(const ChoiceOptions&) const = default;
  } choiceOptions;

  struct Enemy {
    float attackInterval = 1.0f;
    float healthPerMinute = 0.22f;
    float damagePerMinute = 0.12f;
    float xpPerLevel = 0.35f;
    float eliteHealth = 4.0f;
    float eliteDamage = 1.6f;
    float eliteScale = 1.3f;
    float eliteXp = 6.0f;
    float deathLinger = 2.2f;
    bool operator==(const Enemy&) const = default;
  } enemy;

  struct Boss {
    // Required in the file, like the setup ids of player, portal and pickup.
    int32_t creature = 212;
    float shrineRadius = 3.0f;
    float shrineOpensAt = 0.0f;
    float scale = 2.4f;
    float health = 6500.0f;
    float contactDamage = 18.0f;
    float speed = 3.4f;
    float radius = 1.8f;
    float phase2Speed = 4.4f;
    float patternCooldown = 4.0f;
    float phase2CooldownScale = 0.6f;
    float chargeTelegraph = 1.0f;
    float chargeSpeed = 17.0f;
    float chargeTime = 1.1f;
    float ringSpeed = 9.0f;
    float ringDamage = 14.0f;
    float ringRange = 30.0f;
    uint32_t ringCount = 14;
    uint32_t phase2RingCount = 24;
    uint32_t summonCount = 10;
    uint32_t phase2SummonCount = 16;
    bool operator==(const Boss&) const = default;
  } boss;

  struct Portal {
    uint32_t setup = 0x02001541;
    float radius = 2.0f;
    bool operator==(const Portal&) const = default;
  } portal;

  struct Pickup {
    uint32_t setup = 0x02000179;
    float scale = 0.28f;
    float eliteScale = 0.5f;
    bool operator==(const Pickup&) const = default;
  } pickup;

  struct Rewards {
    float perKill = 1.0f;
    float perLevel = 25.0f;
    float victoryBonus = 500.0f;
    float deathShare = 0.5f;
    bool operator==(const Rewards&) const = default;
  } rewards;

  // loadGameConfig fills these in file order from waves.json, vem/creatures.json and
  // vem/spells.json. findCreature and the projectile-model linking scan them linearly.
  std::vector<WaveDef> waves;
  std::vector<CreatureDef> creatures;
  std::vector<SpellDef> spells;
  // loadGameConfig resets the whole struct and never writes this map, so it is empty after a load
  // until it is filled separately.
  std::map<uint32_t, float> spellMana;  // filled at start-up from the legacy spell table

  // The first creature with this wcid, or null.
  const CreatureDef* findCreature(int32_t wcid) const;
  bool operator==(const GameConfig&) const = default;
};

// Reads an "animations" entry. False and null turn a flag off; anything else turns it on.
void readAnimationToggle(const Json& animations, const char* key, AnimationToggle& toggle);

// Resets `config` and reads dataDir / "game.json", "waves.json", "vem/creatures.json" and
// "vem/spells.json". On failure returns false with the reason in `error` and, when given, the
// file it came from in `failedFile`.
bool loadGameConfig(const std::filesystem::path& dataDir, GameConfig& config, std::string* error = nullptr,
                    std::filesystem::path* failedFile = nullptr);

}  // namespace ve

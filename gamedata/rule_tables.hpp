#pragma once
// Rows of the game-rule tables: the player's abilities, the three enemy archetypes,
// tier groups, spawn waves, creatures, spells and lifestone blessings.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/json_read.hpp"

namespace ve {

// How an ability acts; from the "kind" text.
enum class AbilityKind : uint8_t {
  Other = 0,
  Streak = 1,
  Arc = 2,
  Ring = 3,
  Heal = 4,
  Regen = 5,
  Armor = 6,
  Melee = 7,
  Shot = 8,
};

AbilityKind parseAbilityKind(std::string_view text);

// Animation ids for runs ("horde") and Pit bouts ("pit").
struct CastAnimation {
  uint32_t horde = 211;
  uint32_t pit = 211;
  bool operator==(const CastAnimation&) const = default;
};

struct AbilityDef {
  std::string key;
  bool schoolWar = true;
  bool schoolMelee = false;
  bool schoolMissile = false;
  AbilityKind kind = AbilityKind::Other;
  bool startUnlocked = false;
  std::vector<uint32_t> spells;
  uint32_t maxLevel = 0;
  float cooldown = 1.0f;
  float speed = 10.0f;
  float range = 20.0f;
  float radius = 0.5f;
  float splash = 0.0f;
  float manaScale = 0.2f;
  float damageScale = 1.0f;
  uint32_t pierce = 0;
  float threshold = 0.75f;
  float duration = 10.0f;
  std::vector<float> amount;
  uint32_t model = 0;  // projectile Setup; a spell's projectile model replaces it
  std::array<float, 3> tint{1.0f, 1.0f, 1.0f};
  float modelScale = 1.0f;
  uint32_t sprite = 0;
  float spriteScale = 1.0f;
  uint32_t trail = 3;
  CastAnimation castAnimation;
  bool operator==(const AbilityDef&) const = default;
};

// Rows 0 swarmer, 1 brute, 2 charger.
struct ArchetypeConfig {
  std::vector<int32_t> creatures;  // creature wcids
  float speed = 3.0f;
  float contactDamageScale = 1.0f;
  float knockback = 0.0f;
  float radius = 0.5f;
  float scale = 1.0f;
  float triggerRange = 0.0f;
  float telegraph = 0.0f;
  float dashSpeed = 0.0f;
  float dashTime = 0.0f;
  float dashCooldown = 0.0f;
  float dashDamageScale = 1.0f;
  bool operator==(const ArchetypeConfig&) const = default;
};

struct TierGroup {
  std::vector<int32_t> creatures;
  float healthScale = 1.0f;
  float damageScale = 1.0f;
  bool operator==(const TierGroup&) const = default;
};

struct WaveDef {
  float minute = 0.0f;
  float spawnPerSecond = 1.0f;
  uint32_t maxAlive = 50;
  std::map<std::string, float> mix;  // archetype name -> relative weight
  uint32_t group = 3;
  bool elite = false;
  bool boss = false;
  bool operator==(const WaveDef&) const = default;
};

struct CreatureDef {
  int32_t wcid = 0;
  std::string name;
  uint32_t setup = 0;
  uint32_t paletteBase = 0;
  uint32_t clothingBase = 0;
  uint32_t paletteTemplate = 0;
  float shade = 0.0f;
  uint32_t level = 1;
  float health = 10.0f;
  float maxDamage = 1.0f;
  float baseArmor = 0.0f;
  uint32_t runSkill = 0;
  bool operator==(const CreatureDef&) const = default;
};

struct SpellDef {
  int32_t id = 0;
  std::string name;
  uint32_t damageType = 0;
  float baseIntensity = 0.0f;
  float variance = 0.0f;
  uint32_t numProjectiles = 1;
  float spreadAngle = 0.0f;
  uint32_t projectileSetup = 0;
  float maxVelocity = 0.0f;
  bool operator==(const SpellDef&) const = default;
};

// One lifestone blessing.
struct PowerupDef {
  std::string key;
  std::string effect;
  std::string name;
  int32_t spell = 0;
  float weight = 1.0f;
  float duration = 0.0f;
  float amount = 0.0f;
  float radius = 0.0f;
  float amountMin = 0.0f;
  float amountMax = 0.0f;
  float amountStep = 0.1f;
  bool operator==(const PowerupDef&) const = default;
};

// Readers of one table entry; each throws the JSON library's errors.
AbilityDef readAbility(const Json& entry);
void readArchetype(const Json& object, ArchetypeConfig& row);
TierGroup readTierGroup(const Json& entry);
WaveDef readWave(const Json& entry);
CreatureDef readCreature(const Json& entry);
SpellDef readSpell(const Json& entry);
PowerupDef readPowerup(const Json& entry);

}  // namespace ve

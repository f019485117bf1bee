#pragma once
// ProgressionRules: what governs a character between and across runs (unlock costs,
// magic and run skills, tokens, drops, starter items, item bonuses, shop, Pit rewards)
// and the item catalogue, read once at start-up from progression.json and vem/items.json.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ve {

// Indexes every nine-slot equipment array; the names are spelled so in build exports.
enum class EquipSlot : uint8_t {
  Weapon = 0,
  Head = 1,
  Chest = 2,
  Hands = 3,
  Legs = 4,
  Feet = 5,
  Neck = 6,
  Wrist = 7,
  Ring = 8,
};

inline constexpr size_t kEquipSlotCount = 9;

// The slot an item goes in, from its legacy equip-location mask.
EquipSlot slotFromLocations(uint32_t validLocations);

struct RunSkillDef {
  uint32_t id = 0;     // skill id
  std::string effect;  // run effect, e.g. "speed"
  float perRank = 0.0f;
  bool operator==(const RunSkillDef&) const = default;
};

struct Milestone {
  float minute = 0.0f;
  int32_t attribute = 0;
  int32_t skill = 0;
  bool operator==(const Milestone&) const = default;
};

struct ProgressionRules;

struct ItemDef {
  uint32_t wcid = 0;
  std::string name;
  int32_t weenieType = 0;
  uint32_t setup = 0;
  uint32_t icon = 0;
  uint32_t validLocations = 0;
  int32_t armorLevel = 0;
  int32_t damage = 0;
  float elementalDamageMod = 0.0f;
  float manaConversionMod = 0.0f;
  float damageMod = 0.0f;
  EquipSlot slot = EquipSlot::Ring;
  bool caster = false;   // validLocations bit 24
  bool melee = false;    // bit 20
  bool missile = false;  // bit 22
  int32_t rarity = 0;    // 0 common, 1 rare, 2 legendary

  // The shop price: the rules' override, else the formula rounded to tens (shop.cpp).
  int32_t price(const ProgressionRules& rules) const;
  bool operator==(const ItemDef&) const = default;
};

struct ProgressionRules {
  int32_t schemaVersion = 2;
  float lockedAttributeBase = 10.0f;
  int32_t coreAttributeCount = 3;
  struct SkillUnlockCost {
    int32_t classSkill = 1;
    int32_t otherSkill = 2;
    bool operator==(const SkillUnlockCost&) const = default;
  } skillUnlockCost;
  int32_t specializeCost = 1;
  // Entry L: effective magic skill a magic ability needs to reach level L + 1.
  std::vector<float> spellLevelSkill;
  int32_t specializedOnlyFromLevel = 7;
  struct MagicSkills {
    uint32_t war = 34;
    uint32_t life = 33;
    bool operator==(const MagicSkills&) const = default;
  } magicSkills;
  std::vector<RunSkillDef> runSkills;
  float specializedRankBonus = 1.5f;
  struct Tokens {
    struct BossKill {
      int32_t attribute = 1;
      int32_t skill = 1;
      bool operator==(const BossKill&) const = default;
    } bossKill;
    struct Victory {
      int32_t specialization = 1;
      bool operator==(const Victory&) const = default;
    } victory;
    std::vector<Milestone> milestones;
    bool operator==(const Tokens&) const = default;
  } tokens;
  struct Drops {
    float eliteItemChance = 0.04f;
    float eliteSkillTokenChance = 0.01f;
    float eliteSpecializationChance = 0.004f;
    int32_t bossItems = 2;
    int32_t chestItems = 1;
    float chestXp = 25.0f;
    float chestRadius = 2.4f;
    float deathKeepChance = 0.5f;
    bool operator==(const Drops&) const = default;
  } drops;
  std::vector<uint32_t> starterItems;
  std::map<std::string, uint32_t> classWeapons;  // class name -> weapon wcid
  uint32_t defaultWeapon = 0;                    // 0 = none
  struct ItemBonuses {
    struct Caster {
      float damagePctBase = 6.0f;
      float damagePctPerElementalMod = 8.0f;
      float manaRegenPerConversion = 10.0f;
      bool operator==(const Caster&) const = default;
    } caster;
    struct Melee {
      float damagePctPerDamage = 0.6f;
      float meleeDamagePerDamage = 1.0f;
      bool operator==(const Melee&) const = default;
    } melee;
    struct Missile {
      float damagePctPerMod = 40.0f;
      float missileDamagePerMod = 12.0f;
      bool operator==(const Missile&) const = default;
    } missile;
    struct Armor {
      float armorPerLevel = 0.0005f;
      float maxArmor = 0.6f;
      bool operator==(const Armor&) const = default;
    } armor;
    struct RingBonus {
      float maxMana = 15.0f;
      bool operator==(const RingBonus&) const = default;
    } Ring;
    struct WristBonus {
      float maxHealth = 10.0f;
      bool operator==(const WristBonus&) const = default;
    } Wrist;
    struct NeckBonus {
      float maxHealth = 10.0f;
      float healthRegen = 0.6f;
      bool operator==(const NeckBonus&) const = default;
    } Neck;
    bool operator==(const ItemBonuses&) const = default;
  } itemBonuses;
  struct Shop {
    float upgradePerLevel = 0.1f;
    float upgradeBaseCost = 150.0f;
    float upgradeCostGrowth = 1.6f;
    int32_t upgradeMaxLevel = 10;
    float priceBase = 300.0f;
    float pricePerArmor = 2.0f;
    float pricePerDamage = 25.0f;
    float pricePerMod = 900.0f;
    std::map<uint32_t, int32_t> priceOverrides;  // wcid -> fixed price
    int32_t stockSize = 6;
    uint32_t pyrealIcon = 0x0600229F;
    bool operator==(const Shop&) const = default;
  } shop;
  struct PitRewards {
    int32_t winPyreals = 300;
    int32_t winPyrealsPerOpponentLevel = 12;
    int32_t lossPyreals = 60;
    float itemChance = 0.35f;
    bool operator==(const PitRewards&) const = default;
  } pitRewards;
  std::string fallbackAbility = "strike";
  std::vector<ItemDef> items;  // the catalogue in file order

  // The first catalogue entry with this wcid, or null.
  const ItemDef* findItem(uint32_t wcid) const;
  bool operator==(const ProgressionRules&) const = default;
};

// Resets `rules` and reads dataDir / "progression.json" and dataDir / "vem" / "items.json".
// On failure returns false with the reason in `error` and, when given, the file it came from
// in `failedFile`; the record must not be used then.
bool loadProgression(const std::filesystem::path& dataDir, ProgressionRules& rules,
                     std::string* error = nullptr, std::filesystem::path* failedFile = nullptr);

}  // namespace ve

/*
 * Fills a ProgressionRules from progression.json and then from the item catalogue in
 * vem/items.json. readProgressionJson reads the sections through one helper each. It also collects
 * the rare and legendary marks into a map that loadProgression applies to each catalogue item as
 * it is read. Each file gets its range check after its fields are read. Any exception is caught in
 * loadProgression and turned into text naming the file being read.
 */
#include "gamedata/progression_rules.hpp"

#include <stdexcept>
#include <utility>

#include "gamedata/data_folder.hpp"
#include "gamedata/json_read.hpp"
#include "gamedata/rule_ranges.hpp"
#include "gamedata/number_text.hpp"
#include "platform/file_io.hpp"

namespace ve {

namespace fs = std::filesystem;

namespace {

// Item "setup" and "icon": like any DAT id, but null reads as 0.
uint32_t itemId(const Json& value) { return value.is_null() ? 0 : jsonToId(value); }

// "bossKill", "victory" and "milestones" must be present, though each of their inner keys is
// optional except a milestone's "minute". Milestones are appended in file order to those already
// held, which after loadProgression's reset are none.
void readTokens(const Json& o, ProgressionRules::Tokens& t) {
  const Json& bossKill = requiredValue(o, "bossKill");
  readIfPresent(bossKill, "attribute", t.bossKill.attribute);
  readIfPresent(bossKill, "skill", t.bossKill.skill);
  readIfPresent(requiredValue(o, "victory"), "specialization", t.victory.specialization);
  for (const Json& e : requiredArray(o, "milestones")) {
    Milestone m;
    m.minute = readRequired(e, "minute", jsonFloat);
    readIfPresent(e, "attribute", m.attribute);
    readIfPresent(e, "skill", m.skill);
    t.milestones.push_back(m);
  }
}

// Every key is optional; an absent one keeps its default.
void readDrops(const Json& o, ProgressionRules::Drops& d) {
  readIfPresent(o, "eliteItemChance", d.eliteItemChance);
  readIfPresent(o, "eliteSkillTokenChance", d.eliteSkillTokenChance);
  readIfPresent(o, "eliteSpecializationChance", d.eliteSpecializationChance);
  readIfPresent(o, "bossItems", d.bossItems);
  readIfPresent(o, "chestItems", d.chestItems);
  readIfPresent(o, "chestXp", d.chestXp);
  readIfPresent(o, "chestRadius", d.chestRadius);
  readIfPresent(o, "deathKeepChance", d.deathKeepChance);
}

// "caster", "melee", "armor", "Ring", "Wrist" and "Neck" are required objects; only "missile" may
// be left out.
void readItemBonuses(const Json& o, ProgressionRules::ItemBonuses& b) {
  const Json& caster = requiredValue(o, "caster");
  readIfPresent(caster, "damagePctBase", b.caster.damagePctBase);
  readIfPresent(caster, "damagePctPerElementalMod", b.caster.damagePctPerElementalMod);
  readIfPresent(caster, "manaRegenPerConversion", b.caster.manaRegenPerConversion);
  const Json& melee = requiredValue(o, "melee");
  readIfPresent(melee, "damagePctPerDamage", b.melee.damagePctPerDamage);
  readIfPresent(melee, "meleeDamagePerDamage", b.melee.meleeDamagePerDamage);
  if (const Json* missile = findKey(o, "missile")) {
    readIfPresent(*missile, "damagePctPerMod", b.missile.damagePctPerMod);
    readIfPresent(*missile, "missileDamagePerMod", b.missile.missileDamagePerMod);
  }
  const Json& armor = requiredValue(o, "armor");
  readIfPresent(armor, "armorPerLevel", b.armor.armorPerLevel);
  readIfPresent(armor, "maxArmor", b.armor.maxArmor);
  readIfPresent(requiredValue(o, "Ring"), "maxMana", b.Ring.maxMana);
  readIfPresent(requiredValue(o, "Wrist"), "maxHealth", b.Wrist.maxHealth);
  const Json& neck = requiredValue(o, "Neck");
  readIfPresent(neck, "maxHealth", b.Neck.maxHealth);
  readIfPresent(neck, "healthRegen", b.Neck.healthRegen);
}

void readShop(const Json& o, ProgressionRules::Shop& s) {
  readIfPresent(o, "upgradePerLevel", s.upgradePerLevel);
  readIfPresent(o, "upgradeBaseCost", s.upgradeBaseCost);
  readIfPresent(o, "upgradeCostGrowth", s.upgradeCostGrowth);
  readIfPresent(o, "upgradeMaxLevel", s.upgradeMaxLevel);
  readIfPresent(o, "priceBase", s.priceBase);
  readIfPresent(o, "pricePerArmor", s.pricePerArmor);
  readIfPresent(o, "pricePerDamage", s.pricePerDamage);
  readIfPresent(o, "pricePerMod", s.pricePerMod);
  readIfPresent(o, "stockSize", s.stockSize);
  // The icon is read only when the key is present, so a missing key keeps the default id.
  if (findKey(o, "pyrealIcon")) s.pyrealIcon = readRequired(o, "pyrealIcon", hexStringId);
  if (const Json* overrides = findKey(o, "priceOverrides")) {
    requireObject(*overrides);
    // Keys are decimal wcids read like the C library's unsigned conversion, so "12" and "012" name
    // the same item and the later one in iteration order wins.
    for (auto it = overrides->begin(); it != overrides->end(); ++it) {
      readUnderKey(it.key(), [&] { s.priceOverrides[parseUnsignedText(it.key(), 10)] = jsonI32(it.value()); },
                   &it.value());
    }
  }
}

// wcid, name, setup and icon are required, the rest optional. slot and the caster, melee and
// missile flags are not read but derived from validLocations.
ItemDef readItem(const Json& e) {
  ItemDef item;
  item.wcid = readRequired(e, "wcid", jsonU32);
  item.name = readRequired(e, "name", jsonString);
  readIfPresent(e, "weenieType", item.weenieType);
  // The key must exist even though a null value is accepted as 0.
  item.setup = readRequired(e, "setup", itemId);
  item.icon = readRequired(e, "icon", itemId);
  readIfPresent(e, "validLocations", item.validLocations);
  readIfPresent(e, "armorLevel", item.armorLevel);
  readIfPresent(e, "damage", item.damage);
  readIfPresent(e, "elementalDamageMod", item.elementalDamageMod);
  readIfPresent(e, "manaConversionMod", item.manaConversionMod);
  readIfPresent(e, "damageMod", item.damageMod);
  item.slot = slotFromLocations(item.validLocations);
  // These three bits together make up the 0x1500000 mask that slotFromLocations treats as Weapon,
  // so any flagged item goes in the weapon slot.
  item.caster = (item.validLocations & 0x1000000u) != 0;
  item.melee = (item.validLocations & 0x100000u) != 0;
  item.missile = (item.validLocations & 0x400000u) != 0;
  return item;
}

// Fields are written as they are read, so a throw part-way leaves rules partly filled. The range
// check at the end runs only after every field is set.
void readProgressionJson(const Json& doc, ProgressionRules& r, std::map<uint32_t, int32_t>& rarity) {
  readIfPresent(doc, "schemaVersion", r.schemaVersion);
  readIfPresent(doc, "lockedAttributeBase", r.lockedAttributeBase);
  readIfPresent(doc, "coreAttributeCount", r.coreAttributeCount);
  const Json& unlock = requiredValue(doc, "skillUnlockCost");
  readIfPresent(unlock, "classSkill", r.skillUnlockCost.classSkill);
  readIfPresent(unlock, "otherSkill", r.skillUnlockCost.otherSkill);
  readIfPresent(doc, "specializeCost", r.specializeCost);
  readIfPresent(doc, "spellLevelSkill", r.spellLevelSkill);
  readIfPresent(doc, "specializedOnlyFromLevel", r.specializedOnlyFromLevel);
  const Json& magic = requiredValue(doc, "magicSkills");
  readIfPresent(magic, "war", r.magicSkills.war);
  readIfPresent(magic, "life", r.magicSkills.life);
  // "runSkills" is required; each entry needs "id" and "effect", while "perRank" defaults to 0.
  for (const Json& e : requiredArray(doc, "runSkills")) {
    RunSkillDef s;
    s.id = readRequired(e, "id", jsonU32);
    s.effect = readRequired(e, "effect", jsonString);
    readIfPresent(e, "perRank", s.perRank);
    r.runSkills.push_back(std::move(s));
  }
  readIfPresent(doc, "specializedRankBonus", r.specializedRankBonus);
  readTokens(requiredValue(doc, "tokens"), r.tokens);
  readDrops(requiredValue(doc, "drops"), r.drops);
  readIfPresent(doc, "starterItems", r.starterItems);
  if (const Json* weapons = findKey(doc, "classWeapons")) {
    requireObject(*weapons);
    for (auto it = weapons->begin(); it != weapons->end(); ++it) {
      const uint32_t wcid = readUnderKey(it.key(), [&] { return jsonU32(it.value()); }, &it.value());
      // The "default" member sets defaultWeapon and is not stored as a class name.
      if (it.key() == "default") {
        r.defaultWeapon = wcid;
      } else {
        r.classWeapons[it.key()] = wcid;
      }
    }
  }
  if (const Json* marks = findKey(doc, "rarity")) {
    std::vector<uint32_t> rare, legendary;
    readIfPresent(*marks, "rare", rare);
    readIfPresent(*marks, "legendary", legendary);
    for (uint32_t wcid : rare) rarity[wcid] = 1;
    // Legendary marks are written after rare ones, so a wcid listed in both ends up as 2.
    for (uint32_t wcid : legendary) rarity[wcid] = 2;
  }
  readItemBonuses(requiredValue(doc, "itemBonuses"), r.itemBonuses);
  readIfPresent(doc, "fallbackAbility", r.fallbackAbility);
  if (const Json* shop = findKey(doc, "shop")) readShop(*shop, r.shop);
  if (const Json* pit = findKey(doc, "pitRewards")) {
    readIfPresent(*pit, "winPyreals", r.pitRewards.winPyreals);
    readIfPresent(*pit, "winPyrealsPerOpponentLevel", r.pitRewards.winPyrealsPerOpponentLevel);
    readIfPresent(*pit, "lossPyreals", r.pitRewards.lossPyreals);
    readIfPresent(*pit, "itemChance", r.pitRewards.itemChance);
  }
  checkRuleRanges(doc, RuleFile::Progression, "progression.json");
}

}  // namespace

// Tests run in order and the first match wins. For example, 0x100001 (bit 20 and bit 0) gives
// Weapon, not Head. A mask of 0, or one with none of these bits, gives Ring.
EquipSlot slotFromLocations(uint32_t mask) {
  if (mask & 0x1500000u) return EquipSlot::Weapon;
  if (mask & 0x1u) return EquipSlot::Head;
  if (mask & 0x1E00u) return EquipSlot::Chest;
  if (mask & 0x20u) return EquipSlot::Hands;
  if (mask & 0x6000u) return EquipSlot::Legs;
  if (mask & 0x100u) return EquipSlot::Feet;
  if (mask & 0x8000u) return EquipSlot::Neck;
  if (mask & 0x30000u) return EquipSlot::Wrist;
  return EquipSlot::Ring;
}

// A linear scan, so a later item with a repeated wcid is never returned.
const ItemDef* ProgressionRules::findItem(uint32_t wcid) const {
  for (const ItemDef& item : items) {
    if (item.wcid == wcid) return &item;
  }
  return nullptr;
}

bool loadProgression(const fs::path& dataDir, ProgressionRules& rules, std::string* error,
                     fs::path* failedFile) {
  {
    // From a named default, not a temporary: GCC 12 at -O3 takes the moved-from temporary's
    // price map for uninitialized when it is destroyed (a false -Wmaybe-uninitialized).
    ProgressionRules fresh;
    rules = std::move(fresh);
  }
  fs::path file;  // the one being read, for the caller's message
  Json progression, catalogue;
  // The document used for the error text follows the file: it is switched before the catalogue is
  // read, so a failure opening items.json is reported against the still-empty catalogue.
  const Json* reading = &progression;
  try {
    // Marks come from progression.json but are applied to catalogue items, so they must outlive
    // the first file's read.
    std::map<uint32_t, int32_t> rarity;
    file = dataDir / "progression.json";
    progression = readRuleFile(file, "progression.json");
    readProgressionJson(progression, rules, rarity);
    file = dataDir / "vem" / "items.json";
    reading = &catalogue;
    catalogue = readRuleFile(file, "vem/items.json");
    for (const Json& e : requiredArray(catalogue, "items")) {
      ItemDef item = readItem(e);
      auto mark = rarity.find(item.wcid);
      // Items without a mark keep rarity 0.
      if (mark != rarity.end()) item.rarity = mark->second;
      rules.items.push_back(std::move(item));
    }
    // Checked after all items are appended, so a range failure still leaves the catalogue filled;
    // the false return is what marks the record as unusable.
    checkRuleRanges(catalogue, RuleFile::Items, "items.json");
    return true;
  } catch (const std::exception& e) {
    // The message carries only the file name, while failedFile receives the full path.
    if (error) *error = ruleFileErrorText(e, file.filename().string(), *reading);
    if (failedFile) *failedFile = file;
    return false;
  }
}

}  // namespace ve

/*
 * Builds and reads characters under the progression rules. newCharacterRecord fills a record from
 * a class template in order: attributes, the core attributes to unlock, every table skill at state
 * 0 with class skills derived from the unlocked attributes, the template's trained and specialized
 * skills, then starter items and the class weapon. The other functions only read a record:
 * equipmentBonuses sums scaled item bonuses, while deriveStats and buildLoadout turn the War and
 * Life skill states into flags. buildLoadout also copies the spell-level and run-skill rules that
 * validation and runs read.
 */
#include "gamedata/character_build.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ve {

int attributeIndexOfLegacyNumber(uint32_t number) {
  // Quickness comes before Coordination in the legacy numbering, after it in the record.
  constexpr int kIndex[] = {-1, 0, 1, 3, 2, 4, 5};
  // Example: legacy 3 (Quickness) maps to record index 3 and legacy 4 (Coordination) to 2; 0 and
  // anything past 6 give -1.
  return number < std::size(kIndex) ? kIndex[number] : -1;
}

uint8_t skillState(const CharacterRecord& record, uint32_t skillId) {
  auto it = record.skills.find(skillId);
  return it == record.skills.end() ? 0 : it->second;
}

CharacterRecord newCharacterRecord(const std::string& name, const std::string& heritage,
                                   const HeritageTemplate& classTemplate, int32_t gender,
                                   std::span<const SkillTableEntry> skillTable,
                                   const ProgressionRules& rules) {
  CharacterRecord r;
  r.name = name;
  r.heritage = heritage;
  r.gender = gender;
  r.className = classTemplate.name;
  const uint32_t values[kAttributeCount] = {classTemplate.strength,     classTemplate.endurance,
                                            classTemplate.coordination, classTemplate.quickness,
                                            classTemplate.focus,        classTemplate.self};
  for (size_t i = 0; i < kAttributeCount; ++i) r.attributes[i] = static_cast<float>(values[i]);

  // The highest attributes are the core ones; a tie goes to the lower index.
  std::array<size_t, kAttributeCount> order{};
  std::iota(order.begin(), order.end(), size_t{0});
  // Example: values 10, 60, 60, 40, 30, 20 with two core attributes unlock indices 1 and 2.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] > values[b]; });
  // The rule count is clamped to 0..6, so a bad config cannot index past the array.
  const size_t core = static_cast<size_t>(std::clamp(rules.coreAttributeCount, 0, int32_t{kAttributeCount}));
  for (size_t k = 0; k < core; ++k) r.attributeUnlocked[order[k]] = 1;

  auto unlocked = [&](uint32_t number) {
    int index = attributeIndexOfLegacyNumber(number);
    return index >= 0 && r.attributeUnlocked[static_cast<size_t>(index)] != 0;
  };
  for (const SkillTableEntry& skill : skillTable) {
    // Every table skill starts untrained; it is a class skill when its first attribute is unlocked
    // and its second is absent or unlocked, and a skill with no first attribute never qualifies.
    r.skills[skill.id] = 0;
    if (skill.attribute1 != 0 && unlocked(skill.attribute1) &&
        (skill.attribute2 == 0 || unlocked(skill.attribute2))) {
      r.classSkills.insert(skill.id);
    }
  }
  for (uint32_t id : classTemplate.trainedSkills) {
    r.skills[id] = 1;
    r.classSkills.insert(id);
  }
  // Specialized runs after trained, so a skill in both lists ends at state 2.
  for (uint32_t id : classTemplate.specializedSkills) {
    r.skills[id] = 2;
    r.classSkills.insert(id);
  }

  for (uint32_t wcid : rules.starterItems) {
    r.collection.insert(wcid);
    // Starter items join the collection even without a catalogue entry, but only catalogued ones
    // are equipped, and a later starter in the same slot replaces an earlier one.
    if (const ItemDef* item = rules.findItem(wcid)) r.equipped[static_cast<size_t>(item->slot)] = wcid;
  }
  auto classWeapon = rules.classWeapons.find(r.className);
  // The class weapon overrides the default; an id of 0 or one missing from the catalogue is
  // skipped, leaving any starter item in that slot.
  const uint32_t weapon = classWeapon != rules.classWeapons.end() ? classWeapon->second : rules.defaultWeapon;
  if (weapon != 0) {
    if (const ItemDef* item = rules.findItem(weapon)) {
      r.collection.insert(weapon);
      r.equipped[static_cast<size_t>(item->slot)] = weapon;
    }
  }
  return r;
}

bool CharacterRecord::equip(uint32_t wcid, const ProgressionRules& rules) {
  const ItemDef* item = rules.findItem(wcid);
  // Only owned, catalogued items equip; the catalogue picks the slot and the new item replaces
  // what was there.
  if (!item || !collection.contains(wcid)) return false;
  equipped[static_cast<size_t>(item->slot)] = wcid;
  return true;
}

void CharacterRecord::addLoot(const RunRewards& loot) {
  attributeTokens += loot.attributeTokens;
  skillTokens += loot.skillTokens;
  specTokens += loot.specTokens;
  collection.insert(loot.items.begin(), loot.items.end());
}

EquipmentBonuses equipmentBonuses(const CharacterRecord& record, const ProgressionRules& rules) {
  const auto& bonus = rules.itemBonuses;
  EquipmentBonuses b;
  // total += s * (a * b + c), as fused multiply-adds in single precision.
  auto add = [](float& total, float s, float a, float factor, float c = 0.0f) {
    // Example: s 1.2, a 10, factor 0.5, c 1 adds 1.2 * (10 * 0.5 + 1) = 7.2.
    total = std::fma(s, std::fma(a, factor, c), total);
  };
  for (uint32_t wcid : record.equipped) {
    if (wcid == 0) continue;
    const ItemDef* item = rules.findItem(wcid);
    if (!item) continue;
    int32_t level = 0;
    if (auto it = record.itemLevels.find(wcid); it != record.itemLevels.end()) {
      // Levels come from the service or an old save; a negative one must not invert a bonus.
      level = std::max(0, std::min(it->second, rules.shop.upgradeMaxLevel));
    }
    // Example: level 3 with upgradePerLevel 0.1 gives s = 1.3; an item with no level entry uses s
    // = 1.
    const float s = 1.0f + static_cast<float>(level) * rules.shop.upgradePerLevel;
    if (item->caster) {
      add(b.damagePct, s, item->elementalDamageMod, bonus.caster.damagePctPerElementalMod,
          bonus.caster.damagePctBase);
      add(b.manaRegen, s, bonus.caster.manaRegenPerConversion, item->manaConversionMod);
    } else if (item->melee) {
      const auto damage = static_cast<float>(item->damage);
      add(b.damagePct, s, damage, bonus.melee.damagePctPerDamage);
      add(b.meleeDamage, s, damage, bonus.melee.meleeDamagePerDamage);
    } else if (item->missile) {
      // Only damageMod above 1 adds damage percent; the item's base damage still goes into
      // missileDamage scaled by s.
      const float m = std::max(item->damageMod - 1.0f, 0.0f);
      add(b.damagePct, s, m, bonus.missile.damagePctPerMod);
      add(b.missileDamage, s, m, bonus.missile.missileDamagePerMod, static_cast<float>(item->damage));
    }
    add(b.armor, s, static_cast<float>(item->armorLevel), bonus.armor.armorPerLevel);
    switch (item->slot) {
      case EquipSlot::Ring:
        b.maxMana = std::fma(s, bonus.Ring.maxMana, b.maxMana);
        break;
      case EquipSlot::Wrist:
        b.maxHealth = std::fma(s, bonus.Wrist.maxHealth, b.maxHealth);
        break;
      case EquipSlot::Neck:
        b.maxHealth = std::fma(s, bonus.Neck.maxHealth, b.maxHealth);
        b.healthRegen = std::fma(s, bonus.Neck.healthRegen, b.healthRegen);
        break;
      default:
        break;
    }
  }
  // The cap applies once after all items are summed.
  b.armor = std::min(bonus.armor.maxArmor, b.armor);
  return b;
}

DerivedStats deriveStats(const CharacterRecord& record, const ProgressionRules& rules) {
  DerivedStats d;
  for (size_t i = 0; i < kAttributeCount; ++i) {
    // A locked attribute reads as the rules' locked base, whatever value the record stores.
    d.attributes[i] = record.attributeUnlocked[i] != 0 ? record.attributes[i] : rules.lockedAttributeBase;
  }
  const uint8_t war = skillState(record, rules.magicSkills.war);
  const uint8_t life = skillState(record, rules.magicSkills.life);
  d.warSpecialized = war == 2;
  d.lifeSpecialized = life == 2;
  d.warTrained = war != 0;
  d.lifeTrained = life != 0;
  return d;
}

Loadout buildLoadout(const CharacterRecord& record, const ProgressionRules& rules) {
  Loadout l;
  // Flag 0 is always set; flags 1..6 follow the record's unlocked attributes shifted up by one.
  l.attributeFlags[0] = true;
  for (size_t i = 0; i < kAttributeCount; ++i) l.attributeFlags[i + 1] = record.attributeUnlocked[i] != 0;
  const uint8_t war = skillState(record, rules.magicSkills.war);
  const uint8_t life = skillState(record, rules.magicSkills.life);
  l.warTrained = war != 0;
  l.lifeTrained = life != 0;
  l.warSpecialized = war == 2;
  l.lifeSpecialized = life == 2;
  const ItemDef* weapon = rules.findItem(record.equipped[static_cast<size_t>(EquipSlot::Weapon)]);
  l.missileUsable = weapon && weapon->missile;
  // Melee needs War untrained and no missile weapon; an empty or uncatalogued weapon slot counts
  // as no missile weapon.
  l.meleeUsable = war == 0 && !l.missileUsable;
  l.spellLevelSkill = rules.spellLevelSkill;
  l.specializedOnlyFromLevel = rules.specializedOnlyFromLevel;
  l.specializedRankBonus = rules.specializedRankBonus;
  // Lists in the rules' order only the run skills the character has trained or specialized,
  // marking state 2 as specialized.
  for (const RunSkillDef& row : rules.runSkills) {
    const uint8_t state = skillState(record, row.id);
    if (state == 0) continue;
    l.runSkills.push_back(row.id);
    l.runSkillSpecialized[row.id] = state == 2;
  }
  return l;
}

}  // namespace ve

/*
 * Tests character creation and the figures built from a character record. The creation tests cover
 * which attributes become core, what state each skill starts in, and which starter items and class
 * weapon a new character gets. Other tests cover equipping, loot, equipment bonuses, derived stats
 * and the loadout. makeTemplate and makeSkill build minimal heritage and skill rows. BonusFixture
 * adds each worn item to the rules catalogue at the same time as it puts it on the character,
 * because a worn wcid that is missing from the catalogue counts for nothing.
 */
#include "gamedata/character_build.hpp"

#include <gtest/gtest.h>

#include "tests/gamedata/character_fixtures.hpp"

namespace ve {
namespace {

using test::makeItem;

// Values go in the order strength, endurance, coordination, quickness, focus, self. This is the
// same order as indexes 0 to 5 of the record's attributes and attributeUnlocked arrays.
HeritageTemplate makeTemplate(std::array<uint32_t, 6> values) {
  HeritageTemplate t;
  t.name = "Wayfarer";
  t.strength = values[0];
  t.endurance = values[1];
  t.coordination = values[2];
  t.quickness = values[3];
  t.focus = values[4];
  t.self = values[5];
  return t;
}

SkillTableEntry makeSkill(uint32_t id, uint32_t attribute1, uint32_t attribute2) {
  SkillTableEntry s;
  s.id = id;
  s.attribute1 = attribute1;
  s.attribute2 = attribute2;
  return s;
}

TEST(NewCharacter, CoreAttributesAreTheHighestWithTiesToTheLowerIndex) {
  const HeritageTemplate t = makeTemplate({10, 50, 50, 30, 100, 10});
  struct Case {
    int32_t count;
    std::array<uint8_t, 6> unlocked;
  };
  // With values {10,50,50,30,100,10}, a count of 3 unlocks index 4 (100) and the tied 50s at 1 and
  // 2. A count of 2 unlocks 4 and then 1, because the tie between 1 and 2 goes to the lower index.
  // Counts of 0 or below unlock nothing, and 9, more than six, unlocks all.
  const Case cases[] = {
      {3, {0, 1, 1, 0, 1, 0}}, {2, {0, 1, 0, 0, 1, 0}}, {0, {}}, {-4, {}}, {9, {1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    ProgressionRules rules;
    rules.coreAttributeCount = c.count;
    CharacterRecord r = newCharacterRecord("Ann", "Aluvian", t, 1, {}, rules);
    EXPECT_EQ(r.attributeUnlocked, c.unlocked) << c.count;
    // The attribute values are copied unchanged from the template whatever the count.
    EXPECT_EQ(r.attributes, (std::array<float, 6>{10, 50, 50, 30, 100, 10}));
    EXPECT_EQ(r.name, "Ann");
    EXPECT_EQ(r.heritage, "Aluvian");
    EXPECT_EQ(r.className, "Wayfarer");
    EXPECT_EQ(r.gender, 1);
  }
}

TEST(NewCharacter, ClassSkillsFollowTheUnlockedFormulaAttributes) {
  // Unlocked: Strength (100) and Quickness (90); legacy numbers 1 and 3.
  HeritageTemplate t = makeTemplate({100, 10, 20, 90, 10, 10});
  t.trainedSkills = {20, 21};
  t.specializedSkills = {21, 22};
  ProgressionRules rules;
  rules.coreAttributeCount = 2;
  const SkillTableEntry table[] = {
      makeSkill(10, 1, 0),                       // Strength alone
      makeSkill(11, 1, 3),                       // Strength and Quickness
      makeSkill(12, 1, 4),                       // Coordination is locked
      makeSkill(13, 4, 0),                       // Coordination alone
      makeSkill(14, 0, 1),                       // no first attribute
      makeSkill(15, 7, 0),                       // an unknown number matches nothing
      makeSkill(16, 3, 9), makeSkill(20, 0, 0),  // formula-less but trained by the class
  };
  // Every table row gets a skill entry. Class skills are the rows whose first attribute is
  // unlocked and whose second is either unlocked or 0. So 10 and 11 are class skills; 12, 13, 14
  // and 15 are not; and 16 is not, because 9 matches no attribute. Trained skills get state 1 and
  // specialized ones state 2. Specialized wins for 21, which is in both lists, and 22 is added
  // even though it is not in the table.
  CharacterRecord r = newCharacterRecord("Bo", "Sho", t, 0, table, rules);
  EXPECT_EQ(r.skills,
            (std::map<uint32_t, uint8_t>{
                {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {20, 1}, {21, 2}, {22, 2}}));
  EXPECT_EQ(r.classSkills, (std::set<uint32_t>{10, 11, 20, 21, 22}));
}

// The collection holds the starter items, including 99, which is not in the catalogue, plus the
// class weapon 4. Slot 0 gets 4, and slot 2 gets chest item 2, the later of the two chest
// starters.
TEST(NewCharacter, StarterItemsAndClassWeapon) {
  ProgressionRules rules;
  rules.items = {makeItem(1, EquipSlot::Chest), makeItem(2, EquipSlot::Chest), makeItem(3, EquipSlot::Weapon),
                 makeItem(4, EquipSlot::Weapon), makeItem(5, EquipSlot::Weapon)};
  rules.starterItems = {1, 2, 99, 3};
  rules.classWeapons = {{"Wayfarer", 4}, {"Soldier", 77}};
  rules.defaultWeapon = 5;
  const HeritageTemplate wayfarer = makeTemplate({});
  CharacterRecord r = newCharacterRecord("C", "H", wayfarer, 0, {}, rules);
  EXPECT_EQ(r.collection, (std::set<uint32_t>{1, 2, 3, 4, 99}));
  EXPECT_EQ(r.equipped, (std::array<uint32_t, 9>{4, 0, 2, 0, 0, 0, 0, 0, 0}));

  HeritageTemplate other = wayfarer;
  other.name = "Bow Hunter";  // not listed: the default weapon
  // An unlisted class gets the default weapon 5.
  EXPECT_EQ(newCharacterRecord("C", "H", other, 0, {}, rules).equipped[0], 5u);
  other.name = "Soldier";  // listed, but the weapon is not in the catalogue
  // Soldier is listed, but 77 is not in the catalogue, so slot 0 gets starter weapon 3 instead,
  // and 77 is never added to the collection.
  r = newCharacterRecord("C", "H", other, 0, {}, rules);
  EXPECT_EQ(r.equipped[0], 3u);
  EXPECT_FALSE(r.collection.contains(77));
  rules.defaultWeapon = 0;
  rules.starterItems.clear();
  other.name = "Mage";
  // With no default weapon and no starter items, an unlisted class ends up with nothing equipped
  // and an empty collection.
  r = newCharacterRecord("C", "H", other, 0, {}, rules);
  EXPECT_EQ(r.equipped, (std::array<uint32_t, 9>{}));
  EXPECT_TRUE(r.collection.empty());
}

// Equipping 11 replaces 10 in ring slot 8, but 10 stays in the collection. Equipping fails for an
// unowned item (12) and for one missing from the catalogue (99), and a failed equip leaves the
// slots as they were.
TEST(CharacterRecordEquip, OnlyOwnedCatalogueItemsGoIntoTheirSlot) {
  ProgressionRules rules;
  rules.items = {makeItem(10, EquipSlot::Ring), makeItem(11, EquipSlot::Ring), makeItem(12, EquipSlot::Head)};
  CharacterRecord r;
  r.collection = {10, 11, 99};
  EXPECT_TRUE(r.equip(10, rules));
  EXPECT_TRUE(r.equip(11, rules));
  EXPECT_EQ(r.equipped[8], 11u);
  EXPECT_TRUE(r.collection.contains(10));
  EXPECT_FALSE(r.equip(12, rules));  // not owned
  EXPECT_FALSE(r.equip(99, rules));  // not in the catalogue
  EXPECT_EQ(r.equipped, (std::array<uint32_t, 9>{0, 0, 0, 0, 0, 0, 0, 0, 11}));
}

TEST(CharacterRecordAddLoot, AddsTokensAndNewItemsOnly) {
  CharacterRecord r;
  r.collection = {5};
  r.attributeTokens = 1;
  // The loot adds 2 attribute, 3 skill and 4 spec tokens to the existing counts. Only items not
  // yet owned are added, so 5 and the repeated 6 leave the collection as {5, 6}. No levels or
  // slots are touched.
  r.addLoot({2, 3, 4, {5, 6, 6}});
  EXPECT_EQ(r.collection, (std::set<uint32_t>{5, 6}));
  EXPECT_EQ(r.attributeTokens, 3);
  EXPECT_EQ(r.skillTokens, 3);
  EXPECT_EQ(r.specTokens, 4);
  EXPECT_TRUE(r.itemLevels.empty());
  EXPECT_EQ(r.equipped, (std::array<uint32_t, 9>{}));
}

// Puts the item's wcid in the slot whose index is its EquipSlot value and appends the item to the
// catalogue. It records an upgrade level only when levelled is set, so that "no level entry" can
// be tested apart from level 0.
struct BonusFixture {
  ProgressionRules rules;
  CharacterRecord character;
  void wear(ItemDef item, int32_t level = 0, bool levelled = false) {
    character.equipped[static_cast<size_t>(item.slot)] = item.wcid;
    if (levelled) character.itemLevels[item.wcid] = level;
    rules.items.push_back(std::move(item));
  }
};

TEST(EquipmentBonuses, EachKindOfItem) {
  BonusFixture f;
  ItemDef wand = makeItem(1, EquipSlot::Weapon);
  wand.caster = true;
  wand.elementalDamageMod = 0.5f;
  wand.manaConversionMod = 0.25f;
  f.wear(wand);
  ItemDef ring = makeItem(2, EquipSlot::Ring);
  ring.armorLevel = 100;
  f.wear(ring);
  ItemDef amulet = makeItem(3, EquipSlot::Neck);
  f.wear(amulet);
  ItemDef bracelet = makeItem(4, EquipSlot::Wrist);
  f.wear(bracelet);
  EquipmentBonuses b = equipmentBonuses(f.character, f.rules);
  // The wand's elementalDamageMod of 0.5 adds 0.5 × 8 to the base 6, and manaConversionMod 0.25
  // gives 10 × 0.25 mana regen. Ring armorLevel 100 becomes 100 × 0.0005 armor.
  EXPECT_FLOAT_EQ(b.damagePct, 0.5f * 8.0f + 6.0f);
  EXPECT_FLOAT_EQ(b.manaRegen, 10.0f * 0.25f);
  EXPECT_FLOAT_EQ(b.armor, 100 * 0.0005f);
  EXPECT_FLOAT_EQ(b.maxMana, 15.0f);
  EXPECT_FLOAT_EQ(b.maxHealth, 20.0f);
  EXPECT_FLOAT_EQ(b.healthRegen, 0.6f);
  EXPECT_EQ(b.meleeDamage, 0.0f);
  EXPECT_EQ(b.missileDamage, 0.0f);

  BonusFixture melee;
  ItemDef sword = makeItem(5, EquipSlot::Weapon);
  sword.melee = true;
  sword.damage = 10;
  melee.wear(sword);
  b = equipmentBonuses(melee.character, melee.rules);
  // A melee weapon adds its damage of 10 to meleeDamage and leaves damagePct at the base 6.
  EXPECT_FLOAT_EQ(b.damagePct, 6.0f);
  EXPECT_FLOAT_EQ(b.meleeDamage, 10.0f);
}

TEST(EquipmentBonuses, WeakBowAddsOnlyItsDamage) {
  BonusFixture f;
  ItemDef bow = makeItem(6, EquipSlot::Weapon);
  bow.missile = true;
  bow.damageMod = 0.8f;
  bow.damage = 7;
  f.wear(bow);
  // With damageMod 0.8, below 1, the bow adds only its damage of 7, and damagePct stays 0.
  EquipmentBonuses b = equipmentBonuses(f.character, f.rules);
  EXPECT_EQ(b.damagePct, 0.0f);
  EXPECT_EQ(b.missileDamage, 7.0f);
  f.rules.items[0].damageMod = 1.5f;
  // At damageMod 1.5, the excess of 0.5 gives 0.5 × 40 = 20 damagePct and 0.5 × 12 + 7 = 13
  // missileDamage.
  b = equipmentBonuses(f.character, f.rules);
  EXPECT_FLOAT_EQ(b.damagePct, 0.5f * 40.0f);
  EXPECT_FLOAT_EQ(b.missileDamage, 0.5f * 12.0f + 7.0f);
}

TEST(EquipmentBonuses, UpgradeLevelScalesAndIsClampedBothWays) {
  struct Case {
    bool levelled;
    int32_t level;
    float scale;
  };
  // The cases fit a scale of 1 + level × 0.1 with the level clamped to 0..10. Level 12 clamps to
  // 10 and gives 2.0, level 5 gives 1.5, level -20 clamps to 0 and gives 1.0, and no level entry
  // also gives 1.0.
  const Case cases[] = {{false, 0, 1.0f}, {true, 12, 2.0f}, {true, 5, 1.5f}, {true, -20, 1.0f}};
  for (const Case& c : cases) {
    BonusFixture f;
    f.rules.shop.upgradeMaxLevel = 10;
    f.rules.shop.upgradePerLevel = 0.1f;
    f.wear(makeItem(7, EquipSlot::Ring), c.level, c.levelled);
    EXPECT_FLOAT_EQ(equipmentBonuses(f.character, f.rules).maxMana, 15.0f * c.scale) << c.level;
  }
}

TEST(EquipmentBonuses, ArmorIsCappedAndUnknownItemsCountNothing) {
  BonusFixture f;
  ItemDef helm = makeItem(8, EquipSlot::Head);
  helm.armorLevel = 800;
  ItemDef boots = makeItem(9, EquipSlot::Feet);
  boots.armorLevel = 600;
  f.wear(helm);
  f.wear(boots);
  f.character.equipped[2] = 12345;  // not in the catalogue
  // 800 × 0.0005 + 600 × 0.0005 = 0.7 is capped to exactly 0.6. The unknown wcid in slot 2 adds
  // nothing.
  EXPECT_EQ(equipmentBonuses(f.character, f.rules).armor, 0.6f);
}

TEST(DerivedStatsAndLoadout, MagicFlagsAndLockedAttributes) {
  ProgressionRules rules;
  rules.lockedAttributeBase = 10.0f;
  CharacterRecord r;
  r.attributes = {50, 60, 70, 80, 90, 100};
  r.attributeUnlocked = {1, 0, 1, 0, 0, 3};
  r.skills = {{rules.magicSkills.war, 2}, {rules.magicSkills.life, 0}};
  DerivedStats d = deriveStats(r, rules);
  // Attributes whose unlocked flag is 0 are replaced by lockedAttributeBase, and any nonzero flag,
  // even 3, counts as unlocked. War state 2 sets both specialized and trained, while life state 0
  // sets neither.
  EXPECT_EQ(d.attributes, (std::array<float, 6>{50, 10, 70, 10, 10, 100}));
  EXPECT_TRUE(d.warSpecialized && d.warTrained);
  EXPECT_FALSE(d.lifeSpecialized || d.lifeTrained);
  EXPECT_TRUE(d.skillRanks.empty());
  EXPECT_EQ(d.warRanks + d.lifeRanks, 0.0f);

  Loadout l = buildLoadout(r, rules);
  // The seven flags are true followed by the six unlocked flags: 1,0,1,0,0,3 gives
  // true,false,true,false,false,true.
  EXPECT_EQ(l.attributeFlags, (std::array<bool, 7>{true, true, false, true, false, false, true}));
  EXPECT_TRUE(l.warSpecialized && l.warTrained);
  EXPECT_FALSE(l.lifeSpecialized || l.lifeTrained);
}

TEST(DerivedStatsAndLoadout, MeleeAndMissileUse) {
  ProgressionRules rules;
  ItemDef bow = makeItem(40, EquipSlot::Weapon);
  bow.missile = true;
  rules.items = {bow, makeItem(41, EquipSlot::Weapon)};
  struct Case {
    uint8_t war;
    uint32_t weapon;
    bool melee;
    bool missile;
  };
  // A known missile weapon (40) makes only missile usable, whatever the war state. Any other
  // weapon (41), no weapon, or an unknown wcid (999) makes melee usable only when war state is 0.
  // So war 1 with 41 allows neither.
  const Case cases[] = {{1, 40, false, true},  {0, 0, true, false},  {0, 40, false, true},
                        {1, 41, false, false}, {0, 41, true, false}, {0, 999, true, false}};
  for (const Case& c : cases) {
    CharacterRecord r;
    r.skills[rules.magicSkills.war] = c.war;
    r.equipped[0] = c.weapon;
    Loadout l = buildLoadout(r, rules);
    EXPECT_EQ(l.meleeUsable, c.melee) << int(c.war) << " " << c.weapon;
    EXPECT_EQ(l.missileUsable, c.missile) << int(c.war) << " " << c.weapon;
  }
}

TEST(DerivedStatsAndLoadout, RunSkillsAndRuleCopies) {
  ProgressionRules rules;
  rules.runSkills = {{7, "speed", 0.1f}, {8, "melee", 0.2f}, {9, "x", 0.0f}, {7, "again", 0.0f}};
  rules.spellLevelSkill = {0, 20, 40};
  rules.specializedOnlyFromLevel = 5;
  rules.specializedRankBonus = 2.5f;
  CharacterRecord r;
  r.skills = {{7, 2}, {8, 0}, {9, 1}};
  Loadout l = buildLoadout(r, rules);
  // Rows whose skill has state 0 (8) are dropped. Repeated rows stay, so 7 appears twice.
  // runSkillSpecialized maps each kept skill to whether its state is 2.
  EXPECT_EQ(l.runSkills, (std::vector<uint32_t>{7, 9, 7}));
  EXPECT_EQ(l.runSkillSpecialized, (std::map<uint32_t, bool>{{7, true}, {9, false}}));
  EXPECT_EQ(l.spellLevelSkill, rules.spellLevelSkill);
  EXPECT_EQ(l.specializedOnlyFromLevel, 5);
  EXPECT_EQ(l.specializedRankBonus, 2.5f);
}

}  // namespace
}  // namespace ve

/*
 * Checks the text builders behind the run's choice cards. describeEffect words a blessing's
 * effect, choiceOptionsText gives the price and remaining count of skips or rerolls, and
 * attributeName, equipSlotWord and rarityLook map small indexes to words. CardFixture wires a
 * spell table, a skill table, abilities, run skills and an item into AbilityIconSources.
 * levelUpCard and blessingCard can then be checked for the name, tag, line and icon each choice
 * gets.
 */
#include "ui/run/choice_text.hpp"

#include <gtest/gtest.h>

#include "run/run.hpp"
#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

// The key is the effect word plus "Key", so a card without a name of its own can be told apart by
// its key.
PowerupDef blessing(const char* effect, float amount, float duration) {
  PowerupDef b;
  b.key = std::string(effect) + "Key";
  b.effect = effect;
  b.amount = amount;
  b.duration = duration;
  return b;
}

TEST(ChoiceText, DescribeEffectForEveryForm) {
  GameConfig::Lifestone timed;
  timed.wholeRun = false;
  GameConfig::Lifestone whole;
  whole.wholeRun = true;
  // Nova words its radius rather than a duration: 6.4 shows as "6 m".
  PowerupDef nova = blessing("nova", 150.0f, 0.0f);
  nova.radius = 6.4f;
  // The air-jump text reads amountMin and amountMax as a range, giving "+0.5-1.5".
  PowerupDef air = blessing("airJump", 0.0f, 0.0f);
  air.amountMin = 0.5f;
  air.amountMax = 1.5f;
  struct Case {
    const GameConfig::Lifestone* lifestone;
    PowerupDef b;
    const char* text;
  };
  // Percentages round to whole numbers and durations to whole seconds: 0.155 gives "16%" and 20.4
  // s gives "20 s". Under a whole-run lifestone, "for N s" becomes "for the rest of the run".
  // Instant effects keep their text, and an effect word the builder does not know is shown as the
  // word itself.
  const Case cases[] = {
      {&timed, blessing("speed", 0.25f, 30.0f), "+25% run speed for 30 s"},
      {&timed, blessing("damage", 0.155f, 20.4f), "+16% damage for 20 s"},
      {&timed, blessing("defense", 0.3f, 15.0f), "30% less damage taken for 15 s"},
      {&timed, blessing("cooldown", 0.2f, 10.0f), "20% faster casting for 10 s"},
      {&timed, blessing("freeCasts", 0.0f, 12.0f), "Spells cost no mana for 12 s"},
      {&timed, blessing("heal", 0.0f, 0.0f), "Restore all health and mana"},
      {&timed, blessing("magnet", 0.0f, 0.0f), "Pull every pickup to you"},
      {&timed, nova, "150 damage within 6 m"},
      {&timed, blessing("jumpHeight", 0.4f, 0.0f), "+40% jump height"},
      {&timed, air, "+0.5-1.5 air jumps"},
      {&timed, blessing("glow", 1.0f, 5.0f), "glow"},
      {&whole, blessing("speed", 0.25f, 30.0f), "+25% run speed for the rest of the run"},
      {&whole, blessing("damage", 0.1f, 30.0f), "+10% damage for the rest of the run"},
      {&whole, blessing("defense", 0.1f, 30.0f), "10% less damage taken for the rest of the run"},
      {&whole, blessing("cooldown", 0.1f, 30.0f), "10% faster casting for the rest of the run"},
      {&whole, blessing("freeCasts", 0.0f, 30.0f), "Spells cost no mana for the rest of the run"},
      {&whole, blessing("glow", 0.0f, 30.0f), "glow for the rest of the run"},
      {&whole, blessing("heal", 0.0f, 0.0f), "Restore all health and mana"},  // instant stays instant
  };
  for (const Case& c : cases) EXPECT_EQ(describeEffect(*c.lifestone, c.b), c.text) << c.b.effect;

  // A long effect word is cut to the 96-character buffer.
  const std::string longWord(200, 'w');
  // A 200-character word comes back as 95 characters: the buffer's 96, less one for the string
  // terminator.
  EXPECT_EQ(describeEffect(timed, blessing(longWord.c_str(), 0.0f, 0.0f)).size(), 95u);
}

TEST(ChoiceText, OptionsPanelTexts) {
  // free 2, costs [10, 25], five per run: the run's own cost rule feeds the text.
  GameConfig rules = test::quietRules();
  // Two free uses come first, then 10, then 25 for each later use, so the last listed cost
  // repeats.
  rules.choiceOptions = {.maxPerRun = 5, .free = 2, .costs = {10, 25}};
  test::RunWorld w(rules, RunSetup{});
  const char* expected[] = {"Free  (5 of 5 left this run)", "Free  (4 of 5 left this run)",
                            "10 pyreals  (3 of 5 left this run)", "25 pyreals  (2 of 5 left this run)",
                            "25 pyreals  (1 of 5 left this run)", "No skips or rerolls left this run"};
  for (int32_t used = 0; used <= 5; ++used) {
    // choiceCost reads paidChoices from the run, so setting it walks the price through each step.
    // The count left is maxPerRun minus used: 5 - 2 = 3 for the first paid choice.
    w.run->paidChoices = used;
    EXPECT_EQ(choiceOptionsText(w.run->choiceCost(), used, rules.choiceOptions.maxPerRun), expected[used]) << used;
  }
  // A negative cost reads as none left, whatever the counts say.
  EXPECT_EQ(choiceOptionsText(-1, 0, 0), "No skips or rerolls left this run");
}

TEST(ChoiceText, NamesAndWords) {
  // These indexes follow the record's attribute order (0 Strength through 5 Self), unlike the ids
  // in the skill formulas. Index 6 is past the end and gives "?".
  EXPECT_STREQ(attributeName(2), "Coordination");
  EXPECT_STREQ(attributeName(3), "Quickness");
  EXPECT_STREQ(attributeName(6), "?");
  EXPECT_STREQ(equipSlotWord(0), "Weapon");
  EXPECT_STREQ(equipSlotWord(8), "Ring");
  EXPECT_STREQ(equipSlotWord(9), "?");
  // A rank below the range reads as "Regular" and one above it as "Legendary".
  EXPECT_STREQ(rarityLook(-3).word, "Regular");
  EXPECT_EQ(rarityLook(1).colour, 0xFFC86E28u);
  EXPECT_STREQ(rarityLook(7).word, "Legendary");
}

struct CardFixture : ::testing::Test {
  CardFixture() {
    SpellTableEntry bolt;
    bolt.id = 27;
    bolt.name = "Flame Bolt I";
    bolt.iconId = 0x06001234;
    tables.spellTable[27] = bolt;
    SpellTableEntry bolt2 = bolt;
    bolt2.id = 28;
    bolt2.name = "Flame Bolt II";
    bolt2.iconId = 0x06001235;
    tables.spellTable[28] = bolt2;
    SkillTableEntry war;
    war.id = 34;
    war.name = "Battle Magic";
    war.iconId = 0x06002222;
    SkillTableEntry bow;
    bow.id = 47;
    bow.name = "Bowcraft";
    bow.iconId = 0x06003333;
    tables.skillList = {war, bow};
    // skillTable holds pointers into skillList's elements. If skillList is reassigned or grows
    // after this loop, those pointers dangle.
    for (const SkillTableEntry& entry : tables.skillList) tables.skillTable[entry.id] = &entry;

    rules = test::quietRules();
    AbilityDef spell;
    spell.key = "bolt";
    spell.spells = {27, 28};
    spell.schoolWar = true;
    AbilityDef archery;
    archery.key = "bow";
    archery.schoolMissile = true;
    archery.schoolWar = false;
    rules.abilities = {spell, archery};
    // Run skill 999 has no table entry, so the icon lookup passes over it to id 47, Bowcraft.
    progression.runSkills = {{.id = 999, .effect = "missile"}, {.id = 47, .effect = "missile"}};
    ItemDef longbow;
    longbow.wcid = 0x123;
    longbow.icon = 0x06004444;
    progression.items = {longbow};
    // character starts null, so no equipped weapon is consulted until a test sets one.
    sources = {.config = &rules, .rules = &progression, .tables = &tables, .character = nullptr};
  }
  LegacyTables tables;
  GameConfig rules;
  ProgressionRules progression;
  AbilityIconSources sources;
};

TEST_F(CardFixture, LevelUpCards) {
  test::RunWorld w(rules, RunSetup{});
  // Ability 0 is at level 1, so its upgrade is level II. That level takes the second spell of its
  // list, 28, for name and icon.
  w.run->abilityLevels = {1, 0};
  // Points the icon sources at the world's rules object, so the card and the run read the same
  // abilities.
  sources.config = &w.rules;

  LevelUpChoice upgrade;
  upgrade.type = LevelUpChoice::kUpgradeAbility;
  upgrade.ability = 0;
  CardView card = levelUpCard(*w.run, upgrade, sources);
  EXPECT_EQ(card.name, "Flame Bolt II");
  EXPECT_EQ(card.tag, "War Magic");
  EXPECT_EQ(card.line, "Upgrade, level II");
  EXPECT_EQ(card.icon, 0x06001235u);

  LevelUpChoice learnBow;
  learnBow.type = LevelUpChoice::kNewAbility;
  learnBow.ability = 1;
  card = levelUpCard(*w.run, learnBow, sources);
  EXPECT_EQ(card.name, "Learn Archery");
  EXPECT_EQ(card.tag, "Missile");
  EXPECT_EQ(card.line, "New ability, level I");
  EXPECT_EQ(card.icon, 0x06003333u);  // the first run skill of its kind that the table has

  CharacterRecord archer;
  // Slot 0 is the weapon slot. Wcid 0x123 matches the longbow item, whose icon then wins over the
  // run skill's icon.
  archer.equipped[0] = 0x123;
  sources.character = &archer;
  EXPECT_EQ(levelUpCard(*w.run, learnBow, sources).icon, 0x06004444u);  // the equipped weapon

  LevelUpChoice unknownSkill;
  unknownSkill.type = LevelUpChoice::kSkill;
  // Skill 77 is in no table, so the name falls back to "Skill 77" and the icon to 0.
  unknownSkill.skill = 77;
  card = levelUpCard(*w.run, unknownSkill, sources);
  EXPECT_EQ(card.name, "Skill 77");
  EXPECT_EQ(card.tag, "Skill");
  EXPECT_EQ(card.icon, 0u);
  EXPECT_EQ(card.line, "+10 ranks");

  LevelUpChoice war;
  war.type = LevelUpChoice::kWarMagic;
  // The war-magic card takes its name from skill 34 in the table, here "Battle Magic".
  EXPECT_EQ(levelUpCard(*w.run, war, sources).name, "Battle Magic");

  LevelUpChoice attribute;
  attribute.type = LevelUpChoice::kAttribute;
  attribute.attribute = 4;
  card = levelUpCard(*w.run, attribute, sources);
  EXPECT_EQ(card.name, "Focus");
  EXPECT_EQ(card.tag, "Attribute");
  EXPECT_EQ(card.icon, 0u);
  EXPECT_EQ(card.line, "+10 Focus");
}

TEST_F(CardFixture, BlessingCards) {
  PowerupDef nameless = blessing("heal", 0.0f, 0.0f);
  nameless.key = "mendKey";
  PowerupDef fromSpell = blessing("speed", 0.2f, 30.0f);
  fromSpell.spell = 27;
  PowerupDef air = blessing("airJump", 0.0f, 0.0f);
  air.name = "Featherfall";
  rules.lifestone.powerups = {nameless, fromSpell, air};
  rules.lifestone.wholeRun = false;
  test::RunWorld w(rules, RunSetup{});
  w.run->blessingOffers = {0, 1, 2};
  // Amounts line up with offers by position, so offer 2 gets 1.3 and shows "+1.3 air jumps".
  w.run->blessingAmounts = {0.0f, 0.2f, 1.3f};

  // A blessing with no name and no spell shows its key, and the heal effect is tagged "Instant".
  CardView card = blessingCard(*w.run, 0, tables);
  EXPECT_EQ(card.name, "mendKey");
  EXPECT_EQ(card.tag, "Instant");
  EXPECT_EQ(card.line, "Restore all health and mana");
  // With a spell set, the card's name and icon come from that spell, 27.
  card = blessingCard(*w.run, 1, tables);
  EXPECT_EQ(card.name, "Flame Bolt I");
  EXPECT_EQ(card.tag, "Blessing");
  EXPECT_EQ(card.icon, 0x06001234u);
  card = blessingCard(*w.run, 2, tables);
  // Air jump is tagged "Lasts this run" even with wholeRun off.
  EXPECT_EQ(card.name, "Featherfall");
  EXPECT_EQ(card.tag, "Lasts this run");
  EXPECT_EQ(card.line, "+1.3 air jumps");

  // Turning wholeRun on retags the timed blessing, while heal stays instant.
  w.rules.lifestone.wholeRun = true;
  EXPECT_EQ(blessingCard(*w.run, 1, tables).tag, "Lasts this run");
  EXPECT_EQ(blessingCard(*w.run, 0, tables).tag, "Instant");
}

}  // namespace
}  // namespace ve

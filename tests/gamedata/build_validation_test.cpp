/*
 * Tests validateBuild, which checks a CloneSnapshot against the config and progression rules, and
 * against a heritage list when one is passed, returning false and writing the first broken rule's
 * message. Each case starts from baseSnapshot, applies its change and compares the message;
 * validate also asserts that the returned bool agrees with whether a message was written. The
 * cases cover schema, name, level, record, locked attributes, skill states and ranks, magic ranks,
 * abilities and their picks, and items, then template-based attributes, the optional message and
 * the isWholeNumber helper.
 */
#include "gamedata/build_validation.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/gamedata/character_fixtures.hpp"

namespace ve {
namespace {

using test::makeAbility;
using test::makeItem;

constexpr uint32_t kWarSkill = 34;
constexpr uint32_t kLifeSkill = 33;
constexpr uint32_t kRunSkill = 7;

struct Rules {
  GameConfig config;
  ProgressionRules rules;
  Rules() {
    // Abilities built with true count as free at their first level, as the free first levels case
    // shows; ring is the one war ability that costs a pick from level 1.
    config.abilities = {makeAbility("strike", "melee", false, 5), makeAbility("shoot", "missile", false, 5),
                        makeAbility("bolt", "war", true, 10),     makeAbility("heal", "life", true, 10),
                        makeAbility("ring", "war", false, 10),    makeAbility("few", "war", true, 0)};
    // few has cap 0 and two spells, so its levels stop at 2 and level 3 is out of range.
    config.abilities.back().spells = {1, 2};
    rules.runSkills = {{kRunSkill, "speed", 0.1f}};
    rules.spellLevelSkill = {0, 0, 30};  // level 3 needs an effective skill of 30
    // The bow is the only missile weapon, so archery abilities pass only with item 40 in slot 0.
    ItemDef bow = makeItem(40, EquipSlot::Weapon, "Bow");
    bow.missile = true;
    // Slot 8 is the ring slot, so the bracelet fails there while item 42 fits.
    rules.items = {bow, makeItem(41, EquipSlot::Wrist, "Bracelet"), makeItem(42, EquipSlot::Ring, "Ring")};
  }
};

// War and Life Magic trained, every attribute locked at its base, nothing spent: valid.
CloneSnapshot baseSnapshot() {
  CloneSnapshot s;
  s.name = "Val";
  s.heritage = "Aluvian";
  s.className = "Wayfarer";
  s.level = 5;
  // Every attribute sits at 10, the locked base, so all six count as locked and unraised.
  s.attributes = {10, 10, 10, 10, 10, 10};
  s.skills = {{kWarSkill, 1}, {kLifeSkill, 1}, {kRunSkill, 1}};
  return s;
}

std::vector<Heritage> heritages() {
  HeritageTemplate t;
  t.name = "Wayfarer";
  t.strength = 50;
  t.endurance = 50;
  t.coordination = 40;
  t.quickness = 30;
  t.focus = 20;
  t.self = 10;
  Heritage h;
  h.name = "Aluvian";
  HeritageTemplate other = t;
  other.strength = 99;
  // Both templates match Aluvian Wayfarer; strength 99 on the first lets a test prove the later
  // one supplies the bases.
  h.templates = {other, t};  // the last match is the template
  return {h};
}

// Passing must leave the sentinel untouched and failing must overwrite it, so the sentinel tells
// the two apart.
std::string validate(const CloneSnapshot& s, const Rules& r, const std::vector<Heritage>* list = nullptr) {
  std::string message = "<valid>";
  bool ok = validateBuild(s, r.config, r.rules, list, &message);
  EXPECT_EQ(ok, message == "<valid>") << message;
  return message;
}

struct BuildCase {
  const char* why;
  std::function<void(CloneSnapshot&)> change;
  std::string message;
};

TEST(ValidateBuild, EachRuleAndItsMessage) {
  // 32 bytes made of 16 two-byte characters; the limit is met at exactly 32 bytes, while 33
  // one-byte letters fail.
  const std::string name32 =
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  const BuildCase cases[] = {
      {"base", [](CloneSnapshot&) {}, "<valid>"},
      {"schema first",
       [](CloneSnapshot& s) {
         // Schema is checked before name: the empty name would fail too, but the schema message
         // wins.
         s.schemaVersion = 1;
         s.name.clear();
       },
       "unsupported schema version"},
      {"empty name", [](CloneSnapshot& s) { s.name.clear(); }, "name must be 1-32 characters"},
      {"33 bytes", [](CloneSnapshot& s) { s.name = std::string(33, 'a'); }, "name must be 1-32 characters"},
      {"32 bytes of 16 letters", [&](CloneSnapshot& s) { s.name = name32; }, "<valid>"},
      {"level 0", [](CloneSnapshot& s) { s.level = 0; }, "level out of range"},
      {"level 301", [](CloneSnapshot& s) { s.level = 301; }, "level out of range"},
      {"level 300", [](CloneSnapshot& s) { s.level = 300; }, "<valid>"},
      {"negative wins", [](CloneSnapshot& s) { s.wins = -1; }, "bad record"},
      {"negative losses", [](CloneSnapshot& s) { s.losses = -1; }, "bad record"},
      {"locked raised", [](CloneSnapshot& s) { s.attributes[0] = 10.02f; },
       "locked attribute raised: Strength"},
      {"locked within", [](CloneSnapshot& s) { s.attributes[5] = 10.005f; }, "<valid>"},
      {"unlocked anything",
       [](CloneSnapshot& s) {
         // Without a heritage list an unlocked attribute is not compared to any template, so any
         // value passes.
         s.attributeUnlocked[3] = 1;
         s.attributes[3] = 77.7f;
       },
       "<valid>"},
      {"skill state 3", [](CloneSnapshot& s) { s.skills[99] = 3; }, "bad skill state"},
      {"tiny ranks untrained",
       [](CloneSnapshot& s) {
         s.skills[kRunSkill] = 0;
         // Ranks on an untrained skill fail at 0.02 but pass at 0.005, so only float noise is
         // tolerated.
         s.skillRanks[kRunSkill] = 0.005f;
       },
       "<valid>"},
      {"ranks untrained",
       [](CloneSnapshot& s) {
         s.skills[kRunSkill] = 0;
         s.skillRanks[kRunSkill] = 0.02f;
       },
       "skill ranks not reachable for skill 7"},
      {"negative ranks", [](CloneSnapshot& s) { s.skillRanks[kRunSkill] = -0.5f; },
       "skill ranks not reachable for skill 7"},
      {"specialized 15",
       [](CloneSnapshot& s) {
         s.skills[kRunSkill] = 2;
         // 15 ranks on run skill 7 are reachable when specialized but not when only trained.
         s.skillRanks[kRunSkill] = 15.0f;
       },
       "<valid>"},
      {"trained 15", [](CloneSnapshot& s) { s.skillRanks[kRunSkill] = 15.0f; },
       "skill ranks not reachable for skill 7"},
      {"war specialist 15",
       [](CloneSnapshot& s) {
         s.skills[kWarSkill] = 2;
         s.warRanks = 15.0f;
       },
       "<valid>"},
      {"war trained 15", [](CloneSnapshot& s) { s.warRanks = 15.0f; },
       "magic ranks not reachable for skill 34"},
      {"life untrained",
       [](CloneSnapshot& s) {
         s.skills[kLifeSkill] = 0;
         s.lifeRanks = 10.0f;
       },
       "magic ranks not reachable for skill 33"},
      {"unknown ability",
       [](CloneSnapshot& s) {
         s.abilities = {{"nova", 1}};
       },
       "unknown ability nova"},
      {"duplicate",
       [](CloneSnapshot& s) {
         s.abilities = {{"bolt", 1}, {"bolt", 1}};
       },
       "duplicate ability bolt"},
      {"level 0 ability",
       [](CloneSnapshot& s) {
         s.abilities = {{"bolt", 0}};
       },
       "ability level out of range: bolt"},
      {"above maxLevel",
       [](CloneSnapshot& s) {
         s.abilities = {{"strike", 6}};
       },
       "ability level out of range: strike"},
      {"above spell count",
       [](CloneSnapshot& s) {
         s.abilities = {{"few", 3}};
       },
       "ability level out of range: few"},
      {"melee with war",
       [](CloneSnapshot& s) {
         s.abilities = {{"strike", 1}};
       },
       "melee fallback only without War Magic"},
      {"melee without war",
       [](CloneSnapshot& s) {
         // Melee is allowed only when War Magic state is 0.
         s.skills[kWarSkill] = 0;
         s.abilities = {{"strike", 1}};
       },
       "<valid>"},
      {"missile without bow",
       [](CloneSnapshot& s) {
         s.abilities = {{"shoot", 1}};
       },
       "archery needs a bow"},
      {"missile with bow",
       [](CloneSnapshot& s) {
         s.equipped[0] = 40;
         s.abilities = {{"shoot", 2}};
       },
       "<valid>"},
      {"life locked",
       [](CloneSnapshot& s) {
         s.skills[kLifeSkill] = 0;
         s.abilities = {{"heal", 1}};
       },
       "ability school is locked: heal"},
      {"skill short of level 3",
       [](CloneSnapshot& s) {
         s.abilities = {{"bolt", 3}};
       },
       "spell level not allowed by skill: bolt"},
      {"skill enough for level 3",
       [](CloneSnapshot& s) {
         s.warRanks = 20.0f;
         s.level = 6;
         s.abilities = {{"bolt", 3}};
       },
       "<valid>"},
      {"level 7 unspecialized",
       [](CloneSnapshot& s) {
         s.level = 12;
         s.warRanks = 50.0f;
         s.abilities = {{"bolt", 7}};
       },
       "spell level not allowed by skill: bolt"},
      {"level 7 specialized",
       [](CloneSnapshot& s) {
         s.level = 11;
         s.skills[kWarSkill] = 2;
         // Level 11 gives 10 picks: bolt 7 costs 6 beyond its free first level, and 45 ranks at 15
         // per specialized pick cost 3.
         s.warRanks = 45.0f;  // 3 picks of 15 ranks
         s.abilities = {{"bolt", 7}};
       },
       "<valid>"},
      {"free first levels",
       [](CloneSnapshot& s) {
         s.abilities = {{"bolt", 1}, {"heal", 1}, {"few", 1}};
       },
       "<valid>"},
      {"one non-free at level 1",
       [](CloneSnapshot& s) {
         s.level = 1;
         s.abilities = {{"ring", 1}};
       },
       "more level-up picks than levels"},
      {"picks equal levels",
       [](CloneSnapshot& s) {
         // Level 5 gives 4 picks and ring costs one per level, so 4 passes and 5 fails.
         s.abilities = {{"ring", 4}};
       },
       "<valid>"},
      {"picks above levels",
       [](CloneSnapshot& s) {
         s.abilities = {{"ring", 5}};
       },
       "more level-up picks than levels"},
      {"level on empty slot", [](CloneSnapshot& s) { s.itemLevels[3] = 1; },
       "upgrade level on an empty slot"},
      {"unknown item", [](CloneSnapshot& s) { s.equipped[2] = 999; }, "unknown item 999"},
      {"wrong slot", [](CloneSnapshot& s) { s.equipped[8] = 41; }, "item in wrong slot: Bracelet"},
      {"item level 11",
       [](CloneSnapshot& s) {
         s.equipped[8] = 42;
         // Item upgrade levels run from 0 to 10 inclusive.
         s.itemLevels[8] = 11;
       },
       "item upgrade level out of range"},
      {"item level -1",
       [](CloneSnapshot& s) {
         s.equipped[8] = 42;
         s.itemLevels[8] = -1;
       },
       "item upgrade level out of range"},
      {"item level 10",
       [](CloneSnapshot& s) {
         s.equipped[8] = 42;
         s.itemLevels[8] = 10;
       },
       "<valid>"},
  };
  const Rules rules;
  for (const BuildCase& c : cases) {
    CloneSnapshot s = baseSnapshot();
    c.change(s);
    EXPECT_EQ(validate(s, rules), c.message) << c.why;
  }
}

TEST(ValidateBuild, AttributesAgainstTheClassTemplate) {
  const Rules rules;
  const std::vector<Heritage> list = heritages();
  const std::vector<Heritage> empty;
  const BuildCase cases[] = {
      {"template matched", [](CloneSnapshot&) {}, "<valid>"},
      {"unknown class", [](CloneSnapshot& s) { s.className = "Bow Hunter"; }, "unknown heritage or class"},
      {"unknown heritage", [](CloneSnapshot& s) { s.heritage = "Sho"; }, "unknown heritage or class"},
      {"5 above",
       [](CloneSnapshot& s) {
         s.attributeUnlocked[1] = 1;
         // Raises come in steps of 10 above the template base: 55 is half a step above 50, while
         // 70 is two whole steps.
         s.attributes[1] = 55.0f;
       },
       "attribute not reachable: Endurance"},
      {"20 above: 2 picks",
       [](CloneSnapshot& s) {
         s.attributeUnlocked[1] = 1;
         s.attributes[1] = 70.0f;
       },
       "<valid>"},
      {"9.9 below",
       [](CloneSnapshot& s) {
         s.attributeUnlocked[2] = 1;
         s.attributes[2] = 30.1f;
       },
       "attribute not reachable: Coordination"},
      {"later template base",
       [](CloneSnapshot& s) {
         s.attributeUnlocked[0] = 1;
         s.attributes[0] = 50.0f;
       },  // the first one says 99
       "<valid>"},
      {"too many boosts",
       [](CloneSnapshot& s) {
         s.attributeUnlocked = {1, 1, 0, 0, 0, 0};
         // 80 and 70 over bases 50 and 50 cost 3 + 2 = 5 picks, one more than level 5's 4.
         s.attributes[0] = 80.0f;
         s.attributes[1] = 70.0f;
       },
       "more level-up picks than levels"},
  };
  for (const BuildCase& c : cases) {
    CloneSnapshot s = baseSnapshot();
    c.change(s);
    EXPECT_EQ(validate(s, rules, &list), c.message) << c.why;
  }
  // A passed but empty list matches no heritage, unlike a null list, which skips the template
  // check.
  EXPECT_EQ(validate(baseSnapshot(), rules, &empty), "unknown heritage or class");
}

TEST(ValidateBuild, MagicRanksMessageNamesTheSkillAsTheRulesHoldIt) {
  Rules rules;
  // The message prints the Life Magic id as the config holds it, even a negative one.
  rules.config.skills.life.id = -2;
  CloneSnapshot s = baseSnapshot();
  s.lifeRanks = 10.0f;
  EXPECT_EQ(validate(s, rules), "magic ranks not reachable for skill -2");
}

TEST(ValidateBuild, MessageIsOptionalAndNothingElseChanges) {
  const Rules rules;
  CloneSnapshot s = baseSnapshot();
  s.level = 0;
  const CloneSnapshot before = s;
  // A null message pointer is allowed for both results, and the snapshot is left as it was.
  EXPECT_FALSE(validateBuild(s, rules.config, rules.rules, nullptr, nullptr));
  EXPECT_EQ(s, before);
  EXPECT_TRUE(validateBuild(baseSnapshot(), rules.config, rules.rules, nullptr, nullptr));
}

TEST(ValidateBuild, WholeNumbers) {
  EXPECT_TRUE(isWholeNumber(2.0f));
  // Values 0.02 off a whole number count as whole; 0.97, 0.03 off, does not.
  EXPECT_TRUE(isWholeNumber(1.98f));
  EXPECT_TRUE(isWholeNumber(-3.015f));
  EXPECT_FALSE(isWholeNumber(1.5f));
  EXPECT_FALSE(isWholeNumber(0.97f));
  std::string message = "kept";
  // failValidation returns false; given the same string as text and destination it leaves it
  // unchanged.
  EXPECT_FALSE(failValidation(message, &message));
  EXPECT_EQ(message, "kept");
}

}  // namespace
}  // namespace ve

/*
 * Tests the level-up rules: the experience curve and how one gain turns into levels, attribute
 * names, magic levels, which level-up choices a loadout and ability levels allow, how picks are
 * drawn from a random stream, and how a chosen option changes ability levels and stats. A
 * LevelUpChoice compares as {type, ability, attribute, skill}. The tests use type 0 for a new
 * ability, 1 for an upgrade, 2 War Magic, 3 Life Magic, 4 an attribute and 5 a skill, with -1 or 0
 * in unused fields. Offers are sorted before comparison wherever only the set of candidates
 * matters.
 */
#include "gamedata/level_up.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "gamedata/random.hpp"
#include "tests/gamedata/character_fixtures.hpp"

namespace ve {
namespace {

using test::makeAbility;

// Under the default Xp rules the needs for levels 1 to 3 are 10, 15.6 and 21.456; negative levels
// such as -4 also fall back to level 1's need.
TEST(LevelUp, ExperienceNeedsFollowTheDefaultCurve) {
  const GameConfig::Xp xp;
  EXPECT_FLOAT_EQ(xpToNextLevel(xp, 1), 10.0f);
  EXPECT_FLOAT_EQ(xpToNextLevel(xp, 2), 15.6f);
  EXPECT_NEAR(xpToNextLevel(xp, 3), 21.456f, 1e-4f);
  EXPECT_FLOAT_EQ(xpToNextLevel(xp, 0), 10.0f);  // below level 1 counts as level 1
  EXPECT_FLOAT_EQ(xpToNextLevel(xp, -4), 10.0f);
}

// A gain is spent across as many levels as it covers, and the rest stays in xp. The 9.99 is short
// of 10 and stays banked. Adding 40.01 brings xp to 50, which pays 10 + 15.6 + 21.456 = 47.056 for
// levels 1 to 3 and leaves 2.944, less than level 4's need.
TEST(LevelUp, OneLargeAmountGivesSeveralLevels) {
  const GameConfig::Xp rules;
  int32_t level = 1;
  float xp = 0.0f;
  EXPECT_EQ(addExperience(rules, 9.99f, level, xp), 0);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(addExperience(rules, 50.0f - 9.99f, level, xp), 3);  // needs 10 + 15.6 + 21.456
  EXPECT_EQ(level, 4);
  EXPECT_NEAR(xp, 50.0f - 47.056f, 1e-4f);
  // A zero gain grants nothing when the banked 2.944 cannot pay the next need.
  EXPECT_EQ(addExperience(rules, 0.0f, level, xp), 0);
}

// Needs a gain no longer changes in f32, or an endless gain, must not spin: levels come at most
// kMaxLevelsPerGain at a time and the rest waits for the next gain.
TEST(LevelUp, LevelsPerGainAreBounded) {
  // A first need of 0.01 with growth 1 and flat 0 keeps each need tiny next to a gain of 1e6 or
  // infinity.
  GameConfig::Xp rules;
  rules.first = 0.01f;
  rules.growth = 1.0f;
  rules.flat = 0.0f;
  for (const float amount : {1e6f, INFINITY}) {
    int32_t level = 1;
    float xp = 0.0f;
    EXPECT_EQ(addExperience(rules, amount, level, xp), kMaxLevelsPerGain) << amount;
    EXPECT_EQ(level, 1 + kMaxLevelsPerGain) << amount;
    // The leftover is still far above the next need, so even a zero gain pays out another full
    // batch of kMaxLevelsPerGain levels.
    EXPECT_EQ(addExperience(rules, 0.0f, level, xp), kMaxLevelsPerGain) << amount;
  }
}

// Indices 0 to 5 name the six attributes; anything outside that range, above or below, gives "?".
TEST(LevelUp, AttributeNames) {
  const std::pair<int32_t, const char*> cases[] = {{0, "Strength"},  {1, "Endurance"}, {2, "Coordination"},
                                                   {3, "Quickness"}, {4, "Focus"},     {5, "Self"},
                                                   {6, "?"},         {-1, "?"}};
  for (const auto& [index, name] : cases) EXPECT_STREQ(attributeName(index), name) << index;
}

// War is specialised and gets the specialised bonus of 10, while Life is only trained and gets 5,
// which it loses once untrained. Focus 40 with Self 20 adds 15 to both schools on top of the
// ranks.
TEST(LevelUp, MagicLevelsAddRanksFocusSelfAndTheSchoolBonus) {
  GameConfig config;  // specialised 10, trained 5
  DerivedStats stats;
  stats.attributes = {0, 0, 0, 0, 40, 20};
  stats.warRanks = 7;
  stats.lifeRanks = 3;
  stats.warSpecialized = true;
  stats.lifeSpecialized = false;
  stats.lifeTrained = true;
  EXPECT_FLOAT_EQ(warMagicLevel(config, stats), 7 + 15 + 10);
  EXPECT_FLOAT_EQ(lifeMagicLevel(config, stats), 3 + 15 + 5);
  stats.lifeTrained = false;
  EXPECT_FLOAT_EQ(lifeMagicLevel(config, stats), 3 + 15);
}

// A character's loadout with every school usable and no run skills.
Loadout openLoadout() {
  Loadout loadout;
  loadout.attributeFlags.fill(true);
  loadout.meleeUsable = true;
  loadout.missileUsable = true;
  return loadout;
}

// Lists every candidate whatever its weight. choices is raised to 100 so the offer holds all of
// them, as long as there are fewer than 100. The stream is a fixed local value, and sorting on
// (type, ability, attribute, skill) takes the draw order out of the comparison.
std::vector<LevelUpChoice> everyCandidate(const GameConfig& config, const std::vector<int32_t>& levels,
                                          const DerivedStats& stats, const Loadout& loadout) {
  GameConfig all = config;
  all.levelUp.choices = 100;
  uint64_t stream = 1;
  std::vector<LevelUpChoice> offer = rollLevelUpChoices(all, levels, stats, stream, loadout);
  std::sort(offer.begin(), offer.end(), [](const LevelUpChoice& a, const LevelUpChoice& b) {
    return std::tie(a.type, a.ability, a.attribute, a.skill) <
           std::tie(b.type, b.ability, b.attribute, b.skill);
  });
  return offer;
}

TEST(LevelUp, CandidatesFollowUsabilityCapsAndMagic) {
  GameConfig config;
  config.abilities = {makeAbility("bolt", "war", true, 8), makeAbility("mend", "life", false, 0, {1, 2}),
                      makeAbility("strike", "melee", true, 6), makeAbility("volley", "missile", true, 7)};
  DerivedStats stats;  // magic levels: war 10, life 5
  Loadout loadout = openLoadout();
  loadout.attributeFlags[0] = false;  // not from a character: the two magic schools are offered
  // Indexed by current ability level: levels 0 and 1 need no magic to advance, and levels 2 and 3
  // need magic 100, which neither school reaches here.
  loadout.spellLevelSkill = {0, 0, 100, 100};

  struct Case {
    const char* what;
    std::vector<int32_t> levels;
    std::vector<LevelUpChoice> extra;  // ability candidates besides the two magic ones
  };
  // With levels {3, 2, 6, 7}, bolt is held back by magic, mend sits at its two-spell cap, and
  // strike and volley stand at their caps of 6 and 7. A level of -1 yields neither a new-ability
  // nor an upgrade candidate.
  const Case cases[] = {
      {"new abilities", {0, 0, 0, 0}, {{0, 0, -1, 0}, {0, 1, -1, 0}, {0, 2, -1, 0}, {0, 3, -1, 0}}},
      {"upgrades", {1, 1, 1, 1}, {{1, 0, -1, 0}, {1, 1, -1, 0}, {1, 2, -1, 0}, {1, 3, -1, 0}}},
      // Level 2 needs 100 magic for level 3: spells are held back, melee and missile are not;
      // the life ability's cap is its two spells.
      {"magic and caps", {2, 2, 2, 2}, {{1, 2, -1, 0}, {1, 3, -1, 0}}},
      {"at the cap", {3, 2, 6, 7}, {}},
      {"negative levels", {-1, -1, -1, -1}, {}},
  };
  for (const Case& c : cases) {
    std::vector<LevelUpChoice> expected = c.extra;
    // The non-character loadout always adds War Magic and Life Magic, which sort after every
    // ability candidate because their types are higher.
    expected.push_back({2, -1, -1, 0});
    expected.push_back({3, -1, -1, 0});
    EXPECT_EQ(everyCandidate(config, c.levels, stats, loadout), expected) << c.what;
  }

  // Unusable schools give nothing; an unspecialised school stops below the specialised-only level.
  loadout.meleeUsable = false;
  loadout.missileUsable = false;
  loadout.lifeTrained = false;
  loadout.warSpecialized = false;
  // Clearing spellLevelSkill lifts the magic gate, so bolt at level 2 can rise to 3.
  loadout.spellLevelSkill.clear();
  // Level 4 now needs War specialisation, which was just removed.
  loadout.specializedOnlyFromLevel = 4;
  const std::vector<LevelUpChoice> magicOnly = {{2, -1, -1, 0}, {3, -1, -1, 0}};
  std::vector<LevelUpChoice> withUpgrade = {{1, 0, -1, 0}};
  withUpgrade.insert(withUpgrade.end(), magicOnly.begin(), magicOnly.end());
  // Bolt at 2 may still go to 3. Mend, strike and volley stay unlearned because life is untrained
  // and melee and missile are unusable.
  EXPECT_EQ(everyCandidate(config, {2, 0, 0, 0}, stats, loadout), withUpgrade);
  // Bolt at 3 would reach the specialised-only level 4, so its upgrade disappears.
  EXPECT_EQ(everyCandidate(config, {3, 0, 0, 0}, stats, loadout), magicOnly);
}

// A character's loadout offers attributes from the configured name list and skills from its run
// skills; magic skills become the War and Life Magic types and carry the skill id.
TEST(LevelUp, SkillAndAttributeCandidates) {
  GameConfig config;
  // Names match exactly, so the lowercase "strength" and "Luck" find no attribute.
  config.levelUp.attributes = {"Self", "Strength", "strength", "Luck", "Focus", "Quickness"};
  DerivedStats stats;
  // By index this is Strength 100, Quickness 300, Focus 299.5 and Self 50; 300 is excluded while
  // 299.5 is still offered.
  stats.attributes = {100, 0, 0, 300, 299.5f, 50};
  Loadout loadout = openLoadout();
  // Flags sit one above attribute indices: flag 6 is Self (index 5), flag 5 is Focus (index 4) and
  // flag 1 is Strength (index 0), while flag 0 marks a character's loadout.
  loadout.attributeFlags[6] = true;   // Self
  loadout.attributeFlags[5] = true;   // Focus
  loadout.attributeFlags[1] = false;  // Strength locked
  loadout.runSkills = {33, 6, 34};
  // Skill 34 is War Magic, 33 Life Magic; Quickness is at 300, "strength" and "Luck" match nothing.
  const std::vector<LevelUpChoice> expected = {
      {2, -1, -1, 34}, {3, -1, -1, 33}, {4, -1, 4, 0}, {4, -1, 5, 0}, {5, -1, -1, 6}};
  // Skill 6 is an ordinary skill and comes last as type 5.
  EXPECT_EQ(everyCandidate(config, {}, stats, loadout), expected);
}

// With three candidates and three choices all of them are offered, but the first draw alone fixes
// which one comes first.
TEST(LevelUp, PicksAreWeightedWithOneDrawEach) {
  GameConfig config;
  config.abilities = {makeAbility("bolt", "war", true, 8)};
  config.levelUp.choices = 3;
  Loadout loadout = openLoadout();
  loadout.attributeFlags[0] = false;
  // Candidates in order: upgrade 2.0, War Magic 0.8, Life Magic 0.6 (total 3.4).
  const std::vector<int32_t> levels = {1};
  const LevelUpChoice upgrade{1, 0, -1, 0}, war{2, -1, -1, 0}, life{3, -1, -1, 0};

  for (uint64_t seed = 1; seed <= 40; ++seed) {
    // replay copies the stream so the test can redo the draws by hand.
    uint64_t stream = seedStream(seed, 0);
    uint64_t replay = stream;
    const std::vector<LevelUpChoice> offer =
        rollLevelUpChoices(config, levels, DerivedStats{}, stream, loadout);
    ASSERT_EQ(offer.size(), 3u);

    // The first pick: v = u x 3.4 falls in [0, 2] upgrade, (2, 2.8] War Magic, else Life Magic.
    const float v = nextUnitFloat(replay) * 3.4f;
    // Subtracts weights in candidate order until the remainder is at most zero. For example, v =
    // 2.5 leaves 0.5 after the upgrade and -0.3 after War Magic, so War Magic comes first.
    const LevelUpChoice first = v - 2.0f <= 0.0f ? upgrade : v - 2.0f - 0.8f <= 0.0f ? war : life;
    EXPECT_EQ(offer[0], first) << seed;
    // Picks two and three draw once each, even though the third has only one candidate left.
    nextUnitFloat(replay);
    nextUnitFloat(replay);
    EXPECT_EQ(stream, replay) << "one draw per pick, the last included";
    // Picks are made without replacement, so the three differ.
    EXPECT_NE(offer[0], offer[1]);
    EXPECT_NE(offer[1], offer[2]);
    EXPECT_NE(offer[0], offer[2]);
  }
}

TEST(LevelUp, FewerCandidatesThanChoicesOffersAllAndNoneMakesNoDraw) {
  GameConfig config;
  config.levelUp.choices = 5;
  Loadout loadout = openLoadout();
  loadout.attributeFlags[0] = false;
  // Two candidates, War and Life Magic, face five choices: both are offered, and the stream still
  // advances one splitMix64 step per pick.
  uint64_t stream = 77;
  const std::vector<LevelUpChoice> offer = rollLevelUpChoices(config, {}, DerivedStats{}, stream, loadout);
  EXPECT_EQ(offer.size(), 2u);
  uint64_t replay = 77;
  splitMix64(replay);
  splitMix64(replay);
  EXPECT_EQ(stream, replay);

  loadout.attributeFlags[0] = true;  // a character with no run skills and no attribute list
  uint64_t untouched = 77;
  // With no candidates the stream is not touched at all.
  EXPECT_TRUE(rollLevelUpChoices(config, {}, DerivedStats{}, untouched, loadout).empty());
  EXPECT_EQ(untouched, 77u);
  // Zero choices makes no draw even when candidates exist.
  config.levelUp.choices = 0;
  loadout.attributeFlags[0] = false;
  EXPECT_TRUE(rollLevelUpChoices(config, {}, DerivedStats{}, untouched, loadout).empty());
  EXPECT_EQ(untouched, 77u);
}

// Equal streams give equal offers and advance alike, checked over 20 successive rounds on the same
// pair of streams.
TEST(LevelUp, SameStreamSameOffer) {
  GameConfig config;
  config.abilities = {makeAbility("bolt", "war", true, 8), makeAbility("strike", "melee", true, 6)};
  config.levelUp.attributes = {"Strength", "Endurance", "Self"};
  Loadout loadout = openLoadout();
  loadout.runSkills = {34, 33, 6, 7};
  uint64_t a = seedStream(6060, 0), b = a;
  for (int round = 0; round < 20; ++round) {
    EXPECT_EQ(rollLevelUpChoices(config, {1, 0}, DerivedStats{}, a, loadout),
              rollLevelUpChoices(config, {1, 0}, DerivedStats{}, b, loadout));
  }
}

TEST(LevelUp, ApplyingChoices) {
  GameConfig config;
  // bolt caps at level 2 and mend at its three spells.
  config.abilities = {makeAbility("bolt", "war", true, 2), makeAbility("mend", "life", false, 0, {1, 2, 3})};
  config.levelUp.skillRank = 10;
  config.levelUp.attributeBoost = 5;
  Loadout loadout = openLoadout();
  // A specialised grant is multiplied by 1.5, so a rank grant of 10 becomes 15.
  loadout.specializedRankBonus = 1.5f;
  loadout.runSkillSpecialized = {{34, false}, {6, true}};

  DerivedStats stats;
  stats.warSpecialized = true;   // overridden by the loadout's entry for 34
  stats.lifeSpecialized = true;  // no loadout entry for 33: the stats decide
  std::vector<int32_t> levels = {1, 3};
  const DerivedStats before = stats;

  // Ability choices touch only levels, never stats. Bolt rises from 1 to 2 and the repeat is
  // refused at the cap, and ability indices 2 and -1 are both ignored.
  applyChoice(config, {1, 0, -1, 0}, levels, stats, loadout);
  applyChoice(config, {1, 0, -1, 0}, levels, stats, loadout);  // cap 2
  applyChoice(config, {1, 1, -1, 0}, levels, stats, loadout);  // cap = three spells
  applyChoice(config, {0, 2, -1, 0}, levels, stats, loadout);  // no such ability
  applyChoice(config, {0, -1, -1, 0}, levels, stats, loadout);
  EXPECT_EQ(levels, (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(stats, before);

  // Rank grants work out as follows: 34 is unspecialised in the loadout and gets 10, while 33
  // falls back to the stats' Life specialisation and gets 10 x 1.5 = 15. Skill 6 is specialised
  // and gets 15, and skill 9 has no entry and gets 10.
  applyChoice(config, {2, -1, -1, 34}, levels, stats, loadout);
  applyChoice(config, {3, -1, -1, 33}, levels, stats, loadout);
  applyChoice(config, {5, -1, -1, 6}, levels, stats, loadout);
  applyChoice(config, {5, -1, -1, 9}, levels, stats, loadout);
  // Attribute 3 gains the boost of 5; attribute 6 is out of range and type 9 is unknown, so both
  // are ignored.
  applyChoice(config, {4, -1, 3, 0}, levels, stats, loadout);
  applyChoice(config, {4, -1, 6, 0}, levels, stats, loadout);
  applyChoice(config, {9, 0, 0, 0}, levels, stats, loadout);
  EXPECT_FLOAT_EQ(stats.warRanks, 10.0f);
  EXPECT_FLOAT_EQ(stats.lifeRanks, 15.0f);
  EXPECT_EQ(stats.skillRanks, (std::map<uint32_t, float>{{6, 15.0f}, {9, 10.0f}}));
  EXPECT_EQ(stats.attributes, (std::array<float, 6>{0, 0, 0, 5, 0, 0}));

  // Outside a character's loadout no rank bonus applies.
  loadout.attributeFlags[0] = false;
  // Life ranks go from 15 plus a plain 10 to 25.
  applyChoice(config, {3, -1, -1, 33}, levels, stats, loadout);
  EXPECT_FLOAT_EQ(stats.lifeRanks, 25.0f);
}

}  // namespace
}  // namespace ve

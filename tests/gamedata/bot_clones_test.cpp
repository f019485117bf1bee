/*
 * Tests generateBotClones, which turns heritages, a skill table, a config, progression rules, a
 * seed and a count into a list of bot CloneSnapshots. The BotRules fixture holds two heritages
 * offering all six classes, three abilities, six level-up attributes, four items and two run
 * skills; each test edits a copy before calling make. The checks cover levels, names, ids and
 * classes spread by index, magic schools, determinism per seed, the fallback template and ability
 * caps. Two tests replay the generator's single random stream with seedStream, pickIndex,
 * splitMix64 and nextUnitFloat, so their draw order must match the generator's.
 */
#include "gamedata/bot_clones.hpp"

#include <gtest/gtest.h>

#include "gamedata/level_up.hpp"
#include "gamedata/random.hpp"
#include "tests/gamedata/character_fixtures.hpp"

namespace ve {
namespace {

using test::makeAbility;
using test::makeItem;

// Only strength varies; the rest give a fixed ranking Focus 60, Strength 50, Endurance 40,
// Coordination 30, Quickness 20, Self 10, which LevelUpsRaiseUnlockedAttributes relies on to know
// which three attributes are unlocked.
HeritageTemplate classTemplate(const std::string& name, uint32_t strength = 50) {
  HeritageTemplate t;
  t.name = name;
  t.strength = strength;
  t.endurance = 40;
  t.coordination = 30;
  t.quickness = 20;
  t.focus = 60;
  t.self = 10;
  return t;
}

Heritage heritage(const std::string& name, std::vector<std::string> templates) {
  Heritage h;
  h.name = name;
  for (const std::string& t : templates) h.templates.push_back(classTemplate(t));
  return h;
}

// The order matters: bot i is expected to get class kAllClasses[i % 6], so bot 3 asks for Bow
// Hunter.
const std::vector<std::string> kAllClasses = {"War Mage",   "Life Caster", "Swashbuckler",
                                              "Bow Hunter", "Wayfarer",    "Soldier"};

struct BotRules {
  // Both heritages hold every class, so the by-index class is always found by name here.
  std::vector<Heritage> heritages = {heritage("Aluvian", kAllClasses), heritage("Gharu'ndim", kAllClasses)};
  std::vector<SkillTableEntry> skills;
  GameConfig config;
  ProgressionRules rules;

  BotRules() {
    // Only bolt has spells (1, 2, 3); bolt, mend and strike stand for the war, life and melee
    // schools.
    config.abilities = {makeAbility("bolt", "war", true, 8, {1, 2, 3}), makeAbility("mend", "life", true, 6),
                        makeAbility("strike", "melee", true, 6)};
    config.levelUp.attributes = {"Strength", "Endurance", "Coordination", "Quickness", "Focus", "Self"};
    // Slot contents the replay tests depend on: one weapon, two head items (so a head pick is
    // pickIndex over 2), one ring.
    rules.items = {makeItem(100, EquipSlot::Weapon), makeItem(200, EquipSlot::Head),
                   makeItem(201, EquipSlot::Head), makeItem(300, EquipSlot::Ring)};
    // Tests that want attribute offers only, or no draws for leveling, clear these along with the
    // abilities.
    rules.runSkills = {{34, "warDamage", 1.0f}, {6, "speed", 0.01f}};
  }

  std::vector<CloneSnapshot> make(uint64_t seed, int32_t count) const {
    return generateBotClones(heritages, skills, config, rules, seed, count);
  }
};

// Zero and negative counts give nothing, and so does an empty heritage list even with a positive
// count.
TEST(BotClones, NoBotsForNoCountOrNoHeritage) {
  BotRules r;
  EXPECT_TRUE(r.make(6060, 0).empty());
  EXPECT_TRUE(r.make(6060, -3).empty());
  r.heritages.clear();
  EXPECT_TRUE(r.make(6060, 12).empty());
}

TEST(BotClones, LevelsNamesAndIdsSpreadByIndex) {
  const BotRules r;
  const std::vector<std::pair<int32_t, std::vector<int32_t>>> cases = {
      {1, {3}}, {2, {3, 35}}, {12, {3, 5, 8, 11, 14, 17, 20, 23, 26, 29, 32, 35}}};
  for (const auto& [count, levels] : cases) {
    const std::vector<CloneSnapshot> bots = r.make(6060, count);
    ASSERT_EQ(bots.size(), levels.size());
    for (size_t i = 0; i < bots.size(); ++i) EXPECT_EQ(bots[i].level, levels[i]) << count << " bot " << i;
  }

  // Seventeen bots run one past the sixteen names, so the last repeats the first; ids and
  // characterId count from 1.
  const std::vector<CloneSnapshot> bots = r.make(6060, 17);
  ASSERT_EQ(bots.size(), 17u);
  const char* names[] = {"Tamsin", "Oren",  "Kaelis", "Brisa",  "Dovan",  "Ilsabet",
                         "Marek",  "Sefa",  "Toril",  "Venna",  "Halvar", "Ysolde",
                         "Corwen", "Nadja", "Pellam", "Rhosyn", "Tamsin"};
  for (size_t i = 0; i < bots.size(); ++i) {
    const CloneSnapshot& bot = bots[i];
    EXPECT_EQ(bot.name, names[i]);
    EXPECT_EQ(bot.id, "bot:" + std::to_string(i + 1));
    EXPECT_EQ(bot.playerId, "bot");
    EXPECT_EQ(bot.characterId, static_cast<int64_t>(i + 1));
    EXPECT_TRUE(bot.bot);
    EXPECT_EQ(bot.className, kAllClasses[i % 6]);
  }
}

TEST(BotClones, MagicSchoolsAreSpreadByIndex) {
  const BotRules r;
  const std::vector<CloneSnapshot> bots = r.make(1, 6);
  ASSERT_EQ(bots.size(), 6u);
  // A skill missing from the map reads as state 0, so an absent school and an untrained one
  // compare the same.
  auto state = [](const CloneSnapshot& bot, uint32_t skill) {
    auto it = bot.skills.find(skill);
    return it == bot.skills.end() ? 0 : it->second;
  };
  const std::pair<int, int> expected[] = {{1, 1}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0}};  // war, life
  for (size_t i = 0; i < bots.size(); ++i) {
    EXPECT_EQ(state(bots[i], 34), expected[i].first) << i;
    EXPECT_EQ(state(bots[i], 33), expected[i].second) << i;
  }
}

// With every template specializing skill 34, every bot must end with state 2 there, so the school
// spread does not overwrite a template's state.
TEST(BotClones, AGivenSkillStateIsKept) {
  BotRules r;
  for (Heritage& h : r.heritages) {
    for (HeritageTemplate& t : h.templates) t.specializedSkills = {34};
  }
  for (const CloneSnapshot& bot : r.make(3, 6)) EXPECT_EQ(bot.skills.at(34), 2) << bot.id;
}

// All bots draw from one stream, so an extra head item turns a head pick from pickIndex over 2
// into over 3 and shifts every draw after it; more than one bot must change.
TEST(BotClones, SameSeedSameBotsAndTheCatalogueChangesLaterOnes) {
  const BotRules r;
  const std::vector<CloneSnapshot> first = r.make(6060, 12);
  EXPECT_EQ(first, r.make(6060, 12));
  EXPECT_NE(first, r.make(6061, 12));

  BotRules changed;
  changed.rules.items.push_back(makeItem(202, EquipSlot::Head));
  const std::vector<CloneSnapshot> other = changed.make(6060, 12);
  ASSERT_EQ(other.size(), first.size());
  size_t differing = 0;
  for (size_t i = 0; i < first.size(); ++i) differing += first[i] == other[i] ? 0 : 1;
  EXPECT_GT(differing, 1u);
}

TEST(BotClones, LevelUpsRaiseUnlockedAttributes) {
  BotRules r;
  r.config.abilities.clear();
  // With no abilities and no run skills left, every level-up offer has to be an attribute.
  r.rules.runSkills.clear();  // only attribute offers remain
  for (const CloneSnapshot& bot : r.make(99, 5)) {
    // The three highest template values (Focus 60, Strength 50, Endurance 40) are unlocked;
    // the locked ones count at the rules' locked base of 10.
    const std::array<float, 6> base = {50, 40, 10, 10, 60, 10};
    float gained = 0.0f;
    for (size_t a = 0; a < 6; ++a) {
      EXPECT_GE(bot.attributes[a], base[a]);
      // A locked attribute must stay at its base; all growth goes to the unlocked three.
      if (bot.attributeUnlocked[a] == 0) {
        EXPECT_EQ(bot.attributes[a], base[a]) << bot.id << " " << a;
      }
      gained += bot.attributes[a] - base[a];
    }
    // Each level above 1 adds 10 in total, so a level 35 bot gains 340 across its attributes.
    EXPECT_FLOAT_EQ(gained, 10.0f * static_cast<float>(bot.level - 1)) << bot.id;
  }
}

// Replays the stream by hand for bots with nothing to level and a one-heritage list: each bot
// draws its heritage, its gender and nine slot chances (plus a pick per filled slot).
TEST(BotClones, DrawsComeInTheirOrder) {
  BotRules r;
  r.heritages = {heritage("Aluvian", kAllClasses)};
  r.config.abilities.clear();
  r.config.levelUp.attributes.clear();
  r.rules.runSkills.clear();
  const std::vector<CloneSnapshot> bots = r.make(42, 3);
  ASSERT_EQ(bots.size(), 3u);

  // The same seed and index the generator starts from; the loop must draw in exactly its order.
  uint64_t stream = seedStream(42, 0);
  for (const CloneSnapshot& bot : bots) {
    // With one heritage the pick is always 0, but it still consumes a draw from the stream.
    EXPECT_EQ(pickIndex(stream, 1), 0u);
    // Gender is the top bit of the next 64-bit draw.
    EXPECT_EQ(bot.gender, static_cast<int32_t>(splitMix64(stream) >> 63)) << bot.id;
    std::array<uint32_t, 9> equipped{};
    for (size_t slot = 0; slot < 9; ++slot) {
      // A slot counts as filled when its chance is 0.4 or more; every one of the nine slots draws
      // a chance whether or not it holds items.
      const bool fill = nextUnitFloat(stream) >= 0.4f;
      // The weapon slot draws its chance but no pick and stays empty in this replay; slots with no
      // catalogue items take no pick either.
      if (!fill || slot == 0) continue;
      if (slot == 1) equipped[1] = pickIndex(stream, 2) == 0 ? 200 : 201;
      if (slot == 8) {
        // The ring slot has a single item yet still spends a pick draw.
        EXPECT_EQ(pickIndex(stream, 1), 0u);
        equipped[8] = 300;
      }
    }
    EXPECT_EQ(bot.equipped, equipped) << bot.id;
  }
}

TEST(BotClones, AMissingClassFallsBackToAnyTemplateOfTheDrawnHeritage) {
  BotRules r;
  r.heritages = {heritage("Aluvian", {"War Mage", "Life Caster", "Swashbuckler", "Wayfarer", "Soldier"}),
                 heritage("Empty", {})};
  const std::vector<CloneSnapshot> bots = r.make(6060, 6);
  ASSERT_EQ(bots.size(), 6u);
  // Bot 3 wants Bow Hunter, which Aluvian lacks; it keeps the heritage and the fourth name but
  // takes some other template.
  EXPECT_NE(bots[3].className, "Bow Hunter");
  EXPECT_EQ(bots[3].heritage, "Aluvian");
  EXPECT_EQ(bots[3].name, "Brisa");
  // The fallback does not shift later bots: bot 4 still gets its by-index class.
  EXPECT_EQ(bots[4].className, "Wayfarer");

  // Heritages without templates give no bots; the stream is not touched by template picks.
  r.heritages = {heritage("Empty", {}), heritage("Bare", {})};
  EXPECT_TRUE(r.make(6060, 6).empty());
}

// From the 42nd try a heritage with templates takes one more draw for a random template; a
// heritage without any takes none. Replayed over several seeds, checking the draws after it.
TEST(BotClones, OnlyAHeritageWithTemplatesDrawsAFallbackTemplate) {
  BotRules r;
  r.heritages = {heritage("Empty", {}), heritage("Aluvian", {"Soldier"})};
  r.config.abilities.clear();
  r.config.levelUp.attributes.clear();
  r.rules.runSkills.clear();
  r.rules.items = {makeItem(200, EquipSlot::Head), makeItem(201, EquipSlot::Head)};
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    const std::vector<CloneSnapshot> bots = r.make(seed, 1);  // a War Mage: never found by name
    uint64_t stream = seedStream(seed, 0);
    bool found = false;
    // Each attempt draws a heritage over 2; from attempt 41 onward an Aluvian draw also takes a
    // template pick over 1, which always succeeds.
    for (int attempt = 0; attempt < 64 && !found; ++attempt) {
      const bool hasTemplates = pickIndex(stream, 2) == 1;
      if (attempt > 40 && hasTemplates) found = pickIndex(stream, 1) == 0;
    }
    // A seed whose draws never hit Aluvian in attempts 41 to 63 yields no bot, so the replay
    // predicts the size too.
    ASSERT_EQ(bots.size(), found ? 1u : 0u) << seed;
    if (!found) continue;
    EXPECT_EQ(bots[0].className, "Soldier");
    EXPECT_EQ(bots[0].gender, static_cast<int32_t>(splitMix64(stream) >> 63)) << seed;
    std::array<uint32_t, 9> equipped{};
    for (size_t slot = 0; slot < 9; ++slot) {
      // Only the head slot has items now, so it alone takes a pick after a passing chance.
      if (nextUnitFloat(stream) >= 0.4f && slot == 1) equipped[1] = pickIndex(stream, 2) == 0 ? 200 : 201;
    }
    EXPECT_EQ(bots[0].equipped, equipped) << seed;
  }
}

TEST(BotClones, LevelsEvolveAbilitiesWithinTheirCaps) {
  const BotRules r;
  size_t raised = 0, capped = 0;
  for (const CloneSnapshot& bot : r.make(6060, 12)) {
    for (const SnapshotAbility& a : bot.abilities) {
      // Every ability on a bot must name a configured definition, so the lookup is asserted before
      // its cap is used.
      const auto it = std::find_if(r.config.abilities.begin(), r.config.abilities.end(),
                                   [&](const AbilityDef& d) { return d.key == a.key; });
      ASSERT_NE(it, r.config.abilities.end());
      EXPECT_GE(a.level, 1);
      EXPECT_LE(a.level, abilityLevelCap(*it)) << bot.id << " " << a.key;
      raised += a.level > 1 ? 1 : 0;
      capped += a.level == abilityLevelCap(*it) ? 1 : 0;
    }
  }
  // The level-ups do raise abilities, and some reach the cap the check above holds them to.
  EXPECT_GT(raised, 0u);
  EXPECT_GT(capped, 0u);
}

}  // namespace
}  // namespace ve

// The pure pieces of starting a run: timeline scale, chest pools, the map's run placements, the
// player's Setup and the local characters of the start actions.
#include "app/run_start.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "run/run.hpp"

namespace ve {
namespace {

// Builds a catalogue entry with only the id and the rarity set; every other field keeps its
// default.
ItemDef item(uint32_t wcid, int32_t rarity) {
  ItemDef def;
  def.wcid = wcid;
  def.rarity = rarity;
  return def;
}

// The scale is the run's minutes over 15, with the minutes raised to at least 0.5: 30 minutes
// gives 2, while 0, -3 and 0.4 minutes all give 0.5 / 15.
TEST(TimelineScale, FifteenMinutesIsOneAndShortRunsStopAtHalfAMinute) {
  EXPECT_FLOAT_EQ(timelineScaleFor(15.0f), 1.0f);
  EXPECT_FLOAT_EQ(timelineScaleFor(30.0f), 2.0f);
  EXPECT_FLOAT_EQ(timelineScaleFor(0.0f), 0.5f / 15.0f);
  EXPECT_FLOAT_EQ(timelineScaleFor(-3.0f), 0.5f / 15.0f);
  EXPECT_FLOAT_EQ(timelineScaleFor(0.4f), timelineScaleFor(0.5f));
}

TEST(SkipToClock, StopsAtTheRunsEndWithWhatOvertimeCanUse) {
  // 900 s, then 1400 / 60 minutes of overtime until the alive cap stops growing: 2300 s.
  GameConfig config;
  config.runSeconds = 900.0f;
  config.overtime.maxAlivePerMinute = 60.0f;
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float skipTo, scale, maxAlivePerMinute, clock;
    bool limited;
  };
  // Each case gives a requested time and a scale. The clock is the request times the scale, capped
  // at 2300 s times the scale. Limited is set only when the cap applied, so exactly 2300 s is not
  // limited. With zero alive-cap growth there is no overtime, so 1000 s stops at 900 s.
  for (const Case c : {Case{120.0f, 1.0f, 60.0f, 120.0f, false}, Case{2300.0f, 1.0f, 60.0f, 2300.0f, false},
                       Case{100000.0f, 1.0f, 60.0f, 2300.0f, true}, Case{1e30f, 1.0f, 60.0f, 2300.0f, true},
                       Case{inf, 1.0f, 60.0f, 2300.0f, true}, Case{120.0f, 2.0f, 60.0f, 240.0f, false},
                       Case{100000.0f, 2.0f, 60.0f, 4600.0f, true}, Case{1000.0f, 1.0f, 0.0f, 900.0f, true},
                       // An alive cap that grows slowly lasts for ages: the clock stops where ticks still move it.
                       Case{1e30f, 1.0f, 0.01f, 131072.0f, true}, Case{1e30f, 1e30f, 60.0f, 131072.0f, true}}) {
    // The config is shared by every case, so each case writes its own growth rate before the call.
    config.overtime.maxAlivePerMinute = c.maxAlivePerMinute;
    const SkipClock skip = skipToClock(c.skipTo, c.scale, config);
    EXPECT_NEAR(skip.seconds, c.clock, 1e-2f) << c.skipTo << " x " << c.scale;
    EXPECT_EQ(skip.limited, c.limited) << c.skipTo << " x " << c.scale;
    // Adding one tick must still change every returned clock, which is what holds the slow-growth
    // and huge-scale cases at 131072 s.
    EXPECT_GT(skip.seconds + kTickSeconds, skip.seconds) << "a tick moves the clock, " << c.skipTo;
  }
  EXPECT_EQ(skipLimitMessage(100000.0f, 2300.0f),
            "--skip-to 100000 is past the end of the run; it starts at 2300 s");
}

// Rarities outside 0 to 2 are clamped: item 5 (rarity -1) joins the commons and item 6 (rarity 7)
// the legendaries. Collected rares and legendaries are taken out, but if that would empty a pool,
// every pool is built from the whole catalogue instead.
TEST(RunItemPools, CollectedRaresAndLegendariesLeaveThePoolsUnlessNothingWouldBeLeft) {
  const std::vector<ItemDef> catalogue = {item(1, 0), item(2, 1),  item(3, 1),
                                          item(4, 2), item(5, -1), item(6, 7)};
  struct Case {
    std::set<uint32_t> collection;
    // Pool 0 holds the commons, 1 the rares and 2 the legendaries, each in catalogue order.
    std::array<std::vector<uint32_t>, 3> pools;
  };
  const Case cases[] = {
      {{}, {{{1, 5}, {2, 3}, {4, 6}}}},
      {{1, 2}, {{{1, 5}, {3}, {4, 6}}}},     // a collected common item stays
      {{2, 3}, {{{1, 5}, {2, 3}, {4, 6}}}},  // every rare collected: the whole catalogue
      {{4, 6}, {{{1, 5}, {2, 3}, {4, 6}}}},  // likewise the legendaries
      {{2, 3, 4, 6}, {{{1, 5}, {2, 3}, {4, 6}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(runItemPools(catalogue, c.collection), c.pools);

  // Without any legendary item even the whole catalogue cannot fill the pools: all empty.
  const std::vector<ItemDef> noLegendary = {item(1, 0), item(2, 1)};
  const std::array<std::vector<uint32_t>, 3> empty{};
  EXPECT_EQ(runItemPools(noLegendary, {}), empty);
  // The same holds when only the rare pool would be empty: a common and a legendary alone give
  // three empty pools.
  EXPECT_EQ(runItemPools({item(1, 0), item(4, 2)}, {}), empty);
}

// Only chests, lifestones and shrines are copied, each into its own list in map order; the tree
// and the arena ring are dropped.
TEST(CollectRunPlacements, ChestsLifestonesAndShrinesInPlacementOrder) {
  MapData map;
  const auto add = [&](float x, PlacementCategory category) {
    Placement p;
    p.x = x;
    // z differs from x so the checks can tell that both coordinates were copied.
    p.z = x + 0.5f;
    p.category = category;
    map.placements.push_back(p);
  };
  add(1, PlacementCategory::Chest);
  add(2, PlacementCategory::Tree);
  add(3, PlacementCategory::Lifestone);
  add(4, PlacementCategory::Shrine);
  add(5, PlacementCategory::Chest);
  add(6, PlacementCategory::ArenaRing);
  RunSetup setup;
  collectRunPlacements(map, setup);
  ASSERT_EQ(setup.chests.size(), 2u);
  EXPECT_FLOAT_EQ(setup.chests[0].x, 1.0f);
  EXPECT_FLOAT_EQ(setup.chests[0].z, 1.5f);
  EXPECT_FLOAT_EQ(setup.chests[1].x, 5.0f);
  ASSERT_EQ(setup.lifestones.size(), 1u);
  EXPECT_FLOAT_EQ(setup.lifestones[0].x, 3.0f);
  ASSERT_EQ(setup.shrines.size(), 1u);
  EXPECT_FLOAT_EQ(setup.shrines[0].z, 4.5f);
}

// The heritage is matched by name and the gender indexes genderSetups. A zero entry or a gender
// outside the list is unusable. Among the matching heritages the last usable entry wins, and
// without one the given default, 1, comes back.
TEST(PlayerSetupFor, TheHeritagesSetupForTheGenderElseTheDefault) {
  Heritage a;
  a.name = "Aluvian";
  a.genderSetups = {0x02000010, 0x02000011};
  // b copies a's name, so both match "Aluvian"; b sits last in the list and wins wherever its
  // entry is usable.
  Heritage b = a;
  b.genderSetups = {0x02000020, 0};
  Heritage other;
  other.name = "Sho";
  other.genderSetups = {0x02000030};
  const std::vector<Heritage> heritages = {a, other, b};
  CharacterRecord character;
  character.heritage = "Aluvian";
  character.gender = 0;
  EXPECT_EQ(lastUsableHeritageSetup(heritages, character, 1), 0x02000020u);  // the last usable entry wins
  character.gender = 1;
  EXPECT_EQ(lastUsableHeritageSetup(heritages, character, 1), 0x02000011u);  // b's 0 is not usable
  character.gender = 2;
  // Gender 2 lies past both two-entry lists, and -1 lies before them, so the default comes back.
  EXPECT_EQ(lastUsableHeritageSetup(heritages, character, 1), 1u);
  character.gender = -1;
  EXPECT_EQ(lastUsableHeritageSetup(heritages, character, 1), 1u);
  character.gender = 0;
  character.heritage = "Unknown";
  EXPECT_EQ(lastUsableHeritageSetup(heritages, character, 1), 1u);
}

// Plain has no "War Mage" template, so Mage Kin is chosen with its class. With no match only the
// name is set, and the heritage and id keep their defaults.
TEST(MakeCharacter, TheFirstHeritageWithTheClassTemplateElseANameOnly) {
  GameConfig config;
  config.classTemplate = "War Mage";
  ProgressionRules rules;
  Heritage plain;
  plain.name = "Plain";
  plain.templates.resize(1);
  plain.templates[0].name = "Archer";
  Heritage mage;
  mage.name = "Mage Kin";
  mage.templates.resize(2);
  mage.templates[1].name = "War Mage";
  mage.templates[1].strength = 40;
  const std::vector<SkillTableEntry> skills;
  const CharacterRecord made = makeCharacter("Wanderer", {plain, mage}, config, skills, rules);
  EXPECT_EQ(made.name, "Wanderer");
  EXPECT_EQ(made.heritage, "Mage Kin");
  EXPECT_EQ(made.className, "War Mage");
  EXPECT_EQ(made.gender, 0);

  const CharacterRecord bare = makeCharacter("Tester", {plain}, config, skills, rules);
  EXPECT_EQ(bare.name, "Tester");
  EXPECT_EQ(bare.heritage, "");
  EXPECT_EQ(bare.id, 0);
}

}  // namespace
}  // namespace ve

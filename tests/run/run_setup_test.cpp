/*
 * Checks RunSetup's default values, model slot lookup by wcid in creatureModelSlot, and
 * pruneUnknown's filtering of creature ids against the loaded config.
 */
#include "run/run_setup.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

// The defaults include seed 1, difficulty 1, start level 1, model slots of -1 and a null
// progression rules pointer.
TEST(RunSetup, Defaults) {
  const RunSetup s;
  EXPECT_EQ(s.seed, 1u);
  EXPECT_EQ(s.timelineScale, 1.0f);
  EXPECT_EQ(s.stats, DerivedStats{});
  EXPECT_TRUE(s.creatureModels.empty());
  EXPECT_EQ(s.bossModelSlot, -1);
  EXPECT_EQ(s.loadout, Loadout{});
  EXPECT_EQ(s.bonuses, EquipmentBonuses{});
  EXPECT_TRUE(s.chests.empty() && s.lifestones.empty() && s.shrines.empty());
  EXPECT_EQ(s.pitBout, 0);
  EXPECT_EQ(s.stands, 0);
  EXPECT_EQ(s.opponent, CloneSnapshot{});
  EXPECT_EQ(s.pit, PitTuning{});
  EXPECT_EQ(s.difficulty, 1);
  EXPECT_TRUE(s.abilityLevels.empty());
  EXPECT_EQ(s.startLevel, 1);
  EXPECT_EQ(s.cloneModelSlot, -1);
  EXPECT_EQ(s.arenaCentre.x, 0.0f);
  EXPECT_EQ(s.arenaCentre.z, 0.0f);
  EXPECT_EQ(s.standsRadius, 0.0f);
  EXPECT_TRUE(s.dropPool.empty());
  for (const auto& pool : s.itemPools) EXPECT_TRUE(pool.empty());
  EXPECT_EQ(s.pyreals, 0);
  EXPECT_EQ(s.rules, nullptr);
}

TEST(RunSetup, CreatureModelSlot) {
  const std::vector<CreatureModelSlot> models = {{7, 3}, {9, 5}, {7, 8}};
  // With a duplicate wcid the first match wins: 7 maps to 3, not 8.
  EXPECT_EQ(creatureModelSlot(models, 7), 3);
  EXPECT_EQ(creatureModelSlot(models, 9), 5);
  EXPECT_EQ(creatureModelSlot(models, 12), 3);  // unknown: the first entry's slot
  // An empty list yields slot 0.
  EXPECT_EQ(creatureModelSlot({}, 7), 0);
}

TEST(RunSetup, PruneUnknownKeepsKnownCreaturesInOrder) {
  GameConfig config;
  config.creatures.resize(2);
  config.creatures[0].wcid = 5;
  config.creatures[1].wcid = 9;
  // The unknown ids 4 and 0 are dropped. Known ids keep their order and their duplicates.
  EXPECT_EQ(pruneUnknown(config, {9, 4, 5, 9, 0}), (std::vector<int32_t>{9, 5, 9}));
  EXPECT_TRUE(pruneUnknown(config, {1, 2}).empty());
}

}  // namespace
}  // namespace ve

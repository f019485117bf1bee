// Skinned baking of a two-part creature from real archives: motion table choice, the clip list
// and its fallbacks, row counts, speeds and sizes, and every failure text.
#include "render/skinned_baking.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "dat/motion_index.hpp"
#include "render/baked_model.hpp"
#include "render/model_overrides.hpp"
#include "tests/support/archive_writer.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

constexpr uint32_t kBakedSetupId = 0x02000001;
constexpr uint32_t kGfxObjId = 0x01000001;
constexpr uint32_t kTableId = 0x09000001;
constexpr uint32_t kStyle = 0x3D;
constexpr uint32_t kParts = 2;
constexpr uint16_t kAttackHigh1 = 0x62;

// Packs the style into the upper 16 bits and the command into the lower 16; for example key(3) is
// 0x003D0003.
constexpr uint32_t key(uint16_t command) { return (kStyle << 16) | command; }

// Tags: a motion's animation puts every part at x = tag + frame index, so a clip's first row tells
// which motion it was baked from.
constexpr float kReady = 300, kWalk = 500, kRun = 700, kDead = 1700, kAttack = 9800, kCast = 2110;
constexpr float kCrouch = 1800, kLaunch = 2150, kFalling = 2100, kLand = 2103, kLandRun = 2107;

// Corners run along x with y alternating 0, 1, 0, so three corners make one triangle.
GfxObj triangle(uint32_t id, size_t corners) {
  std::vector<std::array<float, 3>> points;
  for (size_t c = 0; c < corners; ++c)
    points.push_back({static_cast<float>(c), static_cast<float>(c % 2), 0.0f});
  return test::onePolygonObj(id, points);
}

// A complete creature: Ready, Walk, Run and Falling cycles; Dead, an attack, Crouch and Launch
// links from Ready; Land and LandRun links from Falling. Tests take pieces away.
struct Creature {
  Creature() {
    setup.id = kBakedSetupId;
    setup.parts.assign(kParts, kGfxObjId);
    setup.height = 1.5f;
    setup.radius = 0.6f;
    setup.defaultMotionTable = kTableId;
    table.id = kTableId;
    table.defaultStyle = kStyle;
    // Ready (command 3) is the default motion of the default style.
    table.styleDefaults[kStyle] = 3;
    motion(table.cycles, key(3), kReady, 2, 30.0f);      // 1/15 s: 4 rows
    motion(table.cycles, key(5), kWalk, 2, 8.0f, 1.5f);  // 0.25 s: 15 rows
    motion(table.cycles, key(7), kRun, 4, 10.0f, 4.0f);  // 0.4 s: 24 rows
    // 3 frames at 30 fps last 0.1 s, which makes 6 rows at 60 per second; each link below gets 6
    // rows the same way.
    motion(table.cycles, key(21), kFalling, 3, 30.0f);
    // Links are keyed first by the motion they start from, then by the motion they lead to.
    auto& fromReady = table.links[key(3)];
    motion(fromReady, key(17), kDead, 3, 30.0f);
    motion(fromReady, key(kAttackHigh1), kAttack, 3, 30.0f);
    motion(fromReady, key(18), kCrouch, 3, 30.0f);
    motion(fromReady, key(21), kLaunch, 3, 30.0f);
    auto& fromFalling = table.links[key(21)];
    motion(fromFalling, key(3), kLand, 3, 30.0f);
    motion(fromFalling, key(7), kLandRun, 3, 30.0f);
    objects.push_back(triangle(kGfxObjId, 3));
  }

  // Adds a motion under k playing a new animation of `frames` frames.
  void motion(MotionDataMap& map, uint32_t k, float tag, uint32_t frames, float framerate,
              float velocityY = 0) {
    Animation a;
    // Ids are given in insertion order from 0x03000100, so animations.at(0) is Ready's animation.
    a.id = 0x03000100 + static_cast<uint32_t>(animations.size());
    a.partCount = kParts;
    for (uint32_t f = 0; f < frames; ++f) {
      PartFrame part;
      part.origin = {tag + static_cast<float>(f), 0.0f, 0.0f};
      // Every part gets the same origin, so part 0's x alone identifies the motion and frame.
      a.frames.push_back({std::vector<PartFrame>(kParts, part), {}});
    }
    animations.push_back(a);
    // Assigning through map[k] replaces any motion already under k. Tests rely on this to redefine
    // Ready, Walk or Run, while the replaced animation stays in the archive.
    MotionData& m = map[k];
    m.anims = {{a.id, 0, -1, framerate}};
    m.bits = 1;
    m.velocity = {0.0f, velocityY, 0.0f};
  }

  bool bake(BakedModel& model, std::string* error, uint16_t action = 0, bool jumps = true,
            const ModelOverrides* overrides = nullptr) const {
    // Each call writes a fresh archive set into its own temporary folder, so bakes share no cached
    // state. Only the portal archive is written; the other three are null.
    test::TempFolder folder;
    test::ArchiveWriter portal;
    // Leaving the setup out is how the "setup not found" failure is produced.
    if (withSetup) portal.add(kBakedSetupId, test::setupRecord(setup));
    portal.add(kTableId, test::motionTableRecord(table));
    for (const MotionTable& t : otherTables) portal.add(t.id, test::motionTableRecord(t));
    for (const Animation& a : animations) portal.add(a.id, test::animationRecord(a));
    for (const GfxObj& g : objects) portal.add(g.id, test::gfxObjRecord(g));
    test::writeArchiveSet(folder.path(), {&portal, nullptr, nullptr, nullptr});
    DatSet set(folder.path());
    DatCache cache(&set);
    MotionIndex index(&cache);
    // The name passed here becomes the prefix of every error text.
    return bakeSkinnedModel(cache, index, kBakedSetupId, "Stalwart", model, error, action, jumps, overrides);
  }

  ve::Setup setup;
  bool withSetup = true;
  MotionTable table;
  std::vector<MotionTable> otherTables;
  std::vector<Animation> animations;
  std::vector<GfxObj> objects;
};

// x of part 0 in the clip's first row.
float firstX(const BakedModel& model, size_t clip) {
  const AnimClip& c = model.animation.clips.at(clip);
  // Each part row is a 3×4 matrix stored row by row, so offset 3 is the x translation of part 0 in
  // the clip's first row.
  return model.animation.rows.at(size_t{c.firstRow} * model.animation.partCount * kFloatsPerPartRow + 3);
}

TEST(SkinnedBaking, BakesEveryClipWithTheJumpsInOneTable) {
  const Creature creature;
  BakedModel model;
  std::string error;
  ASSERT_TRUE(creature.bake(model, &error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(model.name, "Stalwart");
  EXPECT_EQ(model.setupId, kBakedSetupId);
  EXPECT_EQ(model.motionTableId, kTableId);
  EXPECT_EQ(model.height, 1.5f);
  EXPECT_EQ(model.radius, 0.6f);
  EXPECT_TRUE(model.hasDeath);
  EXPECT_TRUE(model.hasAction);
  EXPECT_TRUE(model.hasJumpClips);
  EXPECT_EQ(model.walkSpeed, 1.5f);
  EXPECT_EQ(model.runSpeed, 4.0f);
  // With all ten clips baked, each slot points at the clip of the same index.
  EXPECT_EQ(model.clipSlots, (std::array<int32_t, 10>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_GE(model.bakeMs, 0.0);
  // Two parts × three triangle corners each.
  EXPECT_EQ(model.vertices.size(), 6u);  // both parts show the triangle
  EXPECT_EQ(model.layers.size(), 1u);

  struct Expected {
    const char* name;
    uint32_t motionKey;
    float tag;
    uint32_t frameCount;
  };
  // Link-based clips carry motion key 0, while cycles keep their own key, Falling included.
  const Expected expected[] = {
      {"Ready", key(3), kReady, 4}, {"WalkForward", key(5), kWalk, 15}, {"RunForward", key(7), kRun, 24},
      {"Death", 0, kDead, 6},       {"Action", 0, kAttack, 6},          {"Crouch", 0, kCrouch, 6},
      {"Launch", 0, kLaunch, 6},    {"Falling", key(21), kFalling, 6},  {"Land", 0, kLand, 6},
      {"LandRun", 0, kLandRun, 6},
  };
  const BakedAnimation& animation = model.animation;
  ASSERT_EQ(animation.clips.size(), 10u);
  uint32_t row = 0;
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const AnimClip& clip = animation.clips[i];
    EXPECT_EQ(clip.name, expected[i].name);
    EXPECT_EQ(clip.motionKey, expected[i].motionKey);
    // Clips are packed back to back, so each one starts where the previous one ended.
    EXPECT_EQ(clip.firstRow, row);
    EXPECT_EQ(clip.frameCount, expected[i].frameCount);
    EXPECT_EQ(firstX(model, i), expected[i].tag);
    row += clip.frameCount;
  }
  EXPECT_EQ(animation.partCount, kParts);
  EXPECT_EQ(animation.rowCount, row);
  // Twelve floats per part per row.
  EXPECT_EQ(animation.rows.size(), size_t{row} * kParts * 12);
  EXPECT_FLOAT_EQ(animation.clips[1].duration, 0.25f);
  EXPECT_EQ(animation.clips[1].velocity, (std::array<float, 3>{0.0f, 1.5f, 0.0f}));

  // Walk row 5 of part 1 samples 5/15 of 0.25 s at 8 frames per second: 2/3 of the way to frame 1.
  const float* m = &animation.rows[(size_t{animation.clips[1].firstRow + 5} * kParts + 1) * 12];
  // Walk starts at row 4; row 5 is 5/60 s into the clip, and 5/60 s × 8 fps gives 2/3 of a frame.
  // So x = 500 + 2/3, the rotation part stays identity and only m[3] varies.
  EXPECT_EQ((std::vector<float>(m, m + 12)), (std::vector<float>{1, 0, 0, m[3], 0, 1, 0, 0, 0, 0, 1, 0}));
  EXPECT_NEAR(m[3], kWalk + 2.0f / 3.0f, 1e-3f);
}

TEST(SkinnedBaking, RowsHoldTheUpperThreeMatrixRowsOfEachPart) {
  Creature creature;
  // A quaternion with two components equal to √0.5 describes a half-angle of 45°, which is the 90°
  // turn.
  const float h = std::sqrt(0.5f);
  for (AnimFrame& frame : creature.animations.at(0).frames) {  // Ready: part 1 turned 90 degrees about z
    frame.partFrames[1].origin = {1.0f, 2.0f, 3.0f};
    frame.partFrames[1].rotation = {h, 0.0f, 0.0f, h};
  }
  BakedModel model;
  ASSERT_TRUE(creature.bake(model, nullptr));
  // Offset 12 skips part 0's twelve floats in row 0. The expected rows hold the rotated axes with
  // the origin 1, 2, 3 in the fourth column.
  const float* m = &model.animation.rows[12];  // row 0, part 1
  const float expected[12] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
  for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;
}

TEST(SkinnedBaking, RowsAreSixtyPerSecondRoundedAndAtLeastOne) {
  struct Case {
    uint32_t frames;
    float framerate;
    uint32_t rows;
  };
  // Worked cases: 1 frame at 4 fps is 0.25 s, giving 15 rows. 1 ms at 1000 fps is 0.06 rows,
  // raised to the minimum of 1. A zero framerate gives 2 rows. 3 frames at 120 fps is 0.025 s,
  // giving 1.5 rows rounded to 2.
  for (const Case c : {Case{1, 4.0f, 15}, Case{1, 1000.0f, 1}, Case{1, 0.0f, 2}, Case{3, 120.0f, 2},
                       Case{1, 24.0f, 3}}) {  // 2.5 rows round up
    SCOPED_TRACE(c.framerate);
    Creature creature;
    // Replaces the Ready cycle, which is clip 0.
    creature.motion(creature.table.cycles, key(3), kReady, c.frames, c.framerate);
    BakedModel model;
    ASSERT_TRUE(creature.bake(model, nullptr));
    EXPECT_EQ(model.animation.clips[0].frameCount, c.rows);
    // The Walk clip must start right after Ready's rows.
    EXPECT_EQ(model.animation.clips[1].firstRow, c.rows);
  }
}

TEST(SkinnedBaking, SizesFallBackAndClamp) {
  struct Case {
    float setupHeight, setupRadius, height, radius;
  };
  // Heights of 0.05 and 0.1 fall back to 1.8, while 2.5 and 1.0 are kept. A radius of 2.0 is
  // clamped down to 1.5, 0.02 falls back to 0.5, 0.1 is raised to 0.25, and 0.7 is kept.
  for (const Case c : {Case{0.05f, 2.0f, 1.8f, 1.5f}, Case{2.5f, 0.02f, 2.5f, 0.5f},
                       Case{1.0f, 0.1f, 1.0f, 0.25f}, Case{0.1f, 0.7f, 1.8f, 0.7f}}) {
    SCOPED_TRACE(c.setupHeight);
    Creature creature;
    creature.setup.height = c.setupHeight;
    creature.setup.radius = c.setupRadius;
    BakedModel model;
    ASSERT_TRUE(creature.bake(model, nullptr));
    EXPECT_EQ(model.height, c.height);
    EXPECT_EQ(model.radius, c.radius);
  }
}

TEST(SkinnedBaking, DeathAndActionFallBackToReady) {
  struct Case {
    const char* what;
    void (*change)(Creature&);
    uint16_t command;
    bool hasDeath;
    float deathTag;
    bool hasAction;
    float actionTag;
  };
  // When a death or action motion is missing, its clip is baked from Ready and its flag stays
  // false. The cast-spell command is looked up as either a cycle or a link from Ready, and does
  // not fall back to the attack.
  const Case cases[] = {
      {"no death, no attack",
       [](Creature& c) {
         c.table.links[key(3)].erase(key(17));
         c.table.links[key(3)].erase(key(kAttackHigh1));
       },
       0, false, kReady, false, kReady},
      {"death as a cycle",
       [](Creature& c) {
         c.table.links[key(3)].erase(key(17));
         c.motion(c.table.cycles, key(17), kDead + 50, 2, 30.0f);
       },
       0, true, kDead + 50, true, kAttack},
      {"cast spell as a cycle", [](Creature& c) { c.motion(c.table.cycles, key(211), kCast, 2, 30.0f); },
       kMotionCastSpell, true, kDead, true, kCast},
      {"cast spell as a link",
       [](Creature& c) { c.motion(c.table.links[key(3)], key(211), kCast, 2, 30.0f); }, kMotionCastSpell,
       true, kDead, true, kCast},
      {"no cast spell: no attack either", [](Creature&) {}, kMotionCastSpell, true, kDead, false, kReady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Creature creature;
    c.change(creature);
    BakedModel model;
    // With jumps off only five clips are baked.
    ASSERT_TRUE(creature.bake(model, nullptr, c.command, false));
    ASSERT_EQ(model.animation.clips.size(), 5u);
    EXPECT_EQ(model.hasDeath, c.hasDeath);
    EXPECT_EQ(model.hasAction, c.hasAction);
    EXPECT_EQ(firstX(model, kSlotDeath), c.deathTag);
    EXPECT_EQ(firstX(model, kSlotAction), c.actionTag);
    // Death and Action carry key 0 even when baked from a cycle.
    EXPECT_EQ(model.animation.clips[kSlotDeath].motionKey, 0u);
    EXPECT_EQ(model.animation.clips[kSlotAction].motionKey, 0u);
  }
}

TEST(SkinnedBaking, JumpClipsNeedALandingAndLandRunFallsBackToLand) {
  Creature noLanding;
  // Without the Land link from Falling, none of the five jump clips are baked and their slots hold
  // -1.
  noLanding.table.links[key(21)].erase(key(3));
  BakedModel model;
  ASSERT_TRUE(noLanding.bake(model, nullptr));
  EXPECT_EQ(model.animation.clips.size(), 5u);
  EXPECT_FALSE(model.hasJumpClips);
  EXPECT_EQ(model.clipSlots, (std::array<int32_t, 10>{0, 1, 2, 3, 4, -1, -1, -1, -1, -1}));

  Creature noLandRun;
  // Without LandRun, the LandRun clip keeps its name but is baked from Land.
  noLandRun.table.links[key(21)].erase(key(7));
  BakedModel withJumps;
  ASSERT_TRUE(noLandRun.bake(withJumps, nullptr));
  ASSERT_EQ(withJumps.animation.clips.size(), 10u);
  EXPECT_EQ(withJumps.animation.clips[kSlotLandRun].name, "LandRun");
  EXPECT_EQ(firstX(withJumps, kSlotLandRun), kLand);

  BakedModel notAsked;
  ASSERT_TRUE(Creature().bake(notAsked, nullptr, 0, false));
  EXPECT_EQ(notAsked.animation.clips.size(), 5u);
  EXPECT_FALSE(notAsked.hasJumpClips);
}

TEST(SkinnedBaking, SlowMotionsKeepTheDefaultSpeeds) {
  Creature creature;
  creature.motion(creature.table.cycles, key(5), kWalk, 2, 8.0f, 0.05f);
  // Walk at 0.05 is too slow and keeps the 1.2 default; Run at -5.0 counts by its magnitude,
  // giving 5.0.
  creature.motion(creature.table.cycles, key(7), kRun, 2, 8.0f, -5.0f);  // backwards still counts
  BakedModel model;
  ASSERT_TRUE(creature.bake(model, nullptr));
  EXPECT_EQ(model.walkSpeed, 1.2f);
  EXPECT_EQ(model.runSpeed, 5.0f);
}

TEST(SkinnedBaking, TakesTheFirstCandidateTableWithAllThreeCycles) {
  Creature creature;
  // Without Run the setup's own table fails the three-cycle test.
  creature.table.cycles.erase(key(7));
  MotionTable other;
  other.id = 0x09000002;
  other.defaultStyle = kStyle;
  for (const uint16_t command : {3, 5, 7}) {
    // Tags 4003, 4005 and 4007 mark which table's cycles were baked.
    creature.motion(other.cycles, key(command), 4000.0f + command, 2, 30.0f);
  }
  creature.otherTables.push_back(other);
  BakedModel model;
  ASSERT_TRUE(creature.bake(model, nullptr));
  EXPECT_EQ(model.motionTableId, 0x09000002u);
  EXPECT_EQ(firstX(model, kSlotRun), 4007.0f);
  // Death then comes from the chosen table, which has no links, so it falls back.
  EXPECT_FALSE(model.hasDeath);  // that table has no links
}

TEST(SkinnedBaking, OverridesReachTheGeometry) {
  Creature creature;
  creature.objects.push_back(triangle(0x01000002, 5));
  ModelOverrides overrides;
  // Part 1 draws the five-corner object instead of the setup's triangle.
  overrides.partMap[1] = 0x01000002;
  BakedModel model;
  ASSERT_TRUE(creature.bake(model, nullptr, 0, false, &overrides));
  EXPECT_EQ(model.vertices.size(), 8u);  // part 0's 3 corners and part 1's 5
  // Each vertex carries the index of its part as a float.
  EXPECT_EQ(model.vertices.back().part, 1.0f);
}

TEST(SkinnedBaking, FailuresNameTheModelAndTheReason) {
  struct Case {
    const char* error;
    void (*change)(Creature&);
  };
  const Case cases[] = {
      {"Stalwart: setup not found", [](Creature& c) { c.withSetup = false; }},
      {"Stalwart: no motion table with Ready/Walk/Run cycles",
       [](Creature& c) { c.table.cycles.erase(key(7)); }},
      {"Stalwart: failed to bake all clips",
       [](Creature& c) { c.table.cycles[key(5)].anims[0].animId = 0x03000999; }},
      // A framerate this small asks for 1000 seconds of rows.
      {"Stalwart: failed to bake all clips",
       [](Creature& c) { c.motion(c.table.cycles, key(5), kWalk, 2, 0.002f); }},
      {"Stalwart: failed to bake all clips",
       [](Creature& c) {
         c.motion(c.table.cycles, key(5), kWalk, 2, std::numeric_limits<float>::quiet_NaN());
       }},
      {"Stalwart: no geometry", [](Creature& c) { c.objects.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Creature creature;
    c.change(creature);
    BakedModel model;
    std::string error;
    EXPECT_FALSE(creature.bake(model, &error));
    EXPECT_EQ(error, c.error);
    // The bake must also fail when no error text is wanted.
    EXPECT_FALSE(creature.bake(model, nullptr));
  }
}

TEST(SkinnedBaking, ABakeIntoABakedModelStartsAfresh) {
  const Creature creature;
  BakedModel model;
  ASSERT_TRUE(creature.bake(model, nullptr, 0, true));
  ASSERT_TRUE(model.hasJumpClips);
  // Set by hand to show that the next bake clears part boxes.
  model.partBoxes = {{0, 0, 0, 1, 1, 1}};
  ASSERT_TRUE(creature.bake(model, nullptr, 0, false));
  EXPECT_FALSE(model.hasJumpClips);
  EXPECT_EQ(model.animation.clips.size(), 5u);
  // Slots 5 to 9 must be reset to -1, not left pointing at the clips of the earlier jump bake.
  EXPECT_EQ(model.clipSlots, (std::array<int32_t, kClipSlotCount>{0, 1, 2, 3, 4, -1, -1, -1, -1, -1}))
      << "no slot points past the clip list";
  EXPECT_TRUE(model.partBoxes.empty());

  // A failed bake leaves nothing of the earlier one behind either.
  Creature broken;
  broken.table.cycles.erase(key(7));
  // A failed bake still clears the clips and the slots of the earlier successful one.
  EXPECT_FALSE(broken.bake(model, nullptr));
  EXPECT_TRUE(model.animation.clips.empty());
  EXPECT_EQ(model.clipSlots[0], -1);
}

}  // namespace
}  // namespace ve

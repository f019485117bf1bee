// The run's instances: projectiles and their afterimages, gems, the portal, lifestones with their
// ring and sparks, and the player's pose.
#include "app/run_scene_instances.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "render/baked_model.hpp"
#include "run/angle.hpp"
#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

// Ids that the lookup below answers. Each test reads the instances drawn with a model from the
// list stored under that model's id, so one id can collect several kinds of instance; the
// lifestone tests find both ring motes and sparks under kGem.
constexpr uint32_t kBolt = 0x02000100, kSpark = 0x02000101, kGem = 0x02000179, kPortal = 0x02001541,
                   kStone = 0x02000200;

// Each plane has a zero normal and distance 1, so every point scores 1 against every plane and
// nothing is culled. The culling checks swap in one real plane to show the opposite.
FrustumPlanes openPlanes() {
  FrustumPlanes planes{};
  for (FrustumPlane& p : planes) p = {0.0f, 0.0f, 0.0f, 1.0f};
  return planes;
}

// Static models by id: a 2 x 2 x 3 m box for the lifestone, plain models for the rest.
struct Models {
  BakedModel bolt, spark, gem, portal, stone;
  Models() {
    // The part box spans -1..1 on both ground axes and 0..3 in height around the stone's origin.
    // That is what lets the camera test put the eye 0.2 m off centre and 1 m up inside it.
    stone.partBoxes = {{-1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 3.0f}};
    stone.radius = 1.0f;
    stone.height = 3.0f;
  }
  // The returned function keeps a pointer to this object, so a Models must outlive every lookup
  // made from it. With withGem false the gem id answers nullptr, which the gem test uses to stand
  // for a pickup without a model.
  StaticModelLookup lookup(bool withGem = true) {
    return [this, withGem](uint32_t id) -> const BakedModel* {
      switch (id) {
        case kBolt:
          return &bolt;
        case kSpark:
          return &spark;
        case kGem:
          return withGem ? &gem : nullptr;
        case kPortal:
          return &portal;
        case kStone:
          return &stone;
        default:
          return nullptr;
      }
    };
  }
};

// The pool row carries height in y, while the instances it yields carry height in z and the row's
// z as their y. The checks below expect x 10, y 20 and a height near 1.5.
ProjectileRow projectile(uint8_t ability, bool hostile) {
  ProjectileRow row;
  row.x = 10.0f;
  row.z = 20.0f;
  row.y = 1.5f;
  row.vx = 4.0f;
  row.vz = 0.0f;
  row.vy = 2.0f;
  row.yaw = 0.5f;
  row.ability = ability;
  row.hostile = hostile ? 1 : 0;
  return row;
}

// Row 0 is a missile drawn with the bolt model at scale 0.9, and row 1 draws the spark sprite at
// scale 2 with a trail of 3. Projectiles pick a row by ability index, so 0 and 1 are the only
// valid indices here.
std::vector<AbilityDef> abilities() {
  AbilityDef bolt;
  bolt.model = kBolt;
  bolt.tint = {0.5f, 0.6f, 0.7f};
  bolt.modelScale = 0.9f;
  bolt.schoolMissile = true;
  AbilityDef sparkle;
  sparkle.sprite = kSpark;
  sparkle.spriteScale = 2.0f;
  sparkle.trail = 3;
  sparkle.tint = {1.0f, 0.5f, 0.25f};
  return {bolt, sparkle};
}

TEST(ProjectileInstances, AHostileBoltInAHordeRunBorrowsTheFirstModel) {
  ProjectilePool pool;
  pool.reset();
  pool.push(projectile(1, true));  // hostile: its ability row is ignored in a horde run
  Models models;
  StaticInstanceLists lists;
  // With the bout flag false, the hostile projectile ignores ability 1 and takes the first row's
  // model at scale 0.7 with a hostile tint. It sinks by 0.3 × scale, 0.21 here, and with no
  // missile row it spins: its yaw gains 12 at t = 2.
  addProjectileInstances(pool, abilities(), false, 2.0f, 0.0f, openPlanes(), models.lookup(), lists);
  ASSERT_EQ(lists[kBolt].size(), 1u);
  EXPECT_TRUE(lists[kSpark].empty());
  const ModelInstance& m = lists[kBolt][0];
  EXPECT_FLOAT_EQ(m.scale, 0.7f);
  EXPECT_FLOAT_EQ(m.tintR, 1.6f);
  EXPECT_FLOAT_EQ(m.tintG, 0.32f);
  EXPECT_FLOAT_EQ(m.tintB, 0.64f);
  EXPECT_FLOAT_EQ(m.x, 10.0f);
  EXPECT_FLOAT_EQ(m.y, 20.0f);
  EXPECT_FLOAT_EQ(m.z, 1.5f - 0.21f);
  EXPECT_FLOAT_EQ(m.yaw, 0.5f + 12.0f);  // spins without a missile row

  // In a Pit bout the hostile projectile keeps its row: the sprite, tinted hostile.
  lists.clear();
  // The bout flag is now true, so the sprite row is kept: 1 sprite plus 3 afterimages. Its red is
  // the hostile 1.2, scaled by the same 2.2 that the player's sprites get.
  addProjectileInstances(pool, abilities(), true, 2.0f, 0.0f, openPlanes(), models.lookup(), lists);
  ASSERT_EQ(lists[kSpark].size(), 4u);
  EXPECT_FLOAT_EQ(lists[kSpark][0].tintR, 1.2f * 2.2f);
}

// A player missile keeps the projectile's own yaw 0.5 with no spin, uses its row's scale 0.9 and
// tint times 1.6, and sinks by 0.3 × 0.9 = 0.27.
TEST(ProjectileInstances, MissilesKeepTheirYawAndUseTheirTint) {
  ProjectilePool pool;
  pool.reset();
  pool.push(projectile(0, false));
  Models models;
  StaticInstanceLists lists;
  addProjectileInstances(pool, abilities(), false, 2.0f, 0.0f, openPlanes(), models.lookup(), lists);
  ASSERT_EQ(lists[kBolt].size(), 1u);
  const ModelInstance& m = lists[kBolt][0];
  EXPECT_FLOAT_EQ(m.yaw, 0.5f);
  EXPECT_FLOAT_EQ(m.scale, 0.9f);
  EXPECT_FLOAT_EQ(m.tintG, 0.6f * 1.6f);
  EXPECT_FLOAT_EQ(m.z, 1.5f - 0.27f);
}

TEST(ProjectileInstances, ATrailOfThreeDrawsFourShrinkingDimmingAfterimages) {
  ProjectilePool pool;
  pool.reset();
  pool.push(projectile(1, false));
  Models models;
  StaticInstanceLists lists;
  const float t = 1.0f, yaw = 0.3f;
  // Afterimage k steps back along the velocity by 0.035·k, shrinks by 0.14 per step and flickers
  // with s = sin(30t + k). For k = 1 it sits at x 9.86, has size factor e = 0.86 × 2 = 1.72 and
  // red 2.2 / 1.8 ≈ 1.22. For k = 3 its red is 2.2 / 3.4 ≈ 0.65. Every sprite faces the camera, at
  // the camera yaw plus half of kHalfTurn.
  addProjectileInstances(pool, abilities(), false, t, yaw, openPlanes(), models.lookup(), lists);
  const std::vector<ModelInstance>& sprites = lists[kSpark];
  ASSERT_EQ(sprites.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    const float fk = static_cast<float>(k);
    const float s = std::sin(30.0f * t + 0.0f + fk);
    const float e = (1.0f - 0.14f * fk) * 2.0f;
    EXPECT_FLOAT_EQ(sprites[k].scale, (0.9f + 0.1f * s) * e);
    EXPECT_FLOAT_EQ(sprites[k].x, 10.0f - 0.035f * fk * 4.0f);
    EXPECT_FLOAT_EQ(sprites[k].z, 1.5f - 0.035f * fk * 2.0f - e * (0.27f + 0.03f * s));
    EXPECT_FLOAT_EQ(sprites[k].yaw, yaw + kHalfTurn / 2);
    EXPECT_FLOAT_EQ(sprites[k].tintR, 2.2f / (0.8f * fk + 1.0f));
    if (k > 0) {
      EXPECT_LT(sprites[k].tintR, sprites[k - 1].tintR);
    }
  }
}

TEST(ProjectileInstances, WithoutAbilityRowsNothingIsBorrowedAndCulledOnesAreSkipped) {
  ProjectilePool pool;
  pool.reset();
  pool.push(projectile(0, true));
  Models models;
  StaticInstanceLists lists;
  // With an empty ability table there is no first model to borrow, so even a hostile horde
  // projectile adds nothing. The lists are not cleared before the next call because they hold only
  // empty entries.
  addProjectileInstances(pool, {}, false, 0.0f, 0.0f, openPlanes(), models.lookup(), lists);
  for (const auto& [id, list] : lists) EXPECT_TRUE(list.empty()) << id;

  FrustumPlanes planes = openPlanes();
  planes[0] = {1.0f, 0.0f, 0.0f, -12.0f};  // x >= 12: the bolt at x = 10 with radius 1 is out
  addProjectileInstances(pool, abilities(), false, 0.0f, 0.0f, planes, models.lookup(), lists);
  EXPECT_TRUE(lists[kBolt].empty());
}

TEST(BoutProjectileInstances, SpritesTrailAlongTheDirectionAndModelsKeepTheirRowOnly) {
  std::vector<AbilityDef> rows = abilities();
  rows[1].speed = 10.0f;
  const float t = 1.0f, cameraYaw = 0.3f, direction = kHalfTurn / 2;  // travelling along +y
  // Ground x, ground y, height, as the snapshot carries them.
  const std::vector<BoutProjectile> projectiles = {
      {.x = 10.0f, .y = 20.0f, .z = 1.5f, .direction = direction, .ability = 1, .flag = 0},
      {.x = 10.0f, .y = 20.0f, .z = 1.5f, .direction = direction, .ability = 1, .flag = 1},  // hostile tint
      {.x = 5.0f, .y = 6.0f, .z = 1.0f, .direction = 0.25f, .ability = 0, .flag = 0},       // the bolt model
      {.x = 5.0f, .y = 6.0f, .z = 1.0f, .direction = 0.0f, .ability = 2, .flag = 0},        // past the table
  };
  Models models;
  StaticInstanceLists lists;
  // Bout projectiles carry a ground angle rather than a velocity. Afterimages step back along that
  // angle by 0.035·k × the row's speed 10 (k = 2 gives y = 20 − 0.7 = 19.3). With no vertical
  // speed they only take the sprite's own drop e·(0.27 + 0.03s).
  addBoutProjectileInstances(projectiles, rows, t, cameraYaw, openPlanes(), models.lookup(), lists);

  const std::vector<ModelInstance>& sprites = lists[kSpark];
  // That is 1 + 3 sprites for each of the first two projectiles. The bolt row adds a model
  // instead, and ability 2, past the two-row table, adds nothing.
  ASSERT_EQ(sprites.size(), 8u);  // two projectiles, trail 3
  for (size_t k = 0; k < 4; ++k) {
    const float fk = static_cast<float>(k);
    const float s = std::sin(30.0f * t + fk);
    const float e = (1.0f - 0.14f * fk) * 2.0f;
    EXPECT_NEAR(sprites[k].x, 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(sprites[k].y, 20.0f - 0.035f * fk * 10.0f);
    EXPECT_FLOAT_EQ(sprites[k].z, 1.5f - e * (0.27f + 0.03f * s));
    EXPECT_FLOAT_EQ(sprites[k].yaw, cameraYaw + kHalfTurn / 2);
    EXPECT_FLOAT_EQ(sprites[k].tintR, 1.0f * 2.2f / (0.8f * fk + 1.0f));
  }
  // Index 4 is the first sprite of the hostile projectile. Its tint is replaced by the hostile 1.2
  // and 0.35 rather than scaled from the row's 1.0 and 0.5.
  EXPECT_FLOAT_EQ(sprites[4].tintR, 1.2f * 2.2f);
  EXPECT_FLOAT_EQ(sprites[4].tintG, 0.35f * 2.2f);

  ASSERT_EQ(lists[kBolt].size(), 1u);
  const ModelInstance& bolt = lists[kBolt][0];
  EXPECT_FLOAT_EQ(bolt.x, 5.0f);
  EXPECT_FLOAT_EQ(bolt.y, 6.0f);
  EXPECT_FLOAT_EQ(bolt.z, 1.0f - 0.3f * 0.9f);
  EXPECT_FLOAT_EQ(bolt.yaw, 0.25f - kHalfTurn / 2);  // facing its travel; a missile does not spin
  EXPECT_FLOAT_EQ(bolt.tintB, 0.7f * 1.6f);

  // No borrowed model: a row without a model of its own draws nothing; culled ones are skipped.
  rows[0].model = 0;
  lists.clear();
  addBoutProjectileInstances(projectiles, rows, t, cameraYaw, openPlanes(), models.lookup(), lists);
  // With model 0, row 0 draws nothing, and unlike the horde run no other row's model is taken in
  // its place.
  EXPECT_TRUE(lists[kBolt].empty());
  FrustumPlanes planes = openPlanes();
  planes[0] = {1.0f, 0.0f, 0.0f, -12.0f};  // x >= 12: everything here is out
  lists.clear();
  // A fresh ability table restores row 0's model, so the empty lists here come from the plane
  // alone. Every projectile sits at x 10 or 5, short of 12.
  addBoutProjectileInstances(projectiles, abilities(), t, cameraYaw, planes, models.lookup(), lists);
  for (const auto& [id, list] : lists) EXPECT_TRUE(list.empty()) << id;
}

// One sprite and its afterimages, however long a row's trail claims to be: at most the 16 the
// rules allow, also for a row that never went through their check.
TEST(BoutProjectileInstances, ATrailIsNeverLongerThanTheRulesAllow) {
  // Each pair is a trail length and the number of sprites expected: trail + 1, capped at 17.
  // UINT32_MAX also checks that a trail whose count plus one would wrap to 0 in 32 bits still
  // draws the cap.
  const std::pair<uint32_t, size_t> cases[] = {{0, 1}, {3, 4}, {16, 17}, {17, 17}, {UINT32_MAX, 17}};
  for (const auto& [trail, drawn] : cases) {
    std::vector<AbilityDef> rows = abilities();
    rows[1].trail = trail;
    Models models;
    StaticInstanceLists lists;
    // Models and lists are rebuilt for each case, so counts from earlier cases never add up.
    addBoutProjectileInstances({{.x = 10.0f, .y = 20.0f, .z = 1.5f, .direction = 0.0f, .ability = 1, .flag = 0}},
                               rows, 1.0f, 0.0f, openPlanes(), models.lookup(), lists);
    EXPECT_EQ(lists[kSpark].size(), drawn) << trail;
  }
}

TEST(BoutProjectileInstances, AMissileModelPointsAlongItsAngleOfTravel) {
  // A model's nose is its +y; turned by yaw it points along (-sin yaw, cos yaw), as the run's
  // missiles, whose yaw is atan2(-vx, vz), point along their velocity.
  Models models;
  // The angles lie on both sides of zero. At direction 0 the checks demand -sin yaw = 1 and cos
  // yaw = 0, which is a nose along +x.
  for (const float direction : {0.0f, 0.25f, kHalfTurn / 2, 2.5f, -2.0f}) {
    const std::vector<BoutProjectile> projectiles = {
        {.x = 5.0f, .y = 6.0f, .z = 1.0f, .direction = direction, .ability = 0, .flag = 0}};
    StaticInstanceLists lists;
    addBoutProjectileInstances(projectiles, abilities(), 1.0f, 0.3f, openPlanes(), models.lookup(), lists);
    ASSERT_EQ(lists[kBolt].size(), 1u);
    const float yaw = lists[kBolt][0].yaw;
    EXPECT_NEAR(-std::sin(yaw), std::cos(direction), 1e-5f) << direction;
    EXPECT_NEAR(std::cos(yaw), std::sin(direction), 1e-5f) << direction;
  }
}

TEST(GemInstances, BobAndTurnAndEliteGemsAreLargerAndPinker) {
  GemPool gems;
  gems.reset();
  gems.drop(5.0f, 6.0f, 1.0f, 1.0f, false);
  gems.drop(7.0f, 8.0f, 2.0f, 1.0f, true);
  GameConfig::Pickup pickup;
  Models models;
  StaticInstanceLists lists;
  addGemInstances(gems, pickup, 1.0f, openPlanes(), models.lookup(false), lists);
  // With no pickup model the call adds no entry at all, not even an empty list. The next call
  // reuses the same lists.
  EXPECT_TRUE(lists.empty());  // no pickup model: nothing
  addGemInstances(gems, pickup, 1.0f, openPlanes(), models.lookup(), lists);
  ASSERT_EQ(lists[kGem].size(), 2u);
  const ModelInstance& plain = lists[kGem][0];
  const ModelInstance& elite = lists[kGem][1];
  EXPECT_FLOAT_EQ(plain.z, 1.0f + 0.35f + 0.12f * std::sin(3.0f));
  // Both gems are read at t = 1, yet their yaws differ (2 and 3), so each gem's turn depends on
  // more than the clock.
  EXPECT_FLOAT_EQ(plain.yaw, 2.0f);
  EXPECT_FLOAT_EQ(plain.scale, pickup.scale);
  EXPECT_FLOAT_EQ(plain.tintR, 0.9f);
  EXPECT_FLOAT_EQ(elite.yaw, 3.0f);
  EXPECT_FLOAT_EQ(elite.scale, pickup.eliteScale);
  // Elite gems take eliteScale and a tint of 1.6 red and 1.2 green, against the plain gem's 0.9
  // red.
  EXPECT_FLOAT_EQ(elite.tintR, 1.6f);
  EXPECT_FLOAT_EQ(elite.tintG, 1.2f);
}

TEST(PortalInstance, OnlyWhileOpenOnTheGround) {
  test::RunWorld w(test::quietRules(), RunSetup{});
  MapData map = test::flatMap(100, 3.0f);
  Models models;
  StaticInstanceLists lists;
  // A closed portal adds nothing. Once open at (40, 45) it stands on the ground, so its z is the
  // flat map's height 3; the portal itself stores only two coordinates.
  addPortalInstance(*w.run, map, kPortal, 0.0f, models.lookup(), lists);
  EXPECT_TRUE(lists[kPortal].empty());
  w.run->portalOpen = 1;
  w.run->portal = {40.0f, 45.0f};
  addPortalInstance(*w.run, map, kPortal, 0.0f, models.lookup(), lists);
  ASSERT_EQ(lists[kPortal].size(), 1u);
  const ModelInstance& p = lists[kPortal][0];
  EXPECT_FLOAT_EQ(p.z, 3.0f);
  EXPECT_FLOAT_EQ(p.scale, 1.3f);
  EXPECT_FLOAT_EQ(p.tintR, 0.8f * 1.2f);
}

class LifestoneInstances : public ::testing::Test {
 protected:
  // There is one lifestone at (30, 40), both as a map placement and as a run lifestone, on ground
  // height 0. The player is 60 m away on each axis, so the proximity ring stays hidden, and the
  // eye is 20 m up, outside the stone's box.
  LifestoneInstances() {
    map_ = test::flatMap(100, 0.0f);
    Placement stone;
    stone.model = kStone;
    stone.x = 30.0f;
    stone.z = 40.0f;
    stone.category = PlacementCategory::Lifestone;
    map_.placements = {stone};
    RunSetup setup;
    setup.lifestones = {{30.0f, 40.0f}};
    world_ = std::make_unique<test::RunWorld>(test::quietRules(), setup);
    view_.t = 0.0f;
    view_.playerX = 90.0f;  // far away
    view_.playerZ = 90.0f;
    view_.eyeX = 0.0f;
    view_.eyeY = 0.0f;
    view_.eyeZ = 20.0f;
  }
  LifestoneState& stone() { return world_->run->lifestones[0]; }
  // Clears the lists each time so every build shows only the current state. The count it returns
  // is 1 in the camera-inside test while the stone is hidden, and 0 in the other checks.
  int32_t build() {
    lists_.clear();
    return addLifestoneInstances(*world_->run, map_, world_->rules, view_, openPlanes(), models_.lookup(),
                                 lists_);
  }

  MapData map_;
  std::unique_ptr<test::RunWorld> world_;
  LifestoneView view_;
  Models models_;
  StaticInstanceLists lists_;
};

// Motes and sparks are both drawn with the gem model, so an empty gem list means no ring and no
// sparks. The used, cooling stone's red is 0.35 × 0.85.
TEST_F(LifestoneInstances, AUsedCoolingStoneIsDimWithoutRingOrSparks) {
  stone().used = 1;
  stone().cooldown = 10.0f;
  EXPECT_EQ(build(), 0);
  ASSERT_EQ(lists_[kStone].size(), 1u);
  EXPECT_FLOAT_EQ(lists_[kStone][0].tintR, 0.35f * 0.85f);
  EXPECT_TRUE(lists_[kGem].empty());
  // Glowing after its use it throws 36 sparks but still shows no ring.
  stone().glow = 1.5f;
  build();
  EXPECT_EQ(lists_[kGem].size(), 36u);
}

TEST_F(LifestoneInstances, AReadyStoneShowsItsRingOnlyWhenThePlayerIsNear) {
  build();
  EXPECT_TRUE(lists_[kGem].empty());
  view_.playerX = 33.0f;  // 3 m: inside 6 x radius² (radius 3)
  view_.playerZ = 40.0f;
  build();
  // There are 28 ring motes. The first sits at the stone's x plus the radius 3 (x 33) and 0.12
  // above the flat ground.
  ASSERT_EQ(lists_[kGem].size(), 28u);
  EXPECT_FLOAT_EQ(lists_[kGem][0].scale, 0.3f);  // nothing charged: every mote dim
  EXPECT_FLOAT_EQ(lists_[kGem][0].x, 33.0f);
  EXPECT_FLOAT_EQ(lists_[kGem][0].z, 0.12f);
  EXPECT_FLOAT_EQ(lists_[kStone][0].tintB, 0.9f * 1.3f);
}

TEST_F(LifestoneInstances, AFullyChargedStoneLightsEveryMoteAndThrowsTwentyFourSparks) {
  // A charged stone shows its ring even with the player 60 m away, where the fixture leaves them.
  stone().charge = world_->rules.lifestone.chargeSeconds;
  build();
  // That is 28 motes plus 24 sparks.
  ASSERT_EQ(lists_[kGem].size(), 28u + 24u);
  for (size_t j = 0; j < 28; ++j) EXPECT_FLOAT_EQ(lists_[kGem][j].scale, 0.5f) << j;
  // Half charged: round(14) lit motes and 6 + 9 sparks.
  stone().charge = world_->rules.lifestone.chargeSeconds * 0.5f;
  build();
  ASSERT_EQ(lists_[kGem].size(), 28u + 15u);
  // Motes light in order. At half charge, indices 0 to 13 are lit at scale 0.5 and index 14 onward
  // stays dim at 0.3.
  EXPECT_FLOAT_EQ(lists_[kGem][13].scale, 0.5f);
  EXPECT_FLOAT_EQ(lists_[kGem][14].scale, 0.3f);
}

TEST_F(LifestoneInstances, WithTheCameraInsideTheStoneVanishesButItsRingStays) {
  stone().charge = 1.0f;
  // The eye at (30.2, 40, 1) is 0.2 m off the stone's centre and 1 m up, inside its 2 × 2 × 3 box.
  // A charge of 1 keeps the ring drawn, so the gem list shows that only the stone is dropped.
  view_.eyeX = 30.2f;
  view_.eyeY = 40.0f;
  view_.eyeZ = 1.0f;
  EXPECT_EQ(build(), 1);
  EXPECT_TRUE(lists_[kStone].empty());
  EXPECT_FALSE(lists_[kGem].empty());
  view_.insideCull = false;
  EXPECT_EQ(build(), 0);
  EXPECT_EQ(lists_[kStone].size(), 1u);
}

// A player model with every clip slot filled: clip k lasts k + 1 seconds over ten rows.
BakedModel playerModel(bool jumpClips) {
  BakedModel model;
  // Clip k spans rows 10k to 10k + 9 and lasts k + 1 s, and slot k points at clip k. A slot's clip
  // length is therefore its index plus one.
  for (int32_t k = 0; k < kClipSlotCount; ++k) {
    AnimClip clip;
    clip.firstRow = static_cast<uint32_t>(10 * k);
    clip.frameCount = 10;
    clip.duration = static_cast<float>(k + 1);
    model.animation.clips.push_back(clip);
    model.clipSlots[static_cast<size_t>(k)] = k;
  }
  model.hasJumpClips = jumpClips;
  model.hasDeath = true;
  model.hasAction = true;
  model.runSpeed = 4.0f;
  return model;
}

TEST(FigurePose, RunningStandingJumpingAndLanding) {
  test::RunWorld w(test::quietRules(), RunSetup{});
  Simulation& sim = w.sim();
  const BakedModel model = playerModel(true);
  PlayerAnimation animation;

  sim.playerAnimState = 2;
  sim.moveSpeed = 8.0f;
  sim.playerAnimTime = 0.5f;
  // Animation state 2 at move speed 8, against the model's run speed 4, plays at double rate: 0.5
  // s of animation time becomes 1.0.
  FigurePose pose = playerPose(model, sim, *w.run, w.rules, 0.016f, 0.0f, animation);
  EXPECT_EQ(pose.slot, kSlotRun);
  EXPECT_FLOAT_EQ(pose.time, 1.0f);  // double rate at twice the model's run speed

  // A jump: Launch for its duration, then Falling.
  w.run->jumpCount = 1;
  sim.grounded = false;
  pose = playerPose(model, sim, *w.run, w.rules, 0.5f, 0.0f, animation);
  EXPECT_EQ(pose.slot, kSlotLaunch);
  EXPECT_FLOAT_EQ(pose.time, 0.5f);
  // Fifteen steps of 0.5 s make 7.5 s in the air. The expected Falling time is that total minus
  // the 7 s spent before it.
  for (int i = 0; i < 14; ++i) pose = playerPose(model, sim, *w.run, w.rules, 0.5f, 0.0f, animation);
  EXPECT_EQ(pose.slot, kSlotFalling);
  EXPECT_FLOAT_EQ(pose.time, 7.5f - 7.0f);

  // Landing while running plays LandRun; from a standstill Land.
  sim.grounded = true;
  // Landing on the next step while still in the running state gives LandRun, timed from the
  // landing at 0.1 s.
  pose = playerPose(model, sim, *w.run, w.rules, 0.1f, 0.0f, animation);
  EXPECT_EQ(pose.slot, kSlotLandRun);
  EXPECT_FLOAT_EQ(pose.time, 0.1f);
  // One airborne step followed by a grounded step in standing state 0 gives Land. A hundred more
  // steps of 0.1 s let it finish and return to Ready.
  sim.grounded = false;
  playerPose(model, sim, *w.run, w.rules, 0.1f, 0.0f, animation);
  sim.grounded = true;
  sim.playerAnimState = 0;
  pose = playerPose(model, sim, *w.run, w.rules, 0.1f, 0.0f, animation);
  EXPECT_EQ(pose.slot, kSlotLand);
  for (int i = 0; i < 100; ++i) pose = playerPose(model, sim, *w.run, w.rules, 0.1f, 0.0f, animation);
  EXPECT_EQ(pose.slot, kSlotReady);

  // Charging a jump: Crouch frozen at the charge.
  w.run->jumpCharge = 0.5f;
  pose = playerPose(model, sim, *w.run, w.rules, 0.1f, 0.0f, animation);
  EXPECT_EQ(pose.slot, kSlotCrouch);
  // The crouch time scales with the charge, 6 × 0.5 × 0.98 here, instead of advancing with the 0.1
  // s step.
  EXPECT_FLOAT_EQ(pose.time, 6.0f * 0.5f * 0.98f);
  w.run->jumpCharge = 0.0f;

  // Casting while standing: the action clip.
  w.run->castSeconds = 0.2f;
  pose = playerPose(model, sim, *w.run, w.rules, 0.1f, 0.0f, animation);
  EXPECT_EQ(pose.slot, kSlotAction);
  EXPECT_FLOAT_EQ(pose.time, 0.25f);
}

TEST(FigurePose, WithoutJumpClipsAndWhenDying) {
  test::RunWorld w(test::quietRules(), RunSetup{});
  Simulation& sim = w.sim();
  PlayerAnimation animation;
  const BakedModel plain = playerModel(false);
  sim.grounded = false;
  FigurePose pose = playerPose(plain, sim, *w.run, w.rules, 0.1f, 0.0f, animation);
  // Without jump clips an airborne player keeps the Run slot.
  EXPECT_EQ(pose.slot, kSlotRun);
  EXPECT_FLOAT_EQ(pose.time, 3.0f * 0.3f);

  w.run->forfeit();  // dying
  ASSERT_EQ(w.run->state, kRunDying);
  // The sixth argument is the death clock. At 1.5 s the Death clip plays at 1.5; at 10 s it holds
  // at 4 × 0.98 = 3.92, short of the clip's end.
  pose = playerPose(plain, sim, *w.run, w.rules, 0.1f, 1.5f, animation);
  EXPECT_EQ(pose.slot, kSlotDeath);
  EXPECT_FLOAT_EQ(pose.time, 1.5f);
  pose = playerPose(plain, sim, *w.run, w.rules, 0.1f, 10.0f, animation);
  EXPECT_FLOAT_EQ(pose.time, 4.0f * 0.98f);
  w.rules.animations.playerDeath.horde = false;
  sim.grounded = true;
  // With playerDeath.horde off, a dying player on the ground shows Ready, not Death.
  pose = playerPose(plain, sim, *w.run, w.rules, 0.1f, 10.0f, animation);
  EXPECT_EQ(pose.slot, kSlotReady);
}

TEST(PlayerInstance, InterpolatesTheFacingThroughPiAndSetsTheRows) {
  Simulation sim(nullptr);
  sim.playerPrevFacing = 3.1f;
  sim.playerFacing = -3.1f;
  const BakedModel model = playerModel(true);
  // Facing goes from 3.1 to -3.1 at blend 0.5. Taking the short way round through ±kHalfTurn gives
  // |yaw| = kHalfTurn, where a plain average would give 0.
  const ModelInstance instance = playerInstance(model, sim, 0.5f, 1.0f, 2.0f, 3.0f, {kSlotRun, 0.45f});
  EXPECT_NEAR(std::fabs(instance.yaw), kHalfTurn, 1e-5f);
  EXPECT_FLOAT_EQ(instance.x, 1.0f);
  EXPECT_FLOAT_EQ(instance.z, 3.0f);
  // Slot 2: rows 20.., 3 s over 10 rows: t = 0.45 is 1.5 rows in.
  EXPECT_FLOAT_EQ(instance.rowA, 21.0f);
  EXPECT_FLOAT_EQ(instance.rowB, 22.0f);
  EXPECT_NEAR(instance.blend, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace ve

/*
 * Feeds perceiveClone a hand-built bout of clone and player positions, health, ability levels,
 * cooldowns, derived stats and projectiles, and checks the perception it derives. Covered are the
 * skill factor from attributes and training, distance and leash, melee against a preferred ranged
 * distance, the choice of ready ability by expected damage over cooldown, heals, dodging the
 * soonest threatening player projectile, and the movement vector for each kind of move.
 * Bout::perceive has to run after the abilities are set, because it sizes levels and cooldowns to
 * them.
 */
#include "run/clone_perception.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ve {
namespace {

// School flags come from one word; any other word, such as "life", sets none of the three.
AbilityDef perceivedAbility(const char* school, AbilityKind kind, float range, float cooldown,
                   std::vector<uint32_t> spells = {}) {
  AbilityDef a;
  a.schoolWar = std::string(school) == "war";
  a.schoolMelee = std::string(school) == "melee";
  a.schoolMissile = std::string(school) == "missile";
  a.kind = kind;
  a.range = range;
  a.cooldown = cooldown;
  a.spells = std::move(spells);
  return a;
}

SpellDef spell(int32_t id, float base, float variance, uint32_t projectiles = 1) {
  SpellDef s;
  s.id = id;
  s.baseIntensity = base;
  s.variance = variance;
  s.numProjectiles = projectiles;
  return s;
}

// A clone whose war magic is exactly at the reference skill (factor 1): (Focus + Self) / 4
// + specialised bonus 10 = 60.
struct Bout {
  GameConfig config;
  PitTuning pit;
  DerivedStats stats;
  std::vector<int32_t> levels;
  std::vector<float> cooldowns;
  ProjectilePool projectiles;
  CloneSituation seen;

  // Attributes 120 and 80 with war specialised give the skill of 60 that the struct's comment
  // works out.
  Bout() {
    stats.attributes = {0, 0, 0, 0, 120, 80};
    stats.warSpecialized = true;
    seen.present = true;
    seen.clone = {0, 0};
    // The player starts 5 m from the clone along z.
    seen.player = {0, 5};
    seen.health = 80;
    seen.maxHealth = 200;
  }

  ClonePerception perceive() {
    // Abilities added since the last call get level 1 and no cooldown; values a test has already
    // set keep their places, since resize only appends.
    levels.resize(config.abilities.size(), 1);
    cooldowns.resize(config.abilities.size(), 0.0f);
    seen.abilityLevels = levels;
    seen.cooldowns = cooldowns;
    // The perception reads the bout's own stats and projectile pool through these pointers.
    seen.stats = &stats;
    seen.projectiles = &projectiles;
    return perceiveClone(config, pit, seen);
  }
};

TEST(ClonePerception, WithoutACloneTheDefaultsStay) {
  Bout bout;
  bout.config.abilities = {perceivedAbility("missile", AbilityKind::Shot, 20, 1)};
  bout.seen.present = false;
  const ClonePerception p = bout.perceive();
  // With no clone present every field stays at its default, distance 10 and no ready ability among
  // them, even though an ability is configured.
  EXPECT_EQ(p, ClonePerception{});
  EXPECT_FLOAT_EQ(p.distance, 10.0f);
  EXPECT_EQ(p.readyAbility, -1);
}

TEST(ClonePerception, SkillFactor) {
  GameConfig config;  // reference 60, 0.006 per point
  DerivedStats stats;
  stats.attributes = {0, 0, 0, 0, 120, 80};
  stats.warSpecialized = true;
  stats.lifeSpecialized = false;
  stats.lifeTrained = true;
  stats.lifeRanks = 20;
  // Specialised war skill (120 + 80) / 4 + 10 = 60 equals the reference, so the factor is 1;
  // trained life with 20 ranks reaches 75, 15 points over, adding 15 x 0.006.
  EXPECT_FLOAT_EQ(cloneSkillFactor(config, stats, true), 1.0f);
  EXPECT_FLOAT_EQ(cloneSkillFactor(config, stats, false), 1.0f + 15.0f * 0.006f);  // 50 + 5 + 20
  stats.lifeTrained = false;
  // Without the life training the skill falls to 10 points over the reference.
  EXPECT_FLOAT_EQ(cloneSkillFactor(config, stats, false), 1.0f + 10.0f * 0.006f);
}

TEST(ClonePerception, HealthRangesAndLeash) {
  Bout bout;
  bout.seen.clone = {18, 14};  // 22.8 m from the centre, radius 22
  bout.seen.player = {15, 10};
  const ClonePerception p = bout.perceive();
  // The offset (3, 4) from clone to player gives 5 m.
  EXPECT_FLOAT_EQ(p.distance, 5.0f);
  EXPECT_FLOAT_EQ(p.health, 80.0f);
  EXPECT_FLOAT_EQ(p.maxHealth, 200.0f);
  EXPECT_FLOAT_EQ(p.slack, bout.pit.rangeSlack);
  EXPECT_FLOAT_EQ(p.healThreshold, bout.pit.healThreshold);
  EXPECT_TRUE(p.leash);
  EXPECT_TRUE(p.melee);  // nothing ranged
  EXPECT_FLOAT_EQ(p.preferredRange, bout.pit.meleeRange);

  bout.seen.clone = {18, 12};  // 21.6 m
  EXPECT_FALSE(bout.perceive().leash);
}

TEST(ClonePerception, MeleeCloneReachesOnlyClose) {
  Bout bout;
  bout.config.abilities = {perceivedAbility("melee", AbilityKind::Melee, 50, 1)};
  bout.seen.player = {0, 2.1f};  // reach 0.6 + meleeRange 1.6
  ClonePerception p = bout.perceive();
  EXPECT_TRUE(p.melee);
  EXPECT_FLOAT_EQ(p.preferredRange, 1.6f);
  EXPECT_EQ(p.readyAbility, 0);
  // At 2.3 m, past the 2.2 m reach, the melee ability is no longer ready.
  bout.seen.player = {0, 2.3f};
  EXPECT_EQ(bout.perceive().readyAbility, -1);
}

TEST(ClonePerception, RangedClonePrefersFourFifthsOfItsShortestReach) {
  Bout bout;
  bout.config.abilities = {perceivedAbility("missile", AbilityKind::Shot, 20, 1),
                           perceivedAbility("missile", AbilityKind::Shot, 10, 1)};
  ClonePerception p = bout.perceive();
  EXPECT_FALSE(p.melee);
  // Four fifths of the shorter 10 m reach is 8; with reaches of 20 and 30 it would be 16, capped
  // at 12.
  EXPECT_FLOAT_EQ(p.preferredRange, 8.0f);
  bout.config.abilities[1].range = 30;
  EXPECT_FLOAT_EQ(bout.perceive().preferredRange, 12.0f);  // capped at casterRange
}

TEST(ClonePerception, ReadyAbilityScoresExpectedDamagePerCooldown) {
  Bout bout;
  bout.config.spells = {spell(1, 10, 4), spell(2, 10, 4)};
  // Ring at level 2 with one projectile: 12 x 0.35 x 3 = 12.6; the streak before it gives
  // 12 x its damage scale. The first of two equal scores would win.
  bout.config.abilities = {perceivedAbility("war", AbilityKind::Streak, 20, 1, {1}),
                           perceivedAbility("war", AbilityKind::Ring, 20, 1, {2})};
  bout.levels = {1, 2};
  // Damage scale 1.04 scores the streak 12.48, below the ring's 12.6, so ability 1 wins; 1.06
  // scores 12.72 and ability 0 wins.
  const std::pair<float, int32_t> cases[] = {{1.04f, 1}, {1.06f, 0}};
  for (const auto& [scale, best] : cases) {
    bout.config.abilities[0].damageScale = scale;
    EXPECT_EQ(bout.perceive().readyAbility, best) << scale;
  }

  // An arc scores 0.9 of its spell (10.8); the streak beside it 12 over its cooldown.
  bout.config.abilities = {perceivedAbility("war", AbilityKind::Arc, 20, 1, {1}),
                           perceivedAbility("war", AbilityKind::Streak, 20, 1.05f, {1})};
  bout.levels = {1, 1};
  // The streak scores 12 / 1.05 = 11.43 and beats the arc; with a 1.2 s cooldown it scores 10 and
  // loses.
  EXPECT_EQ(bout.perceive().readyAbility, 1);  // 11.43 against 10.8
  bout.config.abilities[1].cooldown = 1.2f;
  EXPECT_EQ(bout.perceive().readyAbility, 0);  // 10 against 10.8
}

TEST(ClonePerception, CoolingOutOfReachUnlearnedOrUnknownAbilitiesAreNotReady) {
  Bout bout;
  bout.config.spells = {spell(1, 10, 0)};
  bout.config.abilities = {perceivedAbility("missile", AbilityKind::Shot, 20, 1),
                           perceivedAbility("war", AbilityKind::Streak, 20, 1, {1}),
                           perceivedAbility("war", AbilityKind::Streak, 4, 1, {9})};
  bout.levels = {0, 1, 1};
  // The shot is unlearned at level 0, the first streak is still cooling for 0.1 s, and the second
  // streak names spell 9, which no spell in the configuration has.
  bout.cooldowns = {0, 0.1f, 0};
  ClonePerception p = bout.perceive();
  EXPECT_EQ(p.readyAbility, -1);
  EXPECT_FALSE(p.melee);
  EXPECT_FLOAT_EQ(p.preferredRange, 3.2f);  // the unknown spell's reach still counts

  bout.cooldowns = {0, 0, 0};
  // At 21 m the learned streak's 20 m range falls short; at exactly 20 m it is ready.
  bout.seen.player = {0, 21};
  EXPECT_EQ(bout.perceive().readyAbility, -1);
  bout.seen.player = {0, 20};
  EXPECT_EQ(bout.perceive().readyAbility, 1);
}

TEST(ClonePerception, HealsAreNotedButNotCast) {
  Bout bout;
  bout.config.abilities = {perceivedAbility("life", AbilityKind::Heal, 20, 5),
                           perceivedAbility("life", AbilityKind::Regen, 20, 1),
                           perceivedAbility("life", AbilityKind::Armor, 20, 1)};
  // The heal cools for 2 s, so it is noted but not ready; regen and armour are never the ready
  // ability, and with nothing to attack with the clone counts as melee.
  bout.cooldowns = {2, 0, 0};
  ClonePerception p = bout.perceive();
  EXPECT_TRUE(p.hasHeal);
  EXPECT_FALSE(p.healReady);
  EXPECT_EQ(p.readyAbility, -1);
  EXPECT_TRUE(p.melee);
  bout.cooldowns = {0, 0, 0};
  EXPECT_TRUE(bout.perceive().healReady);
}

TEST(ClonePerception, DodgesTheSoonestPlayerProjectile) {
  Bout bout;
  auto shot = [](float x, float z, float vx, float vz, uint8_t hostile = 0) {
    ProjectileRow r;
    r.x = x, r.z = z, r.vx = vx, r.vz = vz, r.radius = 0.5f, r.hostile = hostile;
    return r;
  };
  // Passes 0.5 m on the +z side of the clone in 0.5 s: step to -z.
  bout.projectiles.push(shot(-5, 0.5f, 10, 0));
  ClonePerception p = bout.perceive();
  EXPECT_TRUE(p.dodge);
  EXPECT_FLOAT_EQ(p.dodgeX, 0.0f);
  EXPECT_FLOAT_EQ(p.dodgeZ, -1.0f);

  // Ignored: the enemy's own, moving away, too slow to matter, too late, passing too wide.
  bout.projectiles.reset();
  bout.projectiles.push(shot(-5, 0.5f, 10, 0, 1));
  bout.projectiles.push(shot(5, 0, 10, 0));
  // This shot is 0.001 m away and arrives in 0.2 s, but at 0.005 m/s it is too slow to count.
  bout.projectiles.push(shot(-0.001f, 0, 0.005f, 0));
  // At 10 m/s from 8 m away it needs 0.8 s, too late to count.
  bout.projectiles.push(shot(-8, 0, 10, 0));
  // Passing 2.2 m to the side is too wide to count.
  bout.projectiles.push(shot(-5, 2.2f, 10, 0));
  EXPECT_FALSE(bout.perceive().dodge);

  // A sooner threat wins: one coming down -z, passing 0.3 m on the +x side in 0.2 s.
  bout.projectiles.push(shot(-5, 0.5f, 10, 0));
  // This shot reaches the clone's line in 0.2 s, before the first one's 0.5 s, so the dodge steps
  // away from it along -x.
  bout.projectiles.push(shot(0.3f, 2, 0, -10));
  p = bout.perceive();
  EXPECT_TRUE(p.dodge);
  EXPECT_FLOAT_EQ(p.dodgeX, -1.0f);
  EXPECT_NEAR(p.dodgeZ, 0.0f, 1e-6f);
}

TEST(ClonePerception, MoveDirections) {
  ClonePerception p;
  p.dodgeX = 0.6f;
  p.dodgeZ = -0.8f;
  const P2 clone{10, 0}, player{10, 5}, centre{0, 0};  // T = (0, 1), C = (-1, 0)
  struct Case {
    CloneMove move;
    bool leash;
    float sign;
    P2 expected;
  };
  // CloseIn heads along T, or along C when leashed; BackOff (-0.6, -1) is -T plus 0.6 C; Strafe
  // (-1.2, 0) is T turned a quarter, (-1, 0), plus 0.2 C, and with sign -1 the opposite turn (1,
  // 0) plus the same 0.2 C gives (0.8, 0).
  const Case cases[] = {
      {CloneMove::None, false, 1, {0, 0}},         {CloneMove::Dodge, false, 1, {0.6f, -0.8f}},
      {CloneMove::CloseIn, false, 1, {0, 1}},      {CloneMove::CloseIn, true, 1, {-1, 0}},
      {CloneMove::BackOff, false, 1, {-0.6f, -1}}, {CloneMove::Strafe, false, 1, {-1.2f, 0}},
      {CloneMove::Strafe, false, -1, {0.8f, 0}},
  };
  for (const Case& c : cases) {
    p.leash = c.leash;
    const P2 d = cloneMoveDirection(c.move, p, clone, player, centre, c.sign);
    EXPECT_FLOAT_EQ(d.x, c.expected.x) << static_cast<int>(c.move);
    EXPECT_FLOAT_EQ(d.z, c.expected.z) << static_cast<int>(c.move);
  }
  // On top of the player, the unit vector falls back to a zero-length guard.
  const P2 d = cloneMoveDirection(CloneMove::CloseIn, ClonePerception{}, clone, clone, centre, 1);
  EXPECT_FLOAT_EQ(d.x, 0.0f);
  EXPECT_FLOAT_EQ(d.z, 0.0f);
}

}  // namespace
}  // namespace ve

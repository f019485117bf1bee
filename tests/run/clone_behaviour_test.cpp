/*
 * Exercises the clone's behaviour trees: a selector stops at the first child that succeeds, a
 * sequence at the first that fails, a condition never writes the decision and an action always
 * succeeds. Tables then drive the built movement and action trees through distance, dodge, leash,
 * melee and health cases. decideClone is checked to combine both trees from a fresh decision,
 * including when several threads call it for the first time at once.
 */
#include "run/clone_behaviour.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace ve {
namespace {

TEST(CloneBehaviour, SelectorsAndSequencesStopWhereTheyShould) {
  std::vector<int> calls;
  auto leaf = [&](int id, bool result) {
    // Each leaf logs its id when ticked, so the call list shows exactly where a composite stopped.
    return BtNode(BtNode::kCondition, [&calls, id, result](const ClonePerception&, CloneDecision&) {
      calls.push_back(id);
      return result;
    });
  };
  ClonePerception p;
  CloneDecision d;

  std::vector<BtNode> selectorChildren;
  selectorChildren.push_back(leaf(1, false));
  selectorChildren.push_back(leaf(2, true));
  selectorChildren.push_back(leaf(3, true));
  const BtNode selector(BtNode::kSelector, std::move(selectorChildren));
  EXPECT_TRUE(selector.tick(p, d));
  // Child 3 is never ticked because child 2 already succeeded.
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));

  calls.clear();
  std::vector<BtNode> sequenceChildren;
  sequenceChildren.push_back(leaf(1, true));
  sequenceChildren.push_back(leaf(2, false));
  sequenceChildren.push_back(leaf(3, true));
  const BtNode sequence(BtNode::kSequence, std::move(sequenceChildren));
  EXPECT_FALSE(sequence.tick(p, d));
  // Child 3 is never ticked because child 2 failed.
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));

  // With no children a selector fails and a sequence succeeds.
  EXPECT_FALSE(BtNode(BtNode::kSelector, std::vector<BtNode>{}).tick(p, d));
  EXPECT_TRUE(BtNode(BtNode::kSequence, std::vector<BtNode>{}).tick(p, d));
}

TEST(CloneBehaviour, ConditionsLeaveTheDecisionAndActionsSucceed) {
  ClonePerception p;
  p.leash = true;
  CloneDecision d;
  EXPECT_TRUE(BtNode::cond([](const ClonePerception& seen) { return seen.leash; }).tick(p, d));
  EXPECT_FALSE(BtNode::cond([](const ClonePerception& seen) { return seen.dodge; }).tick(p, d));
  // Both conditions, the one that held and the one that did not, left the decision at its default.
  EXPECT_EQ(d, CloneDecision{});
  EXPECT_TRUE(BtNode::act([](const ClonePerception&, CloneDecision& out) { out.ability = 4; }).tick(p, d));
  EXPECT_EQ(d.ability, 4);
}

ClonePerception ranged(float distance) {
  ClonePerception p;  // preferred range 12, slack 2.5
  p.distance = distance;
  return p;
}

TEST(CloneBehaviour, MoveTree) {
  ClonePerception leashed = ranged(12);
  leashed.leash = true;
  leashed.dodge = true;
  ClonePerception dodging = ranged(30);
  dodging.dodge = true;
  ClonePerception meleeNear = ranged(1);
  meleeNear.melee = true;
  meleeNear.preferredRange = 1.6f;
  ClonePerception meleeFar = meleeNear;
  meleeFar.distance = 9;

  // With preferred range 12 and slack 2.5, a ranged clone closes in beyond 14.5 m, strafes from
  // 9.5 to 14.5 m inclusive and backs off below 9.5 m; leash wins over dodge, and dodge wins over
  // distance. A melee clone closes in both at 1 m and at 9 m.
  const std::pair<ClonePerception, CloneMove> cases[] = {
      {leashed, CloneMove::CloseIn},       {dodging, CloneMove::Dodge},
      {ranged(14.6f), CloneMove::CloseIn}, {ranged(14.5f), CloneMove::Strafe},
      {ranged(12), CloneMove::Strafe},     {ranged(9.5f), CloneMove::Strafe},
      {ranged(9.4f), CloneMove::BackOff},  {ranged(0), CloneMove::BackOff},
      {meleeNear, CloneMove::CloseIn},     {meleeFar, CloneMove::CloseIn},
  };
  const BtNode tree = buildCloneMoveTree();
  for (const auto& [perception, move] : cases) {
    CloneDecision d;
    EXPECT_TRUE(tree.tick(perception, d));
    EXPECT_EQ(d.move, move) << perception.distance;
    // The movement tree never sets an action.
    EXPECT_EQ(d.action, CloneAction::None);
  }
}

TEST(CloneBehaviour, ActTree) {
  auto seen = [](bool hasHeal, bool ready, float health, int32_t ability) {
    ClonePerception p;
    p.hasHeal = hasHeal;
    p.healReady = ready;
    p.health = health;
    p.maxHealth = 100;  // heals below 40
    p.readyAbility = ability;
    return p;
  };
  struct Case {
    ClonePerception perception;
    CloneAction action;
    int32_t ability;
  };
  // With max health 100 the clone heals below 40 only if it has a heal that is ready; at exactly
  // 40 it casts the ready ability, an unready heal falls through to casting ability 0, and with no
  // ready ability (-1) there is no action, whatever the health.
  const Case cases[] = {
      {seen(true, true, 39.9f, 2), CloneAction::Heal, -1}, {seen(true, true, 40, 2), CloneAction::Cast, 2},
      {seen(true, false, 10, 0), CloneAction::Cast, 0},    {seen(false, true, 10, -1), CloneAction::None, -1},
      {seen(true, true, 100, -1), CloneAction::None, -1},
  };
  const BtNode tree = buildCloneActTree();
  for (const Case& c : cases) {
    CloneDecision d;
    EXPECT_TRUE(tree.tick(c.perception, d));
    EXPECT_EQ(d.action, c.action) << c.perception.health;
    EXPECT_EQ(d.ability, c.ability);
  }
}

TEST(CloneBehaviour, DecideRunsBothTreesFromAFreshDecision) {
  ClonePerception p = ranged(20);
  p.readyAbility = 3;
  // At 20 m, beyond 14.5, the clone closes in and casts the ready ability 3; at 12 m with nothing
  // ready it strafes and does nothing.
  const CloneDecision expected{CloneMove::CloseIn, CloneAction::Cast, 3};
  EXPECT_EQ(decideClone(p), expected);
  EXPECT_EQ(decideClone(ranged(12)), (CloneDecision{CloneMove::Strafe, CloneAction::None, -1}));

  // Concurrent first use builds the shared trees once; every thread gets the same answer.
  std::vector<CloneDecision> results(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i) {
    // Each thread writes only its own slot of results, so the threads share nothing but the call.
    threads.emplace_back([&results, &p, i] { results[i] = decideClone(p); });
  }
  for (std::thread& t : threads) t.join();
  // Every thread must get the single-threaded answer.
  for (const CloneDecision& d : results) EXPECT_EQ(d, expected);
}

}  // namespace
}  // namespace ve

/*
 * Implements a small behaviour tree. Condition and action leaves wrap closures, and selectors and
 * sequences short-circuit over their children. Two fixed trees map a perception to a movement and
 * an action. decideClone ticks both into one decision, so move and action are chosen
 * independently. The trees only read the perception and only write the decision.
 */
#include "run/clone_behaviour.hpp"

namespace ve {

BtNode BtNode::cond(std::function<bool(const ClonePerception&)> predicate) {
  // The predicate is moved into the lambda, so the node owns it; the decision argument is ignored.
  return {kCondition,
          [p = std::move(predicate)](const ClonePerception& seen, CloneDecision&) { return p(seen); }};
}

BtNode BtNode::act(std::function<void(const ClonePerception&, CloneDecision&)> action) {
  return {kAction, [a = std::move(action)](const ClonePerception& seen, CloneDecision& decision) {
            a(seen, decision);
            return true;
          }};
}

bool BtNode::tick(const ClonePerception& perception, CloneDecision& decision) const {
  switch (kind) {
    case kSelector:
      for (const BtNode& child : children) {
        if (child.tick(perception, decision)) return true;
      }
      return false;
    case kSequence:
      for (const BtNode& child : children) {
        if (!child.tick(perception, decision)) return false;
      }
      return true;
    default:
      return leaf(perception, decision);
  }
}

namespace {

// A two-child sequence: the action runs only if the condition succeeds, and a success stops the
// parent selector there.
BtNode sequence(BtNode condition, BtNode action) {
  std::vector<BtNode> nodes;
  nodes.push_back(std::move(condition));
  nodes.push_back(std::move(action));
  return {BtNode::kSequence, std::move(nodes)};
}

BtNode setMove(CloneMove move) {
  return BtNode::act([move](const ClonePerception&, CloneDecision& d) { d.move = move; });
}

}  // namespace

// Selector order is priority: leash, dodge, too far, too near, then a fallback. The fallback
// always succeeds, so a move is always set.
BtNode buildCloneMoveTree() {
  std::vector<BtNode> nodes;
  // Leashed, "close in" steers back to the arena centre.
  nodes.push_back(
      sequence(BtNode::cond([](const ClonePerception& p) { return p.leash; }), setMove(CloneMove::CloseIn)));
  nodes.push_back(
      sequence(BtNode::cond([](const ClonePerception& p) { return p.dodge; }), setMove(CloneMove::Dodge)));
  nodes.push_back(
      sequence(BtNode::cond([](const ClonePerception& p) { return p.distance > p.preferredRange + p.slack; }),
               setMove(CloneMove::CloseIn)));
  // Only ranged clones back off. With preferred range 12 and slack 2.5, a clone at 9 m backs off
  // and one at 15 m closes in. From 9.5 to 14.5 m it falls through to strafe.
  nodes.push_back(sequence(BtNode::cond([](const ClonePerception& p) {
                             return !p.melee && p.distance < p.preferredRange - p.slack;
                           }),
                           setMove(CloneMove::BackOff)));
  // In the comfortable band, melee clones keep closing in and ranged ones circle.
  nodes.push_back(BtNode::act([](const ClonePerception& p, CloneDecision& d) {
    d.move = p.melee ? CloneMove::CloseIn : CloneMove::Strafe;
  }));
  return {BtNode::kSelector, std::move(nodes)};
}

BtNode buildCloneActTree() {
  std::vector<BtNode> nodes;
  nodes.push_back(
      sequence(BtNode::cond([](const ClonePerception& p) {
                 // With threshold 0.4 and max health 100, health 39 heals but 40 does not.
                 return p.hasHeal && p.healReady && p.health < p.healThreshold * p.maxHealth;
               }),
               BtNode::act([](const ClonePerception&, CloneDecision& d) { d.action = CloneAction::Heal; })));
  nodes.push_back(sequence(BtNode::cond([](const ClonePerception& p) { return p.readyAbility >= 0; }),
                           BtNode::act([](const ClonePerception& p, CloneDecision& d) {
                             d.action = CloneAction::Cast;
                             d.ability = p.readyAbility;
                           })));
  // This always succeeds, so the act tree never fails; ability stays -1 unless Cast set it.
  nodes.push_back(
      BtNode::act([](const ClonePerception&, CloneDecision& d) { d.action = CloneAction::None; }));
  return {BtNode::kSelector, std::move(nodes)};
}

CloneDecision decideClone(const ClonePerception& perception) {
  // Built on the first decision, once even when two threads ask together, and kept until exit.
  static const BtNode moveTree = buildCloneMoveTree();
  static const BtNode actTree = buildCloneActTree();
  CloneDecision decision;
  moveTree.tick(perception, decision);
  actTree.tick(perception, decision);
  return decision;
}

}  // namespace ve

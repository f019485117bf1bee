#pragma once
// The clone opponent's mind: what it perceives of a bout, the decision it takes, and the two
// small behaviour trees (movement and action) that turn one into the other. The trees are
// built once per program and hold no state of a bout.
#include <cstdint>
#include <functional>
#include <vector>

namespace ve {

enum class CloneMove : uint8_t { None = 0, Dodge = 1, CloseIn = 3, BackOff = 4, Strafe = 5 };
enum class CloneAction : uint8_t { None = 0, Heal = 2, Cast = 6 };

struct ClonePerception {
  float distance = 10.0f;  // clone to player
  float health = 1.0f;
  float maxHealth = 1.0f;
  bool healReady = false;
  bool hasHeal = false;
  bool dodge = false;                  // a player projectile is about to pass through the clone
  float dodgeX = 0.0f, dodgeZ = 0.0f;  // unit direction out of its path
  bool leash = false;                  // beyond the arena radius from the centre
  int32_t readyAbility = -1;           // best attack to cast now
  bool melee = false;                  // no ranged attack ability
  float preferredRange = 12.0f;
  float slack = 2.5f;
  float healThreshold = 0.4f;  // health share below which it heals
  bool operator==(const ClonePerception&) const = default;
};

struct CloneDecision {
  CloneMove move = CloneMove::None;
  CloneAction action = CloneAction::None;
  int32_t ability = -1;
  bool operator==(const CloneDecision&) const = default;
};

struct BtNode {
  enum Kind : uint8_t { kSelector = 0, kSequence = 1, kCondition = 2, kAction = 3 };
  using Leaf = std::function<bool(const ClonePerception&, CloneDecision&)>;

  uint8_t kind = kAction;
  Leaf leaf;
  std::vector<BtNode> children;

  BtNode(uint8_t nodeKind, std::vector<BtNode>&& nodes) : kind(nodeKind), children(std::move(nodes)) {}
  BtNode(uint8_t nodeKind, Leaf function) : kind(nodeKind), leaf(std::move(function)) {}

  // A condition leaf: the predicate's answer; the decision is left alone.
  static BtNode cond(std::function<bool(const ClonePerception&)> predicate);
  // An action leaf: runs the function and succeeds.
  static BtNode act(std::function<void(const ClonePerception&, CloneDecision&)> action);

  // Selector: the first child that succeeds; sequence: every child in turn until one fails.
  bool tick(const ClonePerception& perception, CloneDecision& decision) const;
};

BtNode buildCloneMoveTree();
BtNode buildCloneActTree();

// Ticks the movement tree, then the action tree, from a fresh decision.
CloneDecision decideClone(const ClonePerception& perception);

}  // namespace ve

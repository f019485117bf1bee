#pragma once
// What the clone opponent sees of a bout, taken from a plain view of the run so the rule can
// be checked without one, and the steering that follows from a movement decision.
#include <cstdint>
#include <span>

#include "gamedata/character_build.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/pit_tuning.hpp"
#include "run/clone_behaviour.hpp"
#include "run/enemy_columns.hpp"
#include "run/projectile_pool.hpp"

namespace ve {

// The parts of a bout the clone perceives. Without `present` (no clone row) nothing else is read.
struct CloneSituation {
  bool present = false;
  P2 clone;
  float health = 0.0f;     // the clone row's health
  float maxHealth = 1.0f;  // the clone's maximum health
  P2 player;
  P2 arenaCentre;
  std::span<const int32_t> abilityLevels;  // indexed like the rules' abilities
  std::span<const float> cooldowns;
  EquipmentBonuses bonuses;
  const DerivedStats* stats = nullptr;          // required when present
  const ProjectilePool* projectiles = nullptr;  // null: nothing to dodge
};

// The damage factor of the clone's magic: effective skill above the reference, per point.
float cloneSkillFactor(const GameConfig& config, const DerivedStats& stats, bool warSchool);

ClonePerception perceiveClone(const GameConfig& config, const PitTuning& pit, const CloneSituation& seen);

// The direction a movement decision steers the clone (not normalised; zero for standing).
// `perception` is a fresh one, for the dodge direction and the leash.
P2 cloneMoveDirection(CloneMove move, const ClonePerception& perception, P2 clone, P2 player, P2 arenaCentre,
                      float strafeSign);

}  // namespace ve

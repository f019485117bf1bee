#pragma once
// RunSetup: everything a run is built from. The shell keeps one, refills the fields a horde
// run, a Pit bout or the stands need before each run, and the run takes a copy; fields left
// alone keep their last values.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "gamedata/character_build.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/pit_tuning.hpp"
#include "gamedata/progression_rules.hpp"
#include "run/enemy_columns.hpp"

namespace ve {

// A creature wcid's baked model slot.
struct CreatureModelSlot {
  int32_t creatureId = 0;
  int32_t slot = 0;
  bool operator==(const CreatureModelSlot&) const = default;
};

// The clone opponent's skill, 0 Easy, 1 Normal, 2 Hard: anything else taken as the nearest.
constexpr int32_t clampedDifficulty(int32_t difficulty) { return std::clamp(difficulty, 0, 2); }

struct RunSetup {
  uint64_t seed = 1;
  float timelineScale = 1.0f;  // every scheduled time of the run is multiplied by it
  DerivedStats stats;
  std::vector<CreatureModelSlot> creatureModels;
  int32_t bossModelSlot = -1;
  Loadout loadout;
  EquipmentBonuses bonuses;
  std::vector<P2> chests;
  std::vector<P2> lifestones;
  std::vector<P2> shrines;
  uint8_t pitBout = 0;  // a bout against `opponent`
  uint8_t stands = 0;   // the Pit stands: walking only, nothing spawns
  CloneSnapshot opponent;
  PitTuning pit;
  int32_t difficulty = 1;              // clone opponent, 0..2 (clampedDifficulty)
  std::vector<int32_t> abilityLevels;  // a bout's starting levels, indexed like the abilities
  int32_t startLevel = 1;
  int32_t cloneModelSlot = -1;
  P2 arenaCentre;
  float standsRadius = 0.0f;                       // the stands hold the player outside it
  std::vector<uint32_t> dropPool;                  // common catalogue items, in catalogue order
  std::array<std::vector<uint32_t>, 3> itemPools;  // chest offers: common, rare, legendary
  int64_t pyreals = 0;                             // pays rerolls and skips
  const ProgressionRules* rules = nullptr;         // null: no tokens, items, milestones or chests
};

// The model slot of a creature: the first entry with its wcid, else the first entry's slot,
// else 0.
int32_t creatureModelSlot(const std::vector<CreatureModelSlot>& models, int32_t creatureId);

// Keeps, in order, the wcids the rules know.
std::vector<int32_t> pruneUnknown(const GameConfig& config, std::vector<int32_t> creatures);

}  // namespace ve

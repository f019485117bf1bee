#pragma once
// Start-up's run models: every creature type of the rules baked once with its look and uploaded,
// and the Pit clone's model; their movement entries, slots and the boss's slot go to the run setup.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "dat/motion_index.hpp"
#include "gamedata/game_config.hpp"
#include "render/baked_model.hpp"
#include "render/model_renderer.hpp"
#include "run/enemy_columns.hpp"
#include "run/run_setup.hpp"

namespace ve {

struct RunModels {
  std::vector<BakedModel> creatureModels;  // by slot: the creature types', then the clone's
  uint32_t cloneModelSetup = 0;
  std::vector<EnemyAnimInfo> animInfos;  // by slot, handed to the simulation
};

// Bakes and uploads the creature types in the rules' order, then the clone. A creature that
// cannot be baked is skipped with a line on errors. Returns the number of creature types loaded.
size_t bakeRunModels(const DatSet& datSet, DatCache& cache, MotionIndex& motionIndex,
                     const ModelRenderer& renderer, const GameConfig& config, RunSetup& setup,
                     RunModels& models, std::FILE* errors);

// The movement model's entry for a baked model: its walk and run speeds and its first five clips.
EnemyAnimInfo animInfoOf(const BakedModel& model, float radius);
// The Pit clone's collision radius, in metres.
inline constexpr float kCloneRadius = 0.5f;

}  // namespace ve

#pragma once
// The run's state as model instances each frame: projectiles with their sprites and afterimages,
// experience gems, the victory portal, the lifestones with their charge ring and sparks, and the
// player's animated figure. Creatures are gathered by the renderer, terrain and props by the scene.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "gamedata/game_config.hpp"
#include "net/pit_messages.hpp"
#include "render/model_renderer.hpp"
#include "run/frustum.hpp"
#include "run/gem_pool.hpp"
#include "run/map_data.hpp"
#include "run/projectile_pool.hpp"
#include "run/run.hpp"
#include "run/simulation.hpp"

namespace ve {

struct BakedModel;

// A cached static model by DAT id; null when it is absent or did not load.
using StaticModelLookup = std::function<const BakedModel*(uint32_t id)>;
// The frame's instance lists of the static models by id, ascending (the order sprites are drawn in);
// emptied, not freed, each frame.
using StaticInstanceLists = std::map<uint32_t, std::vector<ModelInstance>>;

void clearInstanceLists(StaticInstanceLists& lists);

// The run's projectiles: an ability with a sprite draws the sprite and its afterimages facing the
// camera, any other projectile its model (a hostile one in a horde run the first ability's).
void addProjectileInstances(const ProjectilePool& pool, const std::vector<AbilityDef>& abilities,
                            bool pitBout, float t, float cameraYaw, const FrustumPlanes& planes,
                            const StaticModelLookup& models, StaticInstanceLists& lists);

// The projectiles of a watched Pit bout (ground x, ground y, height), drawn as the run's own with
// their ability's looks; a non-zero flag takes the hostile tint.
void addBoutProjectileInstances(const std::vector<BoutProjectile>& projectiles,
                                const std::vector<AbilityDef>& abilities, float t, float cameraYaw,
                                const FrustumPlanes& planes, const StaticModelLookup& models,
                                StaticInstanceLists& lists);

// Experience gems bobbing and turning, larger and pinker for elites.
void addGemInstances(const GemPool& gems, const GameConfig::Pickup& pickup, float t,
                     const FrustumPlanes& planes, const StaticModelLookup& models,
                     StaticInstanceLists& lists);

// The portal the final boss leaves, pulsing, while it is open.
void addPortalInstance(const Run& run, const MapData& map, uint32_t portalSetup, float t,
                       const StaticModelLookup& models, StaticInstanceLists& lists);

struct LifestoneView {
  float t = 0.0f;
  float playerX = 0.0f, playerZ = 0.0f;
  float eyeX = 0.0f, eyeY = 0.0f, eyeZ = 0.0f;
  bool insideCull = true;
  float insideMargin = 0.75f;
};

// The lifestones: their glow by readiness, charge and use, the ring of 28 motes while one is near
// or charging, and sparks while charging or glowing. A stone the camera is inside is counted in
// hidden and not drawn; its ring and sparks are. Returns the number hidden.
int32_t addLifestoneInstances(const Run& run, const MapData& map, const GameConfig& config,
                              const LifestoneView& view, const FrustumPlanes& planes,
                              const StaticModelLookup& models, StaticInstanceLists& lists);

// What the player's figure keeps between frames to time its jump and landing poses.
struct PlayerAnimation {
  float jumpAnimSeconds = 1e6f;  // since the last jump began
  int32_t lastJumpCount = 0;
  float landSeconds = 1e6f;  // since the last landing
  bool landedRunning = false;
  bool wasAirborne = false;
};

struct FigurePose {
  int32_t slot = 0;  // clip slot played
  float time = 0.0f;
};

// The clip slot and time of the player's figure this frame; advances the jump and landing timers.
FigurePose playerPose(const BakedModel& model, const Simulation& sim, const Run& run,
                      const GameConfig& config, float dt, float dyingSeconds, PlayerAnimation& animation);

// The player's instance at its drawn position with the interpolated facing and the pose's rows.
ModelInstance playerInstance(const BakedModel& model, const Simulation& sim, float alpha, float x, float y,
                             float z, const FigurePose& pose);

}  // namespace ve

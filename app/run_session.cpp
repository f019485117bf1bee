// Starting a run: the character copied, the map generated and drawn, the movement model reset,
// the setup filled from the character and the rules, a new Run, the player's model and camera.
// A Pit visit or bout starts through the same steps.
#include "app/run_session.hpp"

#include <algorithm>
#include <chrono>

#include "app/camera_control.hpp"
#include "app/creature_models.hpp"
#include "app/menu_flow.hpp"
#include "app/model_caches.hpp"
#include "app/run_start.hpp"
#include "gamedata/character_build.hpp"
#include "render/arena_scene.hpp"
#include "render/baked_model.hpp"
#include "render/model_renderer.hpp"
#include "render/skinned_baking.hpp"
#include "run/map_generation.hpp"
#include "run/simulation.hpp"

namespace ve {

// The session keeps its own copy of the character, and runCharacterRef_ points at that copy rather
// than at the caller's record; from here on started() is true.
void RunSession::beginWith(const CharacterRecord& character, uint64_t seed) {
  runSeed_ = seed;
  runCharacter_ = character;
  runCharacterRef_ = &runCharacter_;
}

// The map is moved into worldMap_ before anything reads it, so the scene and the simulation both
// work from the session's member, which outlives this call.
void RunSession::useMap(MapData map, const std::chrono::steady_clock::time_point* generationStart) {
  worldMap_ = std::move(map);
  if (ArenaScene* scene = context_.objects.scene) scene->buildFromMap(worldMap_);
  if (generationStart) {
    // Taken after buildFromMap, so the figure covers generation and the scene build together; with
    // no start point the previous mapGenMs_ stays.
    mapGenMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *generationStart)
                    .count();
  }
  Simulation& simulation = *context_.objects.simulation;
  // The movement model is zeroed and unfrozen so nothing left from the previous run or bout
  // carries onto the new map.
  simulation.impulseX = simulation.impulseZ = 0.0f;
  simulation.frozen = false;
  simulation.setMap(&worldMap_);
}

Run& RunSession::makeRun() {
  // The old run goes only once the new one stands.
  auto next = std::make_unique<Run>(*context_.objects.gameConfig, *context_.objects.simulation, runSetup_);
  run_ = std::move(next);
  return *run_;
}

void RunSession::newRun(RunSetup setup, bool god, float startClock) {
  runSetup_ = std::move(setup);
  Run& run = makeRun();
  run.god = god ? 1 : 0;
  // The clock only moves forward: a startClock of 30 over a new clock of 0 gives 30, while the
  // default 0 leaves the Run's own start.
  run.seconds = std::max(run.seconds, startClock);
}

void RunSession::holdInStands(bool held) {
  if (run_) run_->standsBarrier = held ? 1 : 0;
}

void RunSession::grantLaunchBonuses(float xp, bool jumpDemo) {
  if (!run_) return;
  if (xp > 0.0f) run_->addXp(xp);
  if (jumpDemo) run_->airJumps += 2.4f;
}

void RunSession::applyKey(const KeyCommand& command) {
  if (run_) applyRunCommand(*run_, command);
}

// Both are cleared first, so without model caches the figure stays null and render draws no
// player. A preview of the character wins, and playerLook_ holds it so the raw playerModel_ stays
// valid.
void RunSession::choosePlayerModel(uint32_t setupId) {
  playerLook_.reset();
  playerModel_ = nullptr;
  if (ModelCaches* caches = context_.objects.modelCaches) {
    playerLook_ = caches->previewForCharacter(runCharacter_);
    playerModel_ = playerLook_ ? playerLook_.get() : caches->buildPlayerModel(setupId);
  }
  playerAnimation_ = PlayerAnimation{};
}

void RunSession::showRun(bool finished, const float* yaw) {
  runFinished_ = finished;
  pacing_.endSeconds = pacing_.dyingSeconds = 0.0f;
  bankedRewards_ = RunRewards{};
  if (yaw) runCamera_.yaw = *yaw;
  applyCamera();
}

void RunSession::useCloneSetup(uint32_t setupId) {
  const ShellObjects& objects = context_.objects;
  const int32_t slot = runSetup_.cloneModelSlot;
  RunModels& models = runModels_;
  // A negative slot or one past the model list means there is no clone slot to fill, and the call
  // does nothing.
  if (slot < 0 || static_cast<size_t>(slot) >= models.creatureModels.size()) return;
  if (setupId == models.cloneModelSetup) return;
  if (!objects.datCache || !objects.motionIndex) return;
  // Baked into a local first: a failed bake returns before the slot or cloneModelSetup is touched.
  BakedModel baked;
  if (!bakeSkinnedModel(*objects.datCache, *objects.motionIndex, setupId, "Clone", baked, nullptr,
                        kMotionCastSpell, false, nullptr)) {
    return;
  }
  BakedModel& held = models.creatureModels[static_cast<size_t>(slot)];
  // Destroyed after the frame that may still draw the old model.
  releaseModelGpu(held);
  held = std::move(baked);
  // The CPU-side model and the id are stored even without a renderer; only the upload needs one.
  if (objects.modelRenderer) objects.modelRenderer->upload(held);
  models.cloneModelSetup = setupId;
  Simulation* sim = objects.simulation;
  if (sim && static_cast<size_t>(slot) < sim->enemyAnims.size())
    sim->enemyAnims[static_cast<size_t>(slot)] = animInfoOf(held, kCloneRadius);
}

void RunSession::startRun(const CharacterRecord& character, uint64_t seed) {
  const ShellObjects& objects = context_.objects;
  const ProgressionRules& rules = *objects.rules;
  beginWith(character, seed);

  const auto start = std::chrono::steady_clock::now();
  useMap(
      generateMap(MapRequest{.seed = seed, .kind = kMapKindRun}, *objects.biome, context_.sceneFootprints()),
      &start);

  fillCharacterSetup(runSetup_, seed, timelineScaleFor(objects.options->runMinutes), runCharacter_, rules);
  runSetup_.stats = deriveStats(runCharacter_, rules);
  // Set after fillCharacterSetup, so a setup left by a Pit bout or visit brings no bout flag,
  // stands flag, ability levels or start level into a horde run.
  runSetup_.pitBout = 0;
  runSetup_.stands = 0;
  runSetup_.abilityLevels.clear();
  runSetup_.startLevel = 1;
  runSetup_.itemPools = runItemPools(rules.items, runCharacter_.collection);
  // Reads worldMap_, so it has to follow useMap.
  collectRunPlacements(worldMap_, runSetup_);
  runSetup_.pyreals = runCharacter_.pyreals;

  Run& next = makeRun();
  next.god = objects.options->god ? 1 : 0;
  // A skip option moves the clock forward only, to the skipped time at this setup's timeline
  // scale.
  if (objects.options->skipTo >= 0.0f)
    next.seconds = std::max(next.seconds, context_.skippedClock(runSetup_.timelineScale));

  choosePlayerModel(lastUsableHeritageSetup(objects.legacyTables->heritages, runCharacter_,
                                            objects.gameConfig->player.setup));
  // Clears the finish guard, so finishRun can bank this run once.
  showRun(false);
}

// Current and previous positions are set alike, so the interpolated drawn position sits at (x, z)
// at once instead of sliding from the old spot.
void RunSession::placePlayer(float x, float z) {
  Simulation& sim = *context_.objects.simulation;
  sim.playerX = sim.playerPrevX = x;
  sim.playerZ = sim.playerPrevZ = z;
  sim.playerY = sim.playerPrevY = worldMap_.heightAt(x, z);
}

P2 RunSession::playerGround() const {
  const Simulation& sim = *context_.objects.simulation;
  return {sim.playerX, sim.playerZ};
}

void RunSession::pullPlayerToward(float x, float z) {
  Simulation& sim = *context_.objects.simulation;
  const float dx = x - sim.playerX;
  const float dz = z - sim.playerZ;
  // Squared distance against 9: beyond 3 m the player jumps there; closer, each call closes 8% of
  // the gap, so 2 m away moves 0.16 m.
  if (dx * dx + dz * dz > 9.0f) {
    placePlayer(x, z);
  } else {
    sim.playerX += 0.08f * dx;
    sim.playerZ += 0.08f * dz;
  }
}

LobbyState RunSession::lobbyState() const {
  const Simulation& sim = *context_.objects.simulation;
  LobbyState state;
  state.x = sim.playerX;
  // The lobby's y is the ground's z and its z the height; speed is reported only in the moving
  // animation state, and flag 1 marks the player in the air.
  state.y = sim.playerZ;
  state.z = sim.playerY;
  state.heading = sim.playerFacing;
  state.speed = sim.playerAnimState == kPlayerMoving ? sim.moveSpeed : 0.0f;
  state.flags = sim.grounded ? 0 : 1;
  return state;
}

void RunSession::useStandsCamera() {
  CameraSettings& camera = context_.objects.gameConfig->camera;
  savedCamera_ = camera;
  standsCamera_ = true;
  useLobbyCamera(camera);
}

void RunSession::restoreRunCamera() {
  CameraSettings& camera = context_.objects.gameConfig->camera;
  const CameraSettings::Lobby lobby = camera.lobby;
  camera = savedCamera_;
  camera.lobby = lobby;
  standsCamera_ = false;
  applyCamera();
}

void RunSession::reloadCamera() {
  reloadCameraConfig(context_.objects.dataDir, *context_.objects.gameConfig, runCamera_, cameraFollow_,
                     cameraMessage_);
}

void RunSession::orbit(float dx, float dy) {
  orbitCamera(runCamera_, context_.objects.gameConfig->camera, dx, dy);
}

void RunSession::zoom(float wheel) {
  zoomCamera(runCamera_, context_.objects.gameConfig->camera, cameraFollow_, wheel);
}

void RunSession::applyCamera() {
  resetCamera(context_.objects.gameConfig->camera, runCamera_, cameraFollow_);
}

}  // namespace ve

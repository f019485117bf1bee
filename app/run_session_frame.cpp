// One frame of a shown run: the player's input or the automation options, the fixed steps that
// feed Run::tick, the interpolation between the last two steps, and the following camera.
#include "app/camera_control.hpp"
#include "app/fixed_step.hpp"
#include "app/run_input.hpp"
#include "app/run_session.hpp"
#include "render/arena_scene.hpp"
#include "render/renderer.hpp"
#include "run/simulation.hpp"

namespace ve {

// Alpha 1 means anything still reading the pacing draws the latest step; the drawn position is
// zeroed.
void RunSession::idleFrame() {
  pacing_.alpha = 1.0f;
  runFrame_.drawnX = runFrame_.drawnY = runFrame_.drawnZ = 0.0f;
}

// Needs a started run, as run_ is dereferenced. Automation goes before the keys, and later options
// override: the jump demo replaces the jump key and the camera-in-tree view zeroes the move.
P2 RunSession::frameMove(double dt, const RunKeys& keys) {
  const LaunchOptions& options = *context_.objects.options;
  Simulation& sim = *context_.objects.simulation;
  RunPacing& pacing = pacing_;
  Run& run = *run_;

  P2 move;
  if (options.autoMove) {
    move = autoMoveVector(pacing.autoMovePhase, dt, worldMap_, sim, run.portalOpen != 0, run.portal);
  } else if (!options.stand && !keys.uiWantsKeyboard) {
    move = keyboardMoveVector(keys.forward, keys.back, keys.left, keys.right, runCamera_.yaw);
    run.jumpHeld = keys.jump ? 1 : 0;
  }
  if (options.jumpDemo) run.jumpHeld = jumpDemoHeld(keys.loopSeconds) ? 1 : 0;
  if (options.camInTree && run.state == kRunPlaying) {
    move = {};
    ArenaScene* scene = context_.objects.scene;
    const FootprintProvider footprints = [scene](uint32_t id) {
      return scene ? scene->footprint(id) : ModelFootprint{};
    };
    placeCameraInTree(sim, worldMap_, footprints, runCamera_, context_.objects.gameConfig->camera);
  }
  if (options.seekChest && run.state == kRunPlaying) seekChest(sim, worldMap_, run);
  // The chestTaken check limits the pick to a chest whose offer is still untaken.
  if (options.chestPick >= 0 && run.state == kRunChest && run.chestTaken < 0) {
    run.takeOffer(options.chestPick);
    run.closeOffer();
  }
  if (options.seekLifestone && run.state == kRunPlaying && run.lastLifestone < 0)
    seekLifestone(sim, worldMap_, run, move);
  if (!options.bench.empty() && !run.setup.pitBout) {
    run.spawning = 0;
    run.benchFillEnemies();
    run.benchFillProjectiles();
    run.benchFillGems();
  }
  killBossCountdown(run, pacing.bossCountdown, options.killBossAfter, dt);
  if (options.endAfter >= 0.0f && run.seconds > options.endAfter) run.forfeit();
  return move;
}

bool RunSession::stepFrame(double dt, P2 move) {
  const LaunchOptions& options = *context_.objects.options;
  Simulation& sim = *context_.objects.simulation;
  RunPacing& pacing = pacing_;
  Run& run = *run_;
  runFrame_.move = move;

  // The time scale applies to the simulation only: at dt 0.016 and scale 2, 0.032 s of steps are
  // owed.
  pacing.stepAccumulator += dt * pacing.timeScale;
  runFixedSteps(pacing.stepAccumulator, [&] {
    run.tick(move);
    if (options.autopick) run.autoPick();
    // Moving averages weighted 0.05: an average of 2 ms and a tick of 4 ms give 2.1 ms.
    pacing.tickMsAverage = 0.05 * run.tickMs + 0.95 * pacing.tickMsAverage;
    pacing.simMsAverage = 0.05 * sim.stepMs + 0.95 * pacing.simMsAverage;
  });
  if (run.state == kRunPlaying) {
    // The leftover time, in steps, blends the drawn player between the last two.
    pacing.alpha = static_cast<float>(pacing.stepAccumulator * kStepsPerSecond);
  } else {
    // Outside play the leftover is dropped so play does not resume with a backlog, and drawing
    // uses the latest step.
    pacing.stepAccumulator = 0.0;
    pacing.alpha = 1.0f;
  }
  const bool ended = run.state == kRunWon || run.state == kRunDying;
  if (ended) {
    // The end clocks run on real dt, unscaled, and restart whenever the run is not over.
    pacing.endSeconds += static_cast<float>(dt);
    if (run.state == kRunDying) pacing.dyingSeconds += static_cast<float>(dt);
  } else {
    pacing.endSeconds = pacing.dyingSeconds = 0.0f;
  }
  return ended;
}

void RunSession::followFrame(double dt) {
  const Simulation& sim = *context_.objects.simulation;
  const float alpha = pacing_.alpha;
  // drawnY takes the ground z and drawnZ the height; at alpha 0.5 a move from 10 to 12 is drawn at
  // 11.
  runFrame_.drawnX = sim.playerPrevX + alpha * (sim.playerX - sim.playerPrevX);
  runFrame_.drawnY = sim.playerPrevZ + alpha * (sim.playerZ - sim.playerPrevZ);
  runFrame_.drawnZ = sim.playerPrevY + alpha * (sim.playerY - sim.playerPrevY);
  // The view's shape, for the camera to keep the whole frame short of the map's end.
  followCamera(runCamera_, context_.objects.gameConfig->camera, cameraFollow_, static_cast<float>(dt),
               runFrame_.drawnX, runFrame_.drawnY, runFrame_.drawnZ, worldMap_,
               frameAspect(context_.objects.renderer));
}

}  // namespace ve

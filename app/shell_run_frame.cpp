// One frame of a shown run: the player's input or the automation options, the fixed steps that
// feed Run::tick, the interpolation between the last two steps, and the following camera.
#include "app/camera_control.hpp"
#include "app/fixed_step.hpp"
#include "app/run_input.hpp"
#include "app/shell.hpp"
#include "render/arena_scene.hpp"

namespace ve {

void Shell::finishEndedRun() {
  // Only won or dying runs are finished; calling this on any other state does nothing.
  if (!run || (run->state != kRunWon && run->state != kRunDying)) return;
  // Pit bouts have a finish of their own; each acts once.
  if (run->setup.pitBout) finishPitBout();
  else finishRun();
}

void Shell::leaveRun() {
  // The run is finished before inRun is cleared.
  finishEndedRun();
  loop.inRun = false;
}

void Shell::updateRun(double dt, const RunKeys& keys) {
  if (!loop.inRun || !run) {
    // With no run shown, alpha 1 and a drawn position at the origin are left for the renderer.
    loop.alpha = 1.0f;
    runFrame.drawnX = runFrame.drawnY = runFrame.drawnZ = 0.0f;
    return;
  }
  const LaunchOptions& options = *objects.options;
  Simulation& sim = *objects.simulation;
  CameraSettings& camera = objects.gameConfig->camera;

  P2 move;
  if (options.autoMove) {
    move = autoMoveVector(loop.autoMovePhase, dt, worldMap, sim, run->portalOpen != 0, run->portal);
  } else if (!options.stand && !keys.uiWantsKeyboard) {
    move = keyboardMoveVector(keys.forward, keys.back, keys.left, keys.right, runCamera.yaw);
    run->jumpHeld = keys.jump ? 1 : 0;
  }
  // The demo overrides whatever jump state the keys set.
  if (options.jumpDemo) run->jumpHeld = jumpDemoHeld(keys.loopSeconds) ? 1 : 0;
  if (options.camInTree && run->state == kRunPlaying) {
    // The player is held still while the camera is placed in a tree.
    move = {};
    ArenaScene* scene = objects.scene;
    const FootprintProvider footprints = [scene](uint32_t id) {
      return scene ? scene->footprint(id) : ModelFootprint{};
    };
    placeCameraInTree(sim, worldMap, footprints, runCamera, camera);
  }
  if (options.seekChest && run->state == kRunPlaying) seekChest(sim, worldMap, *run);
  // An automated pick takes the offer and closes it once, only while nothing has been taken.
  if (options.chestPick >= 0 && run->state == kRunChest && run->chestTaken < 0) {
    run->takeOffer(options.chestPick);
    run->closeOffer();
  }
  if (options.seekLifestone && run->state == kRunPlaying && run->lastLifestone < 0)
    seekLifestone(sim, worldMap, *run, move);
  if (!options.bench.empty() && !run->setup.pitBout) {
    run->spawning = 0;
    run->benchFillEnemies();
    run->benchFillProjectiles();
    run->benchFillGems();
  }
  killBossCountdown(*run, loop.bossCountdown, options.killBossAfter, dt);
  if (options.endAfter >= 0.0f && run->seconds > options.endAfter) run->forfeit();
  if (loop.inStands) followNetworkedBout(move, keys.jump && !keys.uiWantsKeyboard);
  runFrame.move = move;

  // The accumulator is scaled by timeScale, so 0 runs no steps and 2 runs twice as many.
  loop.stepAccumulator += dt * loop.timeScale;
  runFixedSteps(loop.stepAccumulator, [&] {
    run->tick(move);
    if (options.autopick) run->autoPick();
    // Running averages with weight 0.05, e.g. an average of 2.0 and a new tick of 4.0 give 2.1.
    loop.tickMsAverage = 0.05 * run->tickMs + 0.95 * loop.tickMsAverage;
    loop.simMsAverage = 0.05 * sim.stepMs + 0.95 * loop.simMsAverage;
  });
  if (run->state == kRunPlaying) {
    // The leftover time is scaled by 60 into an interpolation factor; a leftover of 0.008 s gives
    // 0.48.
    loop.alpha = static_cast<float>(loop.stepAccumulator * 60.0);
  } else {
    // Leftover time is discarded outside play, so resuming does not replay a burst of steps, and
    // alpha 1 shows the latest state.
    loop.stepAccumulator = 0.0;
    loop.alpha = 1.0f;
  }
  if (run->state == kRunWon || run->state == kRunDying) {
    loop.endSeconds += static_cast<float>(dt);
    if (run->state == kRunDying) loop.dyingSeconds += static_cast<float>(dt);
    finishEndedRun();
  } else {
    // The end and death clocks run only while the run is won or dying and restart from 0
    // otherwise.
    loop.endSeconds = loop.dyingSeconds = 0.0f;
  }

  const float alpha = loop.alpha;
  // Each coordinate is interpolated between the previous and current step by alpha.
  runFrame.drawnX = sim.playerPrevX + alpha * (sim.playerX - sim.playerPrevX);
  runFrame.drawnY = sim.playerPrevZ + alpha * (sim.playerZ - sim.playerPrevZ);
  runFrame.drawnZ = sim.playerPrevY + alpha * (sim.playerY - sim.playerPrevY);
  followCamera(runCamera, camera, cameraSnap, static_cast<float>(dt), runFrame.drawnX, runFrame.drawnY,
               runFrame.drawnZ, worldMap);
}

}  // namespace ve

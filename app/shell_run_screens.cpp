// The frame's interface: the run's screens each frame, and what is drawn over every screen.
#include <imgui.h>

#include "app/choice_cards.hpp"
#include "app/debug_window.hpp"
#include "app/pit_stands_screen.hpp"
#include "app/results_panel.hpp"
#include "app/results_text.hpp"
#include "app/run_hud.hpp"
#include "app/camera_control.hpp"
#include "app/shell.hpp"
#include "net/server_api.hpp"
#include "net/server_config.hpp"
#include "platform/clock.hpp"
#include "render/arena_scene.hpp"
#include "ui/ui_context.hpp"
#include "ui/ui_startup.hpp"

namespace ve {

void Shell::drawRunScreens(UiContext& ui) {
  // Nothing here is drawn in the stands, which have their own screen.
  if (!run || loop.inStands) return;
  const AbilityIconSources sources{.config = objects.gameConfig,
                                   .rules = objects.rules,
                                   .tables = objects.legacyTables,
                                   .character = runCharacterRef};
  drawRunHud(ui, {.run = run.get(), .sources = sources});
  drawChoiceCards(ui, *run, sources, ImGui::GetTime());

  // HUD and cards are drawn first; a pit bout then returns through its own path instead of the
  // results panel.
  if (run->setup.pitBout) {
    returnFromPitBout();
    return;
  }
  const ResultsAction action = drawResultsPanel(ui, {.run = run.get(),
                                                     .rules = objects.rules,
                                                     .runFinished = runFinished,
                                                     .bankedRewards = &bankedRewards,
                                                     .resultNote = &resultNote,
                                                     .endClock = loop.endSeconds,
                                                     .deathClock = loop.dyingSeconds,
                                                     .quick = objects.options->quick});
  switch (action) {
    case ResultsAction::PlayAgain:
      // Play again reuses the run's own character copy with a seed derived from the last one.
      if (runCharacterRef) startRun(*runCharacterRef, replaySeed(runSeed));
      break;
    case ResultsAction::ReturnToHub: leaveRun(); break;
    case ResultsAction::Quit:
      loop.exitReason = "quit button";
      loop.running = false;
      break;
    case ResultsAction::None: break;
  }
}

void Shell::frameInterface(UiContext& ui, std::unique_ptr<ServerApi>& serverApi, float dt,
                           const std::string& gpuName, const RenderTimings& render) {
  // Server, status and lobby work run every frame, even when the window has no area.
  pumpServer();
  updateStatusList(statusList, dt);
  drainLobbyMessages();
  // Widgets of size 0 are refused by Dear ImGui: a minimised window's frame does its work and
  // draws nothing.
  const bool drawable = displayHasArea();
  if (loop.inRun && loop.inStands) {
    const double now = nowSeconds();
    // Stands state advances even while minimised; only their drawing waits for a drawable display.
    updateStands(now);
    if (drawable) drawPitStands(*this, ui, dt, now);
  }
  if (!drawable) {
    // The frame time is advanced on both paths, so minimised frames are still counted.
    loop.frameMs.advance();
    return;
  }
  if (loop.inRun) {
    drawRunScreens(ui);
  } else {
    if (loginNeeded()) drawLogin(ui, serverApi);
    else drawMenus();
  }

  // Advanced before the overlays, so the debug window sees this frame's time.
  loop.frameMs.advance();
  drawOverlays(ui, gpuName, render);
}

void Shell::drawOverlays(UiContext& ui, const std::string& gpuName, const RenderTimings& render) {
  // The status list is drawn on every screen; the debug window only when it is open.
  drawStatusList(ui, statusList);
  if (!loop.debugOpen) return;
  drawDebugWindow({.gpuName = gpuName,
                   .frameTimes = &loop.frameMs,
                   .datFonts = datFonts,
                   .server = objects.serverApi ? serverDisplayName(serverConfig) : "offline",
                   .inRun = loop.inRun,
                   .run = run.get(),
                   .enemies = objects.simulation->enemies.size(),
                   .timings = {.tickMs = loop.tickMsAverage,
                               .simMs = loop.simMsAverage,
                               .sceneMs = runFrame.sceneMs,
                               .crowdMs = runFrame.crowdMs},
                   .render = render,
                   .runSeed = runSeed,
                   .mapGenMs = mapGenMs,
                   .loadMs = loadMs,
                   .timeScale = &loop.timeScale,
                   .config = objects.gameConfig,
                   .camera = &runCamera,
                   .standsSavedCamera = loop.inStands ? &savedCamera : nullptr,
                   .hiddenObjects = objects.scene ? static_cast<uint32_t>(objects.scene->hiddenCount()) : 0u,
                   .dataDir = objects.dataDir,
                   .reloadCamera = [this] {
                     // Reloads the camera settings from the data directory into the live config
                     // and run camera, with any message shown in the debug window.
                     reloadCameraConfig(objects.dataDir, *objects.gameConfig, runCamera, cameraMessage);
                   },
                   .message = &cameraMessage});
}

}  // namespace ve

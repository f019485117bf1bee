// The run's screens each frame: HUD and choice cards, and a horde run's results panel.
#include <imgui.h>

#include "app/run_session.hpp"
#include "app/seeds.hpp"
#include "ui/run/choice_cards.hpp"
#include "ui/run/debug_window.hpp"
#include "ui/run/results_panel.hpp"
#include "ui/run/results_text.hpp"
#include "ui/run/run_hud.hpp"

namespace ve {

// Nothing is drawn or asked for when there is no run or while the stands are shown.
SessionAction RunSession::drawScreens(UiContext& ui, bool inStands) {
  if (!run_ || inStands) return SessionAction::None;
  const ShellObjects& objects = context_.objects;
  // One set of icon sources serves both the HUD and the choice cards this frame.
  const AbilityIconSources sources{.config = objects.gameConfig,
                                   .rules = objects.rules,
                                   .tables = objects.legacyTables,
                                   .character = runCharacterRef_};
  drawRunHud(ui, {.run = run_.get(), .sources = sources});
  // A card's click acts after the drawing, as its number key would.
  applyKey(choiceCommand(drawChoiceCards(ui, *run_, sources, ImGui::GetTime())));
  // A Pit bout gets no results panel here; the shell brings a finished bout back through
  // returnFromPitBout.
  if (run_->setup.pitBout) return SessionAction::None;

  // The banked rewards and result note go by address, and the panel's timing comes from the
  // pacing's end and dying clocks.
  const ResultsAction action = drawResultsPanel(ui, {.run = run_.get(),
                                                     .rules = objects.rules,
                                                     .runFinished = runFinished_,
                                                     .bankedRewards = &bankedRewards_,
                                                     .resultNote = &resultNote_,
                                                     .endClock = pacing_.endSeconds,
                                                     .deathClock = pacing_.dyingSeconds,
                                                     .quick = objects.options->quick});
  // Each results action maps to the session action of the same name; None falls through to the
  // final return.
  switch (action) {
    case ResultsAction::PlayAgain:
      return SessionAction::PlayAgain;
    case ResultsAction::ReturnToHub:
      return SessionAction::ReturnToHub;
    case ResultsAction::Quit:
      return SessionAction::Quit;
    case ResultsAction::None:
      break;
  }
  return SessionAction::None;
}

bool RunSession::playAgain() {
  // Without the character of the last run there is nothing to replay, and the false result keeps
  // the shell's mode unchanged.
  if (!runCharacterRef_) return false;
  // The new run's seed is derived from the current run seed by replaySeed.
  startRun(*runCharacterRef_, replaySeed(runSeed_));
  return true;
}

void RunSession::drawDebugWindow(DebugInputs inputs) {
  // The caller fills the frame-wide fields; this adds the run's timings, seed, load times and
  // camera hooks.
  inputs.run = run_.get();
  inputs.timings.tickMs = pacing_.tickMsAverage;
  inputs.timings.simMs = pacing_.simMsAverage;
  inputs.timeScale = &pacing_.timeScale;
  inputs.timings.sceneMs = runFrame_.sceneMs;
  inputs.timings.crowdMs = runFrame_.crowdMs;
  inputs.runSeed = runSeed_;
  inputs.mapGenMs = mapGenMs_;
  inputs.loadMs = loadMs_;
  inputs.camera = &runCamera_;
  // The stands' saved camera is offered only while a stands camera is active, otherwise null.
  inputs.standsSavedCamera = standsCamera_ ? &savedCamera_ : nullptr;
  // The callback captures this session, so the debug window must not keep it past the session's
  // life.
  inputs.reloadCamera = [this] { reloadCamera(); };
  inputs.message = &cameraMessage_;
  ve::drawDebugWindow(inputs);
}

}  // namespace ve

// The runner's frame: the flows' updates in the loop's order, and what one flow's result asks of
// another.
#include "app/shell.hpp"

#include <utility>

#include "app/camera_control.hpp"
#include "app/seeds.hpp"
#include "net/pit_messages.hpp"
#include "net/server_api.hpp"
#include "net/server_config.hpp"
#include "render/arena_scene.hpp"
#include "run/simulation.hpp"
#include "ui/legacy/ui_startup.hpp"
#include "ui/run/debug_window.hpp"
#include "ui/run/run_hud.hpp"

namespace ve {

// A quick run takes precedence over every other start action.
void Shell::startFromLaunchOptions() {
  const LaunchOptions& options = *context.objects.options;
  if (options.quick) {
    session.startQuickRun();
    mode_ = ShellMode::Run;
    return;
  }
  if (!options.start) {
    // Without --start only --pit is considered, and only when it is 0 or more.
    if (options.pit >= 0) show(pit.startPitFromLaunchOptions());
    return;
  }
  if (const CharacterRecord* character = menus.selectOrMakeTester()) startRun(*character, session.seed());
  // The launch bonuses are granted whether or not a character was found.
  session.grantLaunchBonuses(options.grantXp, options.jumpDemo);
}

// Any other entry leaves the mode as it was.
void Shell::show(PitEntry entry) {
  if (entry == PitEntry::Stands) mode_ = ShellMode::Stands;
  if (entry == PitEntry::Bout) mode_ = ShellMode::Run;
}

void Shell::startRun(const CharacterRecord& character, uint64_t seed) {
  session.startRun(character, seed);
  mode_ = ShellMode::Run;
}

void Shell::enterPit(const CharacterRecord& character, double now) {
  pit.enterPit(character, now);
  mode_ = ShellMode::Stands;
}

void Shell::leavePit() {
  pit.leavePit();
  mode_ = ShellMode::Menus;
}

void Shell::startPitBout(const CharacterRecord& character, const CloneSnapshot& opponent, uint64_t seed) {
  pit.startPitBout(character, opponent, seed);
  mode_ = ShellMode::Run;
}

void Shell::showAdoptedRun(std::unique_ptr<Run> run) {
  session.adoptRun(std::move(run));
  mode_ = ShellMode::Run;
}

void Shell::returnFromPitBout() {
  // Only a shown run whose Pit bout is due to return goes back.
  if (mode_ != ShellMode::Run || !pit.boutReturnDue()) return;
  mode_ = ShellMode::Menus;
  menus.showPitTab();
}

void Shell::updateRun(double dt, const RunKeys& keys) {
  // Outside a run, or in one with no run object yet, the session gets its idle frame instead.
  if (!inRun() || !session.run()) {
    session.idleFrame();
    return;
  }
  const P2 move = session.frameMove(dt, keys);
  // The Pit goes by the interface frames' clock: the time handed to the last one.
  if (inStands()) pit.followNetworkedBout(move, keys.jump && !keys.uiWantsKeyboard, now_);
  // The finish comes before followFrame, so the camera follows the finished run this frame.
  if (session.stepFrame(dt, move)) finishEndedRun();
  session.followFrame(dt);
}

void Shell::finishEndedRun() {
  const Run* run = session.run();
  // Only a won or dying run is finished; any other state does nothing.
  if (!run || (run->state != kRunWon && run->state != kRunDying)) return;
  // Pit bouts have a finish of their own; each acts once.
  if (run->setup.pitBout)
    pit.finishPitBout();
  else
    session.finishRun();
}

void Shell::leaveRun() {
  finishEndedRun();
  mode_ = ShellMode::Menus;
}

void Shell::endLoop(const char* reason) {
  // The exit reason is recorded after the finish, and the loop stops at the end of this frame's
  // work.
  finishEndedRun();
  context.loop.running = false;
  context.loop.exitReason = reason;
}

void Shell::renderRun(bool withStands, double now) {
  BoutSnapshot bout;
  // Without the stands nothing is sampled; a failed sample passes null to both the scene and the
  // figures.
  const bool boutShown = withStands && pit.sampleWatchedBout(now, bout);
  session.render(boutShown ? &bout : nullptr, [&] {
    if (withStands) pit.renderStandsFigures(boutShown ? &bout : nullptr, now);
  });
}

void Shell::renderMenuFrame(float framebufferScaleX, float framebufferScaleY) {
  menus.renderMenuFrame(framebufferScaleX, framebufferScaleY);
}

void Shell::drawRunScreens(UiContext& ui) {
  const SessionAction action = session.drawScreens(ui, inStands());
  // This check runs after the drawing, whatever the panel returned, so a due bout can switch to
  // the menus before the action is handled.
  returnFromPitBout();
  switch (action) {
    case SessionAction::ReturnToHub:
      leaveRun();
      break;
    case SessionAction::Quit:
      endLoop("quit button");
      break;
    case SessionAction::PlayAgain:
      // The mode is set only when the replay actually started.
      if (session.playAgain()) mode_ = ShellMode::Run;
      break;
    case SessionAction::None:
      break;
  }
}

void Shell::frameInterface(UiContext& ui, std::unique_ptr<ServerApi>& serverApi, float dt, double now,
                           const std::string& gpuName, const RenderTimings& render) {
  LoopState& loop = context.loop;
  // The time is stored first, so the Pit calls made later in this frame from the hub go by it.
  now_ = now;
  menus.pumpServer();
  updateStatusList(context.statusList, dt);
  pit.drainLobbyMessages();
  // Widgets of size 0 are refused by Dear ImGui: a minimised window's frame does its work and
  // draws nothing.
  const bool drawable = displayHasArea();
  // The stands are updated even in a minimised window, but drawn only when there is area.
  if (inStands()) {
    pit.updateStands(now);
    if (drawable) pit.drawStands(ui, dt, now);
  }
  if (!drawable) {
    // The frame counter still advances, but the overlays are skipped.
    loop.frameMs.advance();
    return;
  }
  if (inRun()) {
    drawRunScreens(ui);
  } else if (menus.loginNeeded()) {
    menus.drawLogin(ui);
    applyServerSettings(serverApi);
  } else {
    handleHubAction(drawMenus());
    // The exit request is checked after the hub action has been carried out.
    if (menus.takeExitAsked()) {
      loop.exitReason = "exit";
      loop.running = false;
    }
  }

  loop.frameMs.advance();
  drawOverlays(ui, gpuName, render);
}

void Shell::applyServerSettings(std::unique_ptr<ServerApi>& serverApi) {
  const std::optional<ServerConfig> config = menus.takeServerSettings();
  if (!config) return;
  // Replies the old client has not delivered are taken before it is destroyed and handed to the
  // new one.
  std::vector<Completion> left = serverApi ? serverApi->takeUndelivered() : std::vector<Completion>{};
  serverApi.reset();
  // Without a test maker, the new client is built from the settings and the save folder.
  serverApi = makeServerApi_ ? makeServerApi_(*config) : std::make_unique<ServerApi>(*config, context.objects.saveFolder);
  serverApi->adoptReplies(std::move(left));
  // The shared raw pointer is refreshed, since the old client it named is gone.
  context.objects.serverApi = serverApi.get();
  menus.serverReplaced();
}

bool Shell::autoEnterLobby() {
  if (!pit.autoEnterLobby(menus.rosterKnown(), now_)) return false;
  mode_ = ShellMode::Stands;
  return true;
}

HubAction Shell::drawMenus() {
  menus.prepareFrame();
  // When the stands are entered automatically, the hub is not drawn this frame.
  if (autoEnterLobby()) return HubAction::Nothing;
  return menus.drawScreens();
}

void Shell::handleHubAction(HubAction action) {
  switch (action) {
    case HubAction::StartRun:
      // Without a selected character the action does nothing; otherwise the seed is derived from
      // the session seed with the run salt.
      if (const CharacterRecord* character = menus.selectedCharacter())
        startRun(*character, menuSeed(session.seed(), kRunSeedSalt));
      break;
    case HubAction::LogOut:
      menus.logOut();
      break;
    case HubAction::Characters:
      menus.showScreen(Screen::Select);
      break;
    case HubAction::Challenge:
      show(pit.challengeFromHub(now_));
      break;
    case HubAction::EnterLobby:
      show(pit.enterLobbyFromHub(now_));
      break;
    case HubAction::Nothing:
      break;
  }
}

void Shell::drawOverlays(UiContext& ui, const std::string& gpuName, const RenderTimings& render) {
  LoopState& loop = context.loop;
  const ShellObjects& objects = context.objects;
  drawStatusList(ui, context.statusList);
  if (!loop.debugOpen) return;
  // The run-side fields are left empty here for the session's drawDebugWindow to fill; the hidden
  // count is 0 when there is no scene.
  DebugInputs inputs{
      .gpuName = gpuName,
      .frameMs = loop.frameMs.recorded(),
      .frameIndex = loop.frameMs.index,
      .datFonts = context.datFonts,
      .server = objects.serverApi ? serverDisplayName(menus.serverConfig()) : "offline",
      .inRun = inRun(),
      .enemies = objects.simulation->enemies.size(),
      .timings = {},
      .render = render,
      .timeScale = nullptr,
      .config = objects.gameConfig,
      .standsSavedCamera = nullptr,
      .hiddenObjects = objects.scene ? static_cast<uint32_t>(objects.scene->hiddenCount()) : 0u,
      .dataDir = objects.dataDir,
      .reloadCamera = {},
      .message = nullptr};
  session.drawDebugWindow(std::move(inputs));
}

}  // namespace ve

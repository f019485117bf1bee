// The program's entry: builds every long-lived object in a fixed order, runs the frame loop
// and tears everything down again in the reverse order.
#define SDL_MAIN_HANDLED
#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/exit_log.hpp"
#include "app/fixed_step.hpp"
#include "app/frame_loop.hpp"
#include "app/key_actions.hpp"
#include "app/launch_options.hpp"
#include "app/legacy_tables.hpp"
#include "dat/dat_set.hpp"
#include "gamedata/biome.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "gamedata/data_folder.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/pit_tuning.hpp"
#include "gamedata/progression_rules.hpp"
#include "gamedata/service_config.hpp"
#include "platform/clock.hpp"
#include "platform/os.hpp"

namespace ve {
namespace {

constexpr const char* kWindowTitle = "Velmora's Stalwarts";

// Headless runs have no one to click the box away, so the text goes to stderr as well.
void showStartupError(SDL_Window* window, const char* title, const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text.c_str(), window);
}

void applyKeyCommand(const KeyCommand& command, LoopState& loop) {
  switch (command.action) {
    case KeyAction::Quit:
      loop.running = false;
      loop.exitReason = "escape";
      break;
    case KeyAction::ToggleDebug: loop.debugOpen = !loop.debugOpen; break;
    case KeyAction::ToggleMouseLook: loop.mouseLook = !loop.mouseLook; break;
    default: break;  // the remaining actions act on a run, the stands or the camera settings
  }
}

void handleEvent(const SDL_Event& event, LoopState& loop) {
  switch (event.type) {
    case SDL_EVENT_QUIT:
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
      loop.running = false;
      loop.exitReason = "window";
      break;
    case SDL_EVENT_KEY_DOWN: {
      KeyContext context;
      context.inRun = loop.inRun;
      context.inStands = loop.inStands;
      applyKeyCommand(keyCommand(event.key.key, context), loop);
      break;
    }
    case SDL_EVENT_MOUSE_MOTION:
      if (!loop.relativeMouse && (event.motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK)) && !loop.inRun)
        loop.menuSpin += 0.01f * event.motion.xrel;
      break;
    default: break;
  }
}

}  // namespace
}  // namespace ve

extern "C" int SDL_main(int argc, char* argv[]) {
  using namespace ve;

  LaunchOptions options = parseArgs(argc, argv);
  applyLaunchImplications(options, nowNanoseconds());

  if (!SDL_Init(SDL_INIT_VIDEO)) return 1;
  const SDL_WindowFlags windowFlags =
      SDL_WINDOW_HIGH_PIXEL_DENSITY | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
  SDL_Window* window = SDL_CreateWindow(kWindowTitle, options.width, options.height, windowFlags);
  if (!window) return 1;

  DatSet datSet(options.datDir.empty() ? defaultDatFolder() : std::filesystem::path(options.datDir));
  for (const std::string& problem : datSet.problems) std::fprintf(stderr, "%s\n", problem.c_str());
  if (!datSet.portal) {
    showStartupError(window, kWindowTitle, "client_portal.dat not found");
    return 1;
  }

  std::string startupError;
  Biome biome;
  GameConfig gameConfig;
  ProgressionRules rules;
  const std::filesystem::path dataDir = findDataDir();
  if (!loadBiome(dataDir / "biomes" / "grassland.json", biome, &startupError) ||
      !loadGameConfig(dataDir, gameConfig, &startupError) || !loadProgression(dataDir, rules, &startupError)) {
    showStartupError(window, "Data", startupError);
    return 1;
  }

  LegacyTables legacyTables = loadLegacyTables(*datSet.portal, gameConfig);

  // Missing or broken optional settings keep their defaults.
  ServiceConfig serviceConfig;
  loadServiceConfig(dataDir, serviceConfig);
  PitTuning pitTuning;
  loadPitTuning(dataDir, pitTuning);
  if (!options.className.empty()) gameConfig.classTemplate = options.className;

  if (options.camDist > 0.0f) gameConfig.camera.distance = options.camDist;
  if (options.camPitch > -999.0f) gameConfig.camera.pitch = options.camPitch;
  if (options.noInsideCull) gameConfig.camera.insideCull = false;
  ColosseumSettings colosseum;
  loadColosseumSettings(dataDir, colosseum);

  LoopState loop;
  loop.timeScale = options.timeScale;
  loop.debugOpen = options.debug;
  loop.mouseLook = gameConfig.camera.mouseLook;
  loop.loopStart = loop.lastFrameTime = nowNanoseconds();

  while (loop.running) {
    const bool wantRelative = wantRelativeMouse({.mouseLook = loop.mouseLook,
                                                 .allowOrbit = gameConfig.camera.allowOrbit,
                                                 .inRun = loop.inRun,
                                                 .inputFocus = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0,
                                                 .altHeld = (SDL_GetModState() & SDL_KMOD_ALT) != 0,
                                                 .debugOpen = loop.debugOpen,
                                                 .hiddenWindow = options.hidden,
                                                 .screenshotMode = !options.screenshot.empty(),
                                                 .inStands = loop.inStands});
    if (wantRelative != loop.relativeMouse) {
      SDL_SetWindowRelativeMouseMode(window, wantRelative);
      loop.relativeMouse = wantRelative;
    }

    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event, loop);

    const uint64_t now = nowNanoseconds();
    const double elapsed = static_cast<double>(now - loop.lastFrameTime) * 1e-9;
    loop.frameMs.record(static_cast<float>(elapsed * 1000.0));
    const double dt = clampFrameTime(elapsed);
    loop.uiClock += static_cast<float>(dt);

    loop.frameMs.advance();
    loop.lastFrameTime = now;
  }

  if (auto exitLog = envVar("VE_EXIT_LOG")) {
    writeExitLog(*exitLog, ExitRecord{.reason = loop.exitReason, .inRun = loop.inRun}, nullptr);
  }

  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

int main(int argc, char* argv[]) { return SDL_RunApp(argc, argv, SDL_main, nullptr); }

// The program's entry: builds every long-lived object in a fixed order, runs the frame loop
// and tears everything down again in the reverse order.
#define SDL_MAIN_HANDLED
#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <imgui.h>
#include <imgui_impl_sdl3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>

#include "app/bench_report.hpp"
#include "app/camera_control.hpp"
#include "app/creature_models.hpp"
#include "app/exit_log.hpp"
#include "app/fixed_step.hpp"
#include "app/frame_loop.hpp"
#include "app/key_actions.hpp"
#include "app/launch_options.hpp"
#include "app/legacy_tables.hpp"
#include "app/menu_backdrop.hpp"
#include "app/model_caches.hpp"
#include "app/render_timings.hpp"
#include "app/screenshot_mode.hpp"
#include "app/shell.hpp"
#include "app/startup_messages.hpp"
#include "app/startup_settings.hpp"
#include "app/stop_signals.hpp"
#include "app/window_size.hpp"
#include "dat/dat_set.hpp"
#include "gamedata/biome.hpp"
#include "gamedata/bot_clones.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "gamedata/data_folder.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/legacy_save_read.hpp"
#include "gamedata/pit_tuning.hpp"
#include "gamedata/progression_rules.hpp"
#include "gamedata/save_db.hpp"
#include "gamedata/service_config.hpp"
#include "net/lobby_link.hpp"
#include "net/server_api.hpp"
#include "net/server_config.hpp"
#include "platform/clock.hpp"
#include "platform/gfx.hpp"
#include "platform/os.hpp"
#include "platform/task_scheduler.hpp"
#include "render/arena_scene.hpp"
#include "render/imgui_bgfx.hpp"
#include "render/model_renderer.hpp"
#include "render/renderer.hpp"
#include "run/simulation.hpp"
#include "ui/char_screen_data.hpp"
#include "ui/swatch_colors.hpp"
#include "ui/ui_catalog.hpp"
#include "ui/ui_context.hpp"
#include "ui/ui_painter.hpp"
#include "ui/ui_startup.hpp"

namespace ve {
namespace {

constexpr const char* kWindowTitle = "Velmora's Stalwarts";
// A minimised window still steps the run and answers the service, about 20 times a second.
constexpr int32_t kMinimisedWaitMs = 50;

// Headless runs have no one to click the box away, so the text goes to stderr as well.
void showStartupError(SDL_Window* window, const char* title, const std::string& text) {
  const std::string shown = printableText(text);
  std::fprintf(stderr, "%s\n", shown.c_str());
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, shown.c_str(), window);
}

}  // namespace
}  // namespace ve

extern "C" int SDL_main(int argc, char* argv[]) {
  using namespace ve;

  // Ours rather than SDL's, whose quit event would read as a closed window.
  catchStopSignals();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  LaunchOptions options = parseArgs(argc, argv);
  applyLaunchImplications(options, nowNanoseconds());
  if (!options.profile.empty() && !isPlainProfileName(options.profile)) {
    std::fprintf(stderr, "%s\n", profileNameMessage(options.profile).c_str());
    return 1;
  }
  if (options.screenshotGiven && options.screenshot.empty()) {
    std::fputs("--screenshot without a file name: no screenshot is taken\n", stderr);
  }

  if (!SDL_Init(SDL_INIT_VIDEO)) return 1;
  const SDL_WindowFlags windowFlags =
      SDL_WINDOW_HIGH_PIXEL_DENSITY | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
  const WindowSize windowSize =
      fitWindowSize({options.width, options.height}, options.hidden ? WindowSize{} : displayLimit());
  SDL_Window* window = gfx::createWindow(kWindowTitle, windowSize.width, windowSize.height, windowFlags);
  if (!window) return 1;

  DatSet datSet(options.datDir.empty() ? defaultDatFolder() : std::filesystem::path(options.datDir));
  for (const std::string& problem : datSet.problems)
    std::fprintf(stderr, "%s\n", printableText(problem).c_str());
  if (!datSet.portal) {
    showStartupError(window, kWindowTitle, portalMessage(datSet));
    std::fputs(printableText(portalHint(datSet, datFolderSource(!options.datDir.empty()))).c_str(), stderr);
    return 1;
  }

  std::string startupError;
  Biome biome;
  GameConfig gameConfig;
  ProgressionRules rules;
  const DataDirSearch dataSearch = searchDataDir(executablePath());
  std::fputs(printableText(dataDirReport(dataSearch)).c_str(), stderr);
  const std::filesystem::path dataDir = dataSearch.dir;
  std::filesystem::path failedRuleFile = dataDir / "biomes" / "grassland.json";
  if (!loadBiome(failedRuleFile, biome, &startupError) ||
      !loadGameConfig(dataDir, gameConfig, &startupError, &failedRuleFile) ||
      !loadProgression(dataDir, rules, &startupError, &failedRuleFile)) {
    showStartupError(window, "Data", ruleFileMessage(dataDir, failedRuleFile, startupError));
    return 1;
  }

  LegacyTables legacyTables = loadLegacyTables(*datSet.portal, gameConfig);

  // The state the game's flows share; its object pointers are filled as the objects are built.
  Shell shell;
  shell.objects = {.options = &options, .datSet = &datSet, .biome = &biome, .gameConfig = &gameConfig,
                   .rules = &rules, .legacyTables = &legacyTables, .dataDir = dataDir, .saveFolder = {},
                   .snapshotsFolder = {}};

  const std::filesystem::path saveFile = savePath();
  const std::filesystem::path saveFolder = saveFolderFor(options, saveFile);
  shell.objects.saveFolder = saveFolder;
  reportSaveFolder(saveFolder, stderr);
  shell.objects.snapshotsFolder = saveFolder / "snapshots";

  // The install folder's settings first, then the player's own; each file overrides what it holds.
  ServerConfig serverConfig;
  loadServerSettings(dataDir, saveFolder, serverConfig, stderr);
  applyServerOverrides(options, serverConfig);
  shell.devMode = isDevMode(options);
  std::unique_ptr<ServerApi> serverApi;
  if (!shell.devMode) {
    reportSavedLogin(saveFolder, stderr);
    serverApi = std::make_unique<ServerApi>(serverConfig, saveFolder);
  }
  shell.objects.serverApi = serverApi.get();
  shell.serverConfig = serverConfig;

  // Characters of the old local save, offered for import; the save itself is never changed.
  // Working copies a killed earlier run left behind go first.
  removeStaleLegacyCopies(tempFolder(), std::filesystem::file_time_type::clock::now());
  if (!shell.devMode && options.profile.empty()) {
    std::string legacyError;
    readLegacyCharacters(saveFile, tempFolder(), shell.legacyCharacters, legacyError);
  }

  // Missing or broken optional settings keep their defaults.
  loadServiceSettings(dataDir, shell.serviceConfig, stderr);
  loadPitTuning(dataDir, shell.pitTuning);
  // Offline Pit opponents; without the character-generation table there are none.
  if (!legacyTables.heritages.empty()) {
    shell.botClones = generateBotClones(legacyTables.heritages, legacyTables.skillList, gameConfig, rules,
                                        shell.serviceConfig.botSeed, shell.serviceConfig.botCount);
  }
  std::vector<std::string> classNames;
  for (const Heritage& heritage : legacyTables.heritages)
    for (const HeritageTemplate& classTemplate : heritage.templates) classNames.push_back(classTemplate.name);
  for (const std::string& line : launchOptionWarnings(options, classNames))
    std::fprintf(stderr, "%s\n", printableText(line).c_str());
  if (!options.className.empty()) gameConfig.classTemplate = options.className;
  if (options.quick) shell.quickCharacter = shell.makeCharacter("Wanderer");

  // The renderer, sized to the window's pixels.
  int pixelWidth = 0;
  int pixelHeight = 0;
  SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
  DatCache datCache(&datSet);
  MotionIndex motionIndex(&datCache);
  shell.objects.datCache = &datCache;
  shell.objects.motionIndex = &motionIndex;
  Renderer renderer;
  if (!renderer.init(window, pixelWidth, pixelHeight, &startupError)) return 1;
  if (const WindowSize pixels = fitWindowToGraphics(window, gfx::getCaps().maxFramebufferSide);
      pixels != WindowSize{pixelWidth, pixelHeight}) {
    renderer.resize(pixels.width, pixels.height);
  }
  if (!options.vsync) renderer.disableVsync();
  shell.objects.renderer = &renderer;
  ModelRenderer modelRenderer;
  modelRenderer.init();
  shell.objects.modelRenderer = &modelRenderer;
  const double loadStart = nowSeconds();
  RunSetup& runSetup = shell.runSetup;

  // Every creature type baked once and uploaded, and the Pit clone; a type that cannot be baked is left out.
  RunModels& runModels = shell.runModels;
  const size_t creaturesLoaded =
      bakeRunModels(datSet, datCache, motionIndex, modelRenderer, gameConfig, runSetup, runModels, stderr);
  ModelCaches modelCaches({.datSet = &datSet,
                           .cache = &datCache,
                           .motionIndex = &motionIndex,
                           .renderer = &modelRenderer,
                           .config = &gameConfig,
                           .heritages = &legacyTables.heritages});
  shell.objects.modelCaches = &modelCaches;
  shell.spriteModels = preloadStartupModels(modelCaches, gameConfig, biome);
  // The terrain and props of every map; lifestones are drawn by the run with their glow.
  ArenaScene scene(&datCache, &modelRenderer);
  scene.setSkipLifestones(true);
  if (std::string terrainError; !scene.loadBiome(biome, &terrainError)) {
    std::fprintf(stderr, "%s\n", printableText(terrainTextureMessage(terrainError)).c_str());
  }
  shell.objects.scene = &scene;
  shell.loadMs = (nowSeconds() - loadStart) * 1000.0;
  std::printf("loaded %zu of %zu creature types in %.0f ms\n", creaturesLoaded, gameConfig.creatures.size(),
              shell.loadMs);
  std::fflush(stdout);

  // The horde step's workers: one per hardware thread beside the main one, which takes part.
  TaskScheduler scheduler;
  Simulation simulation(&scheduler);
  simulation.enemyAnims = std::move(runModels.animInfos);
  simulation.contactSlack = 0.25f;
  shell.objects.simulation = &simulation;
  for (const ItemDef& item : rules.items)
    if (item.rarity == 0) runSetup.dropPool.push_back(item.wcid);
  runSetup.rules = &rules;

  // Dear ImGui without a settings file, its SDL3 platform back end and our render back end.
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  if (!options.screenshot.empty() || !options.bench.empty()) io.ConfigFlags |= ImGuiConfigFlags_NoMouse;
  // Relative mouse mode turns the UI's mouse off for as long as it lasts.
  const bool startupNoMouse = (io.ConfigFlags & ImGuiConfigFlags_NoMouse) != 0;
  ImGui::StyleColorsDark();
  applyUiTheme(ImGui::GetStyle());
  UiContext uiContext;
  shell.datFonts = loadUiFonts(uiContext, datCache);
  shell.objects.ui = &uiContext;
  ImGui_ImplSDL3_InitForOther(window);
  ImGuiBgfx imguiBgfx;
  imguiBgfx.init();
  uiContext.init(datCache, renderer);
  const std::string gpuName = gpuAdapterName();

  // The legacy layouts of the character screens, their fonts, and the look swatches.
  UiCatalog uiCatalog(&datCache);
  UiPainter uiPainter(&uiCatalog, &uiContext);
  preloadLegacyUi(io.Fonts, datCache, uiCatalog, uiPainter);
  SwatchRowCache swatchRows;
  CharScreenData charScreenData{.catalog = &uiCatalog, .painter = &uiPainter, .ui = &uiContext,
                                .config = &gameConfig, .rules = &rules, .heritages = &legacyTables.heritages,
                                .skills = &legacyTables.skillList, .swatchColors = {}};
  charScreenData.swatchColors = [&](const SexCG& sexCG, int32_t part, const Appearance& appearance) {
    const ClothingTableLookup clothing = [&](uint32_t id) { return modelCaches.cachedClothingTable(id); };
    return swatchColors(swatchRows, datCache, clothing, sexCG, part, appearance);
  };
  shell.objects.uiCatalog = &uiCatalog;
  shell.objects.uiPainter = &uiPainter;
  shell.objects.charScreens = &charScreenData;

  // The login screen, the hub, the first screen and the demonstration loot.
  shell.setupMenus();

  // The run camera from the rules' camera block and the camera options; the menu backdrop's.
  shell.runCamera.yaw = -std::numbers::pi_v<float> / 2;
  if (options.camDist > 0.0f) gameConfig.camera.distance = options.camDist;
  if (options.camPitch > -999.0f) gameConfig.camera.pitch = options.camPitch;
  applyCameraSettings(gameConfig.camera, shell.runCamera, true);
  if (options.noInsideCull) gameConfig.camera.insideCull = false;
  shell.menuCamera = menuCameraRig();

  if (std::string colosseumError; !loadColosseumSettings(dataDir, shell.colosseum, &colosseumError)) {
    std::fprintf(stderr, "%s; the Pit stands keep their defaults\n", printableText(colosseumError).c_str());
  }
  LobbyLink lobbyLink;
  shell.objects.lobbyLink = &lobbyLink;
  shell.runSeed = options.seed;
  shell.startFromLaunchOptions();

  RenderTimings renderTimings;
  BenchSamples bench;
  bool benchClosed = false;
  ScreenshotMode shot{.path = options.screenshot, .delay = options.shotDelay};
  bool shotWritten = false;
  int exitCode = 0;

  LoopState& loop = shell.loop;
  loop.timeScale = options.timeScale;
  loop.debugOpen = options.debug;
  loop.mouseLook = gameConfig.camera.mouseLook;
  loop.loopStart = loop.lastFrameTime = nowNanoseconds();

  while (loop.running) {
    const bool wantRelative = wantRelativeMouse({.mouseLook = loop.mouseLook,
                                                 .allowOrbit = gameConfig.camera.allowOrbit,
                                                 .inRun = loop.inRun,
                                                 .hasRun = shell.run != nullptr,
                                                 .inputFocus = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0,
                                                 .altHeld = (SDL_GetModState() & SDL_KMOD_ALT) != 0,
                                                 .debugOpen = loop.debugOpen,
                                                 .opponentBoardOpen = shell.boardOpen,
                                                 .hiddenWindow = options.hidden,
                                                 .screenshotMode = !options.screenshot.empty(),
                                                 .inStands = loop.inStands,
                                                 .runState = shell.run ? shell.run->state : -1});
    if (wantRelative != loop.relativeMouse) {
      SDL_SetWindowRelativeMouseMode(window, wantRelative);
      loop.relativeMouse = wantRelative;
      if (wantRelative || startupNoMouse) io.ConfigFlags |= ImGuiConfigFlags_NoMouse;
      else io.ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
    }

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL3_ProcessEvent(&event);
      shell.handleEvent(event, io.WantCaptureKeyboard, io.WantCaptureMouse);
    }
    if (const int signal = takeStopSignal()) {
      loop.running = false;
      loop.exitReason = stopSignalReason(signal);
    }

    const uint64_t now = nowNanoseconds();
    const double elapsed = static_cast<double>(now - loop.lastFrameTime) * 1e-9;
    loop.frameMs.record(static_cast<float>(elapsed * 1000.0));
    const double dt = clampFrameTime(elapsed);
    loop.frameSeconds = dt;
    loop.uiClock += static_cast<float>(dt);

    // A shown run: the player's input or the automation, the fixed steps, the camera.
    const bool* keys = SDL_GetKeyboardState(nullptr);
    shell.updateRun(dt, {.forward = keys[SDL_SCANCODE_W],
                         .back = keys[SDL_SCANCODE_S],
                         .left = keys[SDL_SCANCODE_A],
                         .right = keys[SDL_SCANCODE_D],
                         .jump = keys[SDL_SCANCODE_SPACE],
                         .uiWantsKeyboard = io.WantCaptureKeyboard,
                         .loopSeconds = static_cast<double>(now - loop.loopStart) * 1e-9});

    // The UI frame and the renderer's statistics.
    ImGui_ImplSDL3_NewFrame();
    applyUiScale(uiContext);
    ImGui::NewFrame();
    readRenderTimings(gfx::getStats(), renderTimings);

    // Replies of finished server requests run here, on the main thread; then the screens.
    shell.frameInterface(uiContext, serverApi, static_cast<float>(dt), gpuName, renderTimings);

    // The run's scene or the menu backdrop, the interface over it, the frame submitted. A
    // minimised window (a display without area) draws nothing and waits for its events instead.
    ImGui::Render();
    if (displayHasArea()) {
      if (loop.inRun) {
        shell.renderRun();
      } else {
        shell.renderMenuFrame(io.DisplayFramebufferScale.x, io.DisplayFramebufferScale.y);
      }
      imguiBgfx.render(ImGui::GetDrawData());
      gfx::frame();
      // Previews asked for from here on belong to the next frame; older ones may be evicted.
      modelCaches.nextFrame();
    } else {
      SDL_WaitEventTimeout(nullptr, kMinimisedWaitMs);
    }

    // Bench sampling and the screenshot. Given both, the loop ends once both are done, and a
    // shot still waiting for its delay is taken when the bench window closes.
    const double loopSeconds = static_cast<double>(nowNanoseconds() - loop.loopStart) * 1e-9;
    if (!options.bench.empty() && !benchClosed) {
      const BenchFrame frame{.inRun = loop.inRun,
                             .tickMs = shell.run ? shell.run->tickMs : 0.0,
                             .simMs = simulation.stepMs,
                             .sceneMs = shell.runFrame.sceneMs,
                             .crowdMs = shell.runFrame.crowdMs,
                             .submitMs = renderTimings.submitMs,
                             .gpuMs = renderTimings.gpuMs,
                             .draws = renderTimings.draws};
      benchClosed = !sampleBenchFrame(bench, loopSeconds, frame);
      if (benchClosed) shot.delay = std::min(shot.delay, 0.0f);
    }
    std::string shotMessage;
    switch (screenshotAction(shot, loopSeconds, renderer.callback->pending, renderer.callback->lastPath,
                             renderer.callback->lastError, shotMessage)) {
      case ShotAction::Request:
        renderer.callback->pending = true;
        gfx::requestScreenShot(options.screenshot.c_str());
        break;
      case ShotAction::Finished:
        shotWritten = true;
        break;
      case ShotAction::Failed:
        std::fprintf(stderr, "%s\n", shotMessage.c_str());
        exitCode = 1;
        loop.running = false;
        break;
      case ShotAction::None: break;
    }
    if ((benchClosed || shotWritten) && (options.bench.empty() || benchClosed) &&
        (options.screenshot.empty() || shotWritten)) {
      loop.running = false;
    }
    loop.lastFrameTime = now;
  }

  lobbyLink.close();
  // A run result or a log-out of the last frames still reaches the service, within a few seconds.
  if (serverApi) serverApi->finishQueued(3.0);
  if (!options.screenshot.empty() && !shotWritten && exitCode == 0) {
    std::fprintf(stderr, "screenshot %s not written: the game ended before it was taken\n",
                 options.screenshot.c_str());
  }
  if (const std::string warning = benchWarning(bench); !options.bench.empty() && !warning.empty())
    std::fprintf(stderr, "%s\n", warning.c_str());
  if (!options.bench.empty() && !bench.frameMs.empty()) {
    const BenchReportInfo info{.gpuName = gpuName, .width = renderer.width, .height = renderer.height,
                                .workerThreads = scheduler.numTaskThreads(),
                                .pitBout = shell.run && shell.run->setup.pitBout};
    std::string error;
    if (!writeBenchReport(options.bench, formatBenchReport(bench, info), error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      exitCode = 1;
    }
  }
  if (auto exitLog = envVar("VE_EXIT_LOG")) {
    const std::vector<uint32_t> imageIds = uiContext.loadedImageIds();
    std::string exitLogError;
    if (!writeExitLog(*exitLog,
                      ExitRecord{.reason = loop.exitReason, .inRun = loop.inRun,
                                 .runState = shell.run ? static_cast<int>(shell.run->state) : -1,
                                 .runSeconds = shell.run ? shell.run->seconds : 0.0f},
                      envVarNonEmpty("VE_UI_ASSETS") ? &imageIds : nullptr, &exitLogError)) {
      std::fprintf(stderr, "%s\n", printableText(exitLogError).c_str());
    }
  }

  imguiBgfx.shutdown();
  ImGui_ImplSDL3_Shutdown();
  ImGui::DestroyContext();
  shell.run.reset();
  scene.releaseGpu();
  modelCaches.releaseAll();
  for (BakedModel& model : runModels.creatureModels) modelRenderer.release(model);
  modelRenderer.shutdown();
  renderer.shutdown();
  scheduler.shutdown();

  SDL_DestroyWindow(window);
  SDL_Quit();
  return exitCode;
}

int main(int argc, char* argv[]) { return SDL_RunApp(argc, argv, SDL_main, nullptr); }

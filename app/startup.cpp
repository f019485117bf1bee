// Start-up in its fixed order: the window, the archives, the rule files, the save folder and the
// service client, the renderer and the models, the horde step's workers, the UI, the flows; the
// end of a session and the teardown in reverse.
#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <numbers>
#include <vector>

#include "app/camera_control.hpp"
#include "app/creature_models.hpp"
#include "app/exit_log.hpp"
#include "app/menu_backdrop.hpp"
#include "app/program.hpp"
#include "app/startup_messages.hpp"
#include "app/startup_settings.hpp"
#include "app/stop_signals.hpp"
#include "app/window_size.hpp"
#include "gamedata/bot_clones.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "gamedata/data_folder.hpp"
#include "gamedata/legacy_save_read.hpp"
#include "gamedata/pit_tuning.hpp"
#include "gamedata/save_db.hpp"
#include "gamedata/service_config.hpp"
#include "net/server_config.hpp"
#include "platform/clock.hpp"
#include "platform/gfx.hpp"
#include "platform/os.hpp"
#include "ui/legacy/ui_startup.hpp"

namespace ve {

namespace {

constexpr const char* kWindowTitle = "Velmora's Stalwarts";

// A hidden window, a screenshot or a benchmark: nobody is there to click a box away.
bool automated(const LaunchOptions& options) {
  return options.hidden || !options.screenshot.empty() || !options.bench.empty();
}

// The text and then what to do go to stderr, so headless runs still say why they stopped; a
// player at the display also gets the text in a box. A stop ends the box and the game, with 1.
void showStartupError(const Program& p, const char* title, const std::string& text, const std::string& hint) {
  const std::string shown = printableText(text);
  std::fprintf(stderr, "%s\n", shown.c_str());
  std::fputs(printableText(hint).c_str(), stderr);
  if (automated(p.options)) return;
  const PlayerWait wait(1);
  if (!wait.stopCaught()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, shown.c_str(), p.window);
}

// The window --size asks for within the display (a hidden window is on none). SDL's video
// subsystem must be up.
WindowSize wantedWindowSize(const LaunchOptions& options) {
  return fitWindowSize({options.width, options.height}, options.hidden ? WindowSize{} : displayLimit());
}

// The options, the window and the archives; the exit code when the game cannot go on.
std::optional<int> openWindowAndArchives(Program& p, int argc, char* argv[]) {
  LaunchOptions& options = p.options;
  options = parseArgs(argc, argv);
  applyLaunchImplications(options, nowNanoseconds());
  if (!options.profile.empty() && !isPlainProfileName(options.profile)) {
    std::fprintf(stderr, "%s\n", profileNameMessage(options.profile).c_str());
    return 1;
  }
  if (options.screenshotGiven && options.screenshot.empty()) {
    std::fputs("--screenshot without a file name: no screenshot is taken\n", stderr);
  }

  if (!SDL_Init(SDL_INIT_VIDEO)) {
    std::fputs(printableText(videoStartMessage(SDL_GetError())).c_str(), stderr);
    return 1;
  }
  const SDL_WindowFlags windowFlags =
      SDL_WINDOW_HIGH_PIXEL_DENSITY | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
  const WindowSize windowSize =
      fitSampleBudget(wantedWindowSize(options), kAssumedSamples, kMaxSoftwareFrameSamples);
  p.window = gfx::createWindow(kWindowTitle, windowSize.width, windowSize.height, windowFlags);
  if (!p.window) {
    std::fputs(printableText(windowMessage(SDL_GetError())).c_str(), stderr);
    return 1;
  }

  DatSet& datSet =
      p.datSet.emplace(options.datDir.empty() ? defaultDatFolder() : std::filesystem::path(options.datDir));
  for (const std::string& problem : datSet.problems)
    std::fprintf(stderr, "%s\n", printableText(problem).c_str());
  if (!datSet.portal) {
    showStartupError(p, kWindowTitle, portalMessage(datSet),
                     portalHint(datSet, datFolderSource(!options.datDir.empty())));
    return 1;
  }
  return std::nullopt;
}

// The rule files, the save folder, the service client, the old save's characters, the optional
// settings and the offline Pit opponents.
std::optional<int> loadRulesAndSaves(Program& p) {
  const LaunchOptions& options = p.options;
  Shell& shell = p.shell;
  std::string startupError;
  const DataDirSearch dataSearch = searchDataDir(executablePath());
  std::fputs(printableText(dataDirReport(dataSearch)).c_str(), stderr);
  const std::filesystem::path dataDir = dataSearch.dir;
  std::filesystem::path failedRuleFile = dataDir / "biomes" / "grassland.json";
  if (!loadBiome(failedRuleFile, p.biome, &startupError) ||
      !loadGameConfig(dataDir, p.gameConfig, &startupError, &failedRuleFile) ||
      !loadProgression(dataDir, p.rules, &startupError, &failedRuleFile)) {
    showStartupError(p, "Data", ruleFileMessage(dataDir, failedRuleFile, startupError),
                     ruleFileHint(dataDir, failedRuleFile));
    return 1;
  }

  p.legacyTables = loadLegacyTables(*p.datSet->portal, p.gameConfig);
  shell.context.objects = {.options = &p.options,
                           .datSet = &*p.datSet,
                           .biome = &p.biome,
                           .gameConfig = &p.gameConfig,
                           .rules = &p.rules,
                           .legacyTables = &p.legacyTables,
                           .dataDir = dataDir,
                           .saveFolder = {},
                           .snapshotsFolder = {}};

  const std::filesystem::path saveFile = savePath();
  const std::filesystem::path saveFolder = saveFolderFor(options, saveFile);
  shell.context.objects.saveFolder = saveFolder;
  reportSaveFolder(saveFolder, stderr);
  shell.context.objects.snapshotsFolder = saveFolder / "snapshots";

  // The install folder's settings first, then the player's own; each file overrides what it holds.
  ServerConfig serverConfig;
  loadServerSettings(dataDir, saveFolder, serverConfig, stderr);
  applyServerOverrides(options, serverConfig);
  const bool devMode = isDevMode(options);
  if (!devMode) {
    reportSavedLogin(saveFolder, stderr);
    p.serverApi = std::make_unique<ServerApi>(serverConfig, saveFolder);
  }
  shell.context.objects.serverApi = p.serverApi.get();
  shell.menus.useServerConfig(serverConfig);

  // Characters of the old local save, offered for import; the save itself is never changed.
  // Working copies a killed earlier run left behind go first.
  removeStaleLegacyCopies(tempFolder(), std::filesystem::file_time_type::clock::now());
  // The read runs beside the frame loop; the offer shows once it has ended.
  if (!devMode && options.profile.empty()) shell.menus.readLegacySave(saveFile, tempFolder());

  // Missing or broken optional settings keep their defaults.
  ServiceConfig serviceConfig;
  loadServiceSettings(dataDir, serviceConfig, stderr);
  PitTuning pitTuning;
  loadPitSettings(dataDir, pitTuning, stderr);
  shell.pit.useTuning(pitTuning);
  // Offline Pit opponents; without the character-generation table there are none.
  const LegacyTables& legacyTables = p.legacyTables;
  if (!legacyTables.heritages.empty()) {
    shell.pit.useBotClones(generateBotClones(legacyTables.heritages, legacyTables.skillList, p.gameConfig,
                                             p.rules, serviceConfig.botSeed, serviceConfig.botCount));
  }
  std::vector<std::string> classNames;
  for (const Heritage& heritage : legacyTables.heritages)
    for (const HeritageTemplate& classTemplate : heritage.templates) classNames.push_back(classTemplate.name);
  for (const std::string& line : launchOptionWarnings(options, classNames))
    std::fprintf(stderr, "%s\n", printableText(line).c_str());
  if (!options.className.empty()) p.gameConfig.classTemplate = options.className;
  if (options.quick) shell.session.useQuickCharacter(shell.context.makeCharacter("Wanderer"));
  return std::nullopt;
}

// The renderer sized to the window's pixels, every model the runs need, the scene's terrain and
// the horde step's workers.
std::optional<int> buildRenderingAndModels(Program& p) {
  Shell& shell = p.shell;
  GameConfig& gameConfig = p.gameConfig;
  int pixelWidth = 0;
  int pixelHeight = 0;
  SDL_GetWindowSizeInPixels(p.window, &pixelWidth, &pixelHeight);
  DatCache& datCache = p.datCache.emplace(&*p.datSet);
  MotionIndex& motionIndex = p.motionIndex.emplace(&datCache);
  shell.context.objects.datCache = &datCache;
  shell.context.objects.motionIndex = &motionIndex;
  std::string startupError;
  if (!p.renderer.init(p.window, pixelWidth, pixelHeight, &startupError)) {
    std::fprintf(stderr, "%s\n", printableText(startupError).c_str());
    return 1;
  }
  const gfx::Caps& caps = gfx::getCaps();
  const WindowSize pixels = fitWindowToGraphics(
      p.window, {caps.maxFramebufferSide, caps.msaaSamples, gfx::isSoftwareRasterizer(caps.rendererName)},
      wantedWindowSize(p.options));
  if (pixels != WindowSize{pixelWidth, pixelHeight}) p.renderer.resize(pixels.width, pixels.height);
  if (const std::string note =
          windowSizeNote({p.options.width, p.options.height}, pixels, p.options.sizeGiven);
      !note.empty())
    std::fprintf(stderr, "%s\n", note.c_str());
  if (!p.options.vsync) p.renderer.disableVsync();
  shell.context.objects.renderer = &p.renderer;
  p.modelRenderer.init();
  shell.context.objects.modelRenderer = &p.modelRenderer;
  const double loadStart = nowSeconds();
  RunSetup& runSetup = shell.session.startupSetup();

  // Every creature type baked once and uploaded, and the Pit clone; a type that cannot be baked is left out.
  RunModels& runModels = shell.session.models();
  const size_t creaturesLoaded = bakeRunModels(*p.datSet, datCache, motionIndex, p.modelRenderer, gameConfig,
                                               runSetup, runModels, stderr);
  ModelCaches& modelCaches = p.modelCaches.emplace(ModelCacheSources{.datSet = &*p.datSet,
                                                                     .cache = &datCache,
                                                                     .motionIndex = &motionIndex,
                                                                     .renderer = &p.modelRenderer,
                                                                     .config = &gameConfig,
                                                                     .heritages = &p.legacyTables.heritages});
  shell.context.objects.modelCaches = &modelCaches;
  shell.session.useSpriteModels(preloadStartupModels(modelCaches, gameConfig, p.biome));
  // The terrain and props of every map; lifestones are drawn by the run with their glow.
  ArenaScene& scene = p.scene.emplace(&datCache, &p.modelRenderer);
  scene.setSkipLifestones(true);
  if (std::string terrainError; !scene.loadBiome(p.biome, &terrainError)) {
    std::fprintf(stderr, "%s\n", printableText(terrainTextureMessage(terrainError)).c_str());
  }
  shell.context.objects.scene = &scene;
  shell.session.setLoadMs((nowSeconds() - loadStart) * 1000.0);
  std::printf("loaded %zu of %zu creature types in %.0f ms\n", creaturesLoaded, gameConfig.creatures.size(),
              shell.session.loadMs());
  std::fflush(stdout);

  // The horde step's workers: one per hardware thread beside the main one, which takes part.
  Simulation& simulation = p.simulation.emplace(&p.scheduler.emplace());
  simulation.enemyAnims = std::move(runModels.animInfos);
  simulation.contactSlack = 0.25f;
  shell.context.objects.simulation = &simulation;
  for (const ItemDef& item : p.rules.items)
    if (item.rarity == 0) runSetup.dropPool.push_back(item.wcid);
  runSetup.rules = &p.rules;
  return std::nullopt;
}

// Dear ImGui without a settings file, its SDL3 platform back end and our render back end; the
// legacy layouts of the character screens, their fonts, and the look swatches.
void buildInterface(Program& p) {
  Shell& shell = p.shell;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  if (!p.options.screenshot.empty() || !p.options.bench.empty()) io.ConfigFlags |= ImGuiConfigFlags_NoMouse;
  // Relative mouse mode turns the UI's mouse off for as long as it lasts.
  p.startupNoMouse = (io.ConfigFlags & ImGuiConfigFlags_NoMouse) != 0;
  ImGui::StyleColorsDark();
  applyUiTheme(ImGui::GetStyle());
  shell.context.datFonts = loadUiFonts(p.uiContext, *p.datCache);
  shell.context.objects.ui = &p.uiContext;
  ImGui_ImplSDL3_InitForOther(p.window);
  p.imguiBgfx.init();
  p.uiContext.init(*p.datCache, p.renderer);
  p.gpuName = gpuAdapterName();

  UiCatalog& uiCatalog = p.uiCatalog.emplace(&*p.datCache);
  UiPainter& uiPainter = p.uiPainter.emplace(&uiCatalog, &p.uiContext);
  preloadLegacyUi(io.Fonts, *p.datCache, uiCatalog, uiPainter);
  p.charScreenData = CharScreenData{.catalog = &uiCatalog,
                                    .painter = &uiPainter,
                                    .ui = &p.uiContext,
                                    .config = &p.gameConfig,
                                    .rules = &p.rules,
                                    .heritages = &p.legacyTables.heritages,
                                    .skills = &p.legacyTables.skillList,
                                    .swatchColors = {}};
  p.charScreenData.swatchColors = [&p](const SexCG& sexCG, int32_t part, const Appearance& appearance) {
    const ClothingTableLookup clothing = [&p](uint32_t id) { return p.modelCaches->cachedClothingTable(id); };
    return swatchColors(p.swatchRows, *p.datCache, clothing, sexCG, part, appearance);
  };
  shell.context.objects.uiCatalog = &uiCatalog;
  shell.context.objects.uiPainter = &uiPainter;
  shell.context.objects.charScreens = &p.charScreenData;
}

// The menus, the cameras, the Pit's settings and link, and the launch options' start action.
void startFlows(Program& p) {
  Shell& shell = p.shell;
  GameConfig& gameConfig = p.gameConfig;
  const LaunchOptions& options = p.options;
  // The login screen, the hub, the first screen and the demonstration loot.
  shell.setupMenus();

  // The run camera from the rules' camera block and the camera options; the menu backdrop's.
  CameraRig& runCamera = shell.session.camera();
  runCamera.yaw = -std::numbers::pi_v<float> / 2;
  if (options.camDist > 0.0f) gameConfig.camera.distance = options.camDist;
  if (options.camPitch > -999.0f) gameConfig.camera.pitch = options.camPitch;
  applyCameraSettings(gameConfig.camera, runCamera, true);
  if (options.noInsideCull) gameConfig.camera.insideCull = false;
  shell.menus.useMenuCamera(menuCameraRig());

  ColosseumSettings colosseum;
  if (std::string colosseumError;
      !loadColosseumSettings(shell.context.objects.dataDir, colosseum, &colosseumError)) {
    std::fprintf(stderr, "%s; the Pit stands keep their defaults\n", printableText(colosseumError).c_str());
  }
  shell.pit.useColosseum(colosseum);
  shell.context.objects.lobbyLink = &p.lobbyLink;
  shell.session.useSeed(options.seed);
  shell.startFromLaunchOptions();

  LoopState& loop = shell.context.loop;
  shell.session.useTimeScale(options.timeScale);
  loop.debugOpen = options.debug;
  loop.mouseLook = gameConfig.camera.mouseLook;
}

}  // namespace

std::optional<int> startProgram(Program& program, int argc, char* argv[]) {
  // Ours rather than SDL's, whose quit event would read as a closed window. A stop that cuts a
  // long frame short still lets the service's last requests (a run result) go out.
  catchStopSignals();
  // A reader that goes away during a write (of a FIFO given for the screenshot, the bench report
  // or the exit log) fails that write, which is reported, instead of ending the game unannounced.
  std::signal(SIGPIPE, SIG_IGN);
  holdStopsWhile([] { return ServerApi::unfinishedRequests() > 0; }, kServiceDrain);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (std::optional<int> failed = openWindowAndArchives(program, argc, argv)) return failed;
  if (std::optional<int> failed = loadRulesAndSaves(program)) return failed;
  if (std::optional<int> failed = buildRenderingAndModels(program)) return failed;
  buildInterface(program);
  startFlows(program);
  return std::nullopt;
}

void endSession(Program& program) {
  program.lobbyLink.close();
  // A run result or a log-out of the last frames still reaches the service, within a few seconds.
  if (program.serverApi)
    program.serverApi->finishQueued(std::chrono::duration<double>(kServiceDrain).count());
}

void writeExitLogOf(const Program& program) {
  const auto exitLog = envVar("VE_EXIT_LOG");
  if (!exitLog) return;
  const ShellContext& context = program.shell.context;
  const Run* run = program.shell.session.run();
  const std::vector<uint32_t> imageIds = program.uiContext.loadedImageIds();
  std::string exitLogError;
  if (!writeExitLog(*exitLog,
                    ExitRecord{.reason = context.loop.exitReason,
                               .inRun = program.shell.inRun(),
                               .runState = run ? static_cast<int>(run->state) : -1,
                               .runSeconds = run ? run->seconds : 0.0f},
                    envVarNonEmpty("VE_UI_ASSETS") ? &imageIds : nullptr, &exitLogError)) {
    std::fprintf(stderr, "%s\n", printableText(exitLogError).c_str());
  }
}

void stopProgram(Program& program) {
  program.imguiBgfx.shutdown();
  ImGui_ImplSDL3_Shutdown();
  ImGui::DestroyContext();
  program.shell.session.dropRun();
  program.scene->releaseGpu();
  program.modelCaches->releaseAll();
  for (BakedModel& model : program.shell.session.models().creatureModels)
    program.modelRenderer.release(model);
  program.modelRenderer.shutdown();
  program.renderer.shutdown();
  program.scheduler->shutdown();

  SDL_DestroyWindow(program.window);
  SDL_Quit();
}

}  // namespace ve

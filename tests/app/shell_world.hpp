#pragma once
// Every long-lived object a run needs, built in start-up order over the sample archives and the
// shipped rules on the recording back end, and a Shell pointing at them: for the shell's run tests
// and the run frame benchmark.
#include <memory>
#include <string>

#include "app/camera_control.hpp"
#include "app/model_caches.hpp"
#include "app/shell.hpp"
#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "dat/motion_index.hpp"
#include "gamedata/data_folder.hpp"
#include "platform/gfx.hpp"
#include "render/arena_scene.hpp"
#include "render/model_renderer.hpp"
#include "render/renderer.hpp"
#include "run/simulation.hpp"
#include "tests/support/sample_archives.hpp"

namespace ve::test {

struct ShellWorld {
  // False with the reason when the archives or the rules cannot be read. The scheduler may be null.
  bool build(const std::filesystem::path& archives, TaskScheduler* scheduler, std::string& error) {
    dataDir = findDataDir();
    if (!loadBiome(dataDir / "biomes" / "grassland.json", biome, &error) ||
        !loadGameConfig(dataDir, config, &error) || !loadProgression(dataDir, rules, &error))
      return false;
    datSet = std::make_unique<DatSet>(archives);
    if (!datSet->portal) {
      error = "no portal archive in " + archives.string();
      return false;
    }
    tables = loadLegacyTables(*datSet->portal, config);
    cache = std::make_unique<DatCache>(datSet.get());
    motionIndex = std::make_unique<MotionIndex>(cache.get());
    if (!renderer.init(nullptr, 1600, 900, &error, gfx::BackendType::Recording)) return false;
    modelRenderer.init();
    bakeRunModels(*datSet, *cache, *motionIndex, modelRenderer, config, shell.session.startupSetup(), shell.session.models(),
                  stderr);
    caches = std::make_unique<ModelCaches>(ModelCacheSources{.datSet = datSet.get(),
                                                             .cache = cache.get(),
                                                             .motionIndex = motionIndex.get(),
                                                             .renderer = &modelRenderer,
                                                             .config = &config,
                                                             .heritages = &tables.heritages});
    shell.session.useSpriteModels(preloadStartupModels(*caches, config, biome));
    scene = std::make_unique<ArenaScene>(cache.get(), &modelRenderer);
    scene->setSkipLifestones(true);
    std::string regionError;
    scene->loadBiome(biome, &regionError);
    simulation = std::make_unique<Simulation>(scheduler);
    simulation->enemyAnims = shell.session.models().animInfos;
    simulation->contactSlack = 0.25f;
    shell.session.startupSetup().rules = &rules;
    for (const ItemDef& item : rules.items)
      if (item.rarity == 0) shell.session.startupSetup().dropPool.push_back(item.wcid);
    shell.context.objects = {.options = &options,
                     .datSet = datSet.get(),
                     .biome = &biome,
                     .gameConfig = &config,
                     .rules = &rules,
                     .legacyTables = &tables,
                     .datCache = cache.get(),
                     .motionIndex = motionIndex.get(),
                     .renderer = &renderer,
                     .modelRenderer = &modelRenderer,
                     .modelCaches = caches.get(),
                     .scene = scene.get(),
                     .simulation = simulation.get(),
                     .dataDir = dataDir,
                     .saveFolder = {},
                     .snapshotsFolder = {}};
    applyCameraSettings(config.camera, shell.session.camera(), true);
    return true;
  }

  // The same over the generated sample set (made once per test run).
  bool buildOnSampleSet(TaskScheduler* scheduler, std::string& error) {
    const std::filesystem::path archives = sampleArchives(VE_SAMPLE_EXE, &error);
    return !archives.empty() && build(archives, scheduler, error);
  }

  double clock = 0.0;  // the time handed to the frames' drawing

  // One frame of dt seconds: the run's update, then its drawing submitted.
  void frame(double dt, const RunKeys& keys = {}) {
    shell.context.loop.frameSeconds = dt;
    shell.updateRun(dt, keys);
    clock += dt;
    shell.renderRun(shell.inStands(), clock);
    gfx::frame();
  }

  ~ShellWorld() {
    shell.session.dropRun();
    if (scene) scene->releaseGpu();
    if (caches) caches->releaseAll();
    for (BakedModel& model : shell.session.models().creatureModels) modelRenderer.release(model);
    modelRenderer.shutdown();
    renderer.shutdown();
  }

  std::filesystem::path dataDir;
  Biome biome;
  GameConfig config;
  ProgressionRules rules;
  LaunchOptions options;
  std::unique_ptr<DatSet> datSet;
  LegacyTables tables;
  std::unique_ptr<DatCache> cache;
  std::unique_ptr<MotionIndex> motionIndex;
  Renderer renderer;
  ModelRenderer modelRenderer;
  std::unique_ptr<ModelCaches> caches;
  std::unique_ptr<ArenaScene> scene;
  std::unique_ptr<Simulation> simulation;
  Shell shell;
};

}  // namespace ve::test

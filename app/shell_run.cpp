// Starting a run: the character copied, the map generated and drawn, the movement model reset,
// the setup filled from the character and the rules, a new Run, the player's model and camera.
#include <chrono>
#include <cstdio>

#include "app/camera_control.hpp"
#include "app/model_caches.hpp"
#include "app/run_start.hpp"
#include "app/shell.hpp"
#include "gamedata/character_build.hpp"
#include "render/arena_scene.hpp"
#include "run/map_generation.hpp"
#include "run/simulation.hpp"

namespace ve {

// The returned function captures the scene pointer, so it must not outlive the scene.
FootprintProvider Shell::sceneFootprints() const {
  // Footprints from the scene's model cache (baked on first request); defaults without a scene.
  ArenaScene* scene = objects.scene;
  if (!scene) return [](uint32_t) { return ModelFootprint{}; };
  return modelFootprintProvider([scene](uint32_t id) -> const BakedModel* {
    const SceneModel& entry = scene->model(id);
    return entry.loaded ? &entry.model : nullptr;
  });
}

float Shell::skippedClock(float timelineScale) const {
  const float skipTo = objects.options->skipTo;
  const SkipClock skip = skipToClock(skipTo, timelineScale, *objects.gameConfig);
  // A limited skip is reported on stderr; its reduced time is still returned.
  if (skip.limited) std::fprintf(stderr, "%s\n", skipLimitMessage(skipTo, skip.seconds).c_str());
  return skip.seconds;
}

CharacterRecord Shell::makeCharacter(const std::string& name) const {
  return ve::makeCharacter(name, objects.legacyTables->heritages, *objects.gameConfig,
                           objects.legacyTables->skillList, *objects.rules);
}

void Shell::choosePlayerModel(uint32_t setupId) {
  // Both are cleared first so a failed lookup cannot leave the previous run's model in place.
  playerLook.reset();
  playerModel = nullptr;
  if (ModelCaches* caches = objects.modelCaches) {
    playerLook = caches->previewForCharacter(runCharacter);
    // playerModel points into playerLook when a preview exists; otherwise it comes from the cache
    // built from setupId.
    playerModel = playerLook ? playerLook.get() : caches->buildPlayerModel(setupId);
  }
  playerAnimation = PlayerAnimation{};
}

void Shell::startRun(const CharacterRecord& character, uint64_t seed) {
  const GameConfig& config = *objects.gameConfig;
  const ProgressionRules& rules = *objects.rules;
  Simulation& simulation = *objects.simulation;

  runSeed = seed;
  // The run works on its own copy, and runCharacterRef points at that copy rather than at the
  // caller's record.
  runCharacter = character;
  runCharacterRef = &runCharacter;

  const auto start = std::chrono::steady_clock::now();
  worldMap = generateMap(MapRequest{.seed = seed, .kind = kMapKindRun}, *objects.biome, sceneFootprints());
  if (ArenaScene* scene = objects.scene) scene->buildFromMap(worldMap);
  // Measures generation and the scene rebuild together; nanoseconds times 1e-6 gives milliseconds,
  // e.g. 3,500,000 ns is 3.5 ms.
  mapGenMs = static_cast<double>(
                 std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                     .count()) *
             1e-6;

  // The movement model is reset before the new map is attached, so no impulse or freeze carries
  // over.
  simulation.impulseX = simulation.impulseZ = 0.0f;
  simulation.frozen = false;
  simulation.setMap(&worldMap);

  runSetup.seed = seed;
  runSetup.timelineScale = timelineScaleFor(objects.options->runMinutes);
  runSetup.stats = deriveStats(runCharacter, rules);
  runSetup.loadout = buildLoadout(runCharacter, rules);
  runSetup.bonuses = equipmentBonuses(runCharacter, rules);
  // runSetup is reused between runs, so lists and counters from the previous run are cleared here.
  runSetup.chests.clear();
  runSetup.lifestones.clear();
  runSetup.shrines.clear();
  runSetup.pitBout = 0;
  runSetup.stands = 0;
  runSetup.abilityLevels.clear();
  runSetup.startLevel = 1;
  runSetup.itemPools = runItemPools(rules.items, runCharacter.collection);
  collectRunPlacements(worldMap, runSetup);
  runSetup.pyreals = runCharacter.pyreals;

  // The old run goes only once the new one stands.
  auto next = std::make_unique<Run>(config, simulation, runSetup);
  next->god = objects.options->god ? 1 : 0;
  // A skip can only move the start clock forward; a negative skipTo turns it off.
  if (objects.options->skipTo >= 0.0f) next->seconds = std::max(next->seconds, skippedClock(runSetup.timelineScale));
  run = std::move(next);

  // The model is chosen after the new run is in place.
  choosePlayerModel(lastUsableHeritageSetup(objects.legacyTables->heritages, runCharacter, config.player.setup));

  loop.inRun = true;
  runFinished = false;
  bankedRewards = RunRewards{};
  applyCameraSettings(objects.gameConfig->camera, runCamera, true);
  // Makes the first camera update jump straight to the player instead of easing in.
  cameraSnap = true;
}

}  // namespace ve

namespace ve {

void Shell::startFromLaunchOptions() {
  const LaunchOptions& options = *objects.options;
  if (options.quick) {
    // Quick start uses quickCharacter and the current seed, skipping the roster.
    startRun(quickCharacter, runSeed);
    return;
  }
  if (!options.start) {
    // Without a start request, a pit bout starts only when pit is 0 or more.
    if (options.pit >= 0) startPitFromLaunchOptions();
    return;
  }
  // An empty roster gets a generated character with id 1, so there is something to select.
  if (roster.empty()) {
    CharacterRecord tester = makeCharacter("Tester");
    tester.id = 1;
    roster.push_back(std::move(tester));
  }
  if (hub.selected < 0) hub.selected = 0;
  if (const CharacterRecord* character = hub.selectedCharacter(hubData)) startRun(*character, runSeed);
  // No run exists when no character could be selected, and the grants below need one.
  if (!run) return;
  if (options.grantXp > 0.0f) run->addXp(options.grantXp);
  if (options.jumpDemo) run->airJumps += 2.4f;
}

}  // namespace ve

/*
 * Helpers shared by the shell's flows, each reading the long-lived objects: a new local character
 * from the legacy tables and rules, model footprints for map generation, and the start clock that
 * --skip-to asks for.
 */
#include "app/shell_context.hpp"

#include <cstdio>

#include "app/model_caches.hpp"
#include "app/run_start.hpp"
#include "render/arena_scene.hpp"

namespace ve {

CharacterRecord ShellContext::makeCharacter(const std::string& name) const {
  return ve::makeCharacter(name, objects.legacyTables->heritages, *objects.gameConfig,
                           objects.legacyTables->skillList, *objects.rules);
}

FootprintProvider ShellContext::sceneFootprints() const {
  // Footprints from the scene's model cache (baked on first request); defaults without a scene.
  ArenaScene* scene = objects.scene;
  // Without a scene, every id gets a default footprint.
  if (!scene) return [](uint32_t) { return ModelFootprint{}; };
  return modelFootprintProvider([scene](uint32_t id) -> const BakedModel* {
    const SceneModel& entry = scene->model(id);
    return entry.loaded ? &entry.model : nullptr;
  });
}

float ShellContext::skippedClock(float timelineScale) const {
  const float skipTo = objects.options->skipTo;
  const SkipClock skip = skipToClock(skipTo, timelineScale, *objects.gameConfig);
  // The note about the limit goes to stderr; the clock returned is already limited.
  if (skip.limited) std::fprintf(stderr, "%s\n", skipLimitMessage(skipTo, skip.seconds).c_str());
  return skip.seconds;
}

}  // namespace ve

// The run's 3-D part: the fog-coloured clear, the scene (terrain and props), the creatures, then
// projectiles, gems, the portal and lifestones (opaque models before additive sprites), the player
// and what stands around it last.
#include <chrono>

#include "app/model_caches.hpp"
#include "app/run_session.hpp"
#include "app/scene_lighting.hpp"
#include "app/static_batches.hpp"
#include "net/pit_messages.hpp"
#include "platform/gfx_math.hpp"
#include "render/arena_scene.hpp"
#include "render/frustum_planes.hpp"
#include "render/model_instances.hpp"
#include "render/model_renderer.hpp"
#include "render/renderer.hpp"
#include "run/simulation.hpp"

namespace ve {
namespace {

// Elapsed wall time since start, in milliseconds, as a fraction.
double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Expects the renderer, model renderer, biome, config and simulation to exist; the scene, model
// caches, run and player model may be absent and their parts are skipped.
void RunSession::render(const BoutSnapshot* bout, const std::function<void()>& figures) {
  const ShellObjects& objects = context_.objects;
  const LoopState& loop = context_.loop;
  Renderer& renderer = *objects.renderer;
  ModelRenderer& models = *objects.modelRenderer;
  const Biome& biome = *objects.biome;
  const GameConfig& config = *objects.gameConfig;
  const Simulation& sim = *objects.simulation;

  renderer.beginFrame(runCamera_, fogClearColor(biome.fog.color));
  float viewProj[16];
  // View times projection gives the culling planes; the depth convention comes from the graphics
  // caps.
  gfx::mtxMul(viewProj, renderer.view, renderer.proj);
  const FrustumPlanes planes = frustumPlanes(viewProj, gfx::getCaps().homogeneousDepth);
  // Lighting is set before any model is drawn.
  useSceneLighting(models, sceneLighting(biome, renderer.eye, true));

  const auto sceneStart = std::chrono::steady_clock::now();
  if (ArenaScene* scene = objects.scene) {
    scene->setInsideCulling(config.camera.insideCull, config.camera.insideCullMargin);
    runFrame_.sceneStats =
        scene->draw(planes, guardedReciprocal(biome.terrain.tileMeters), worldMap_.maxSlope);
  }
  runFrame_.sceneMs = millisecondsSince(sceneStart);

  const auto crowdStart = std::chrono::steady_clock::now();
  const std::vector<BakedModel>& creatures = runModels_.creatureModels;
  // Creatures are gathered at the same alpha as the player, and drawn per model up to the shorter
  // of the two lists.
  gatherModelInstances(sim, creatures, &planes, pacing_.alpha, runFrame_.creatures);
  for (size_t i = 0; i < creatures.size() && i < runFrame_.creatures.size(); ++i)
    models.drawInstances(creatures[i], runFrame_.creatures[i], kViewScene, false);

  // The static instance lists live in runFrame_ and are reused, so last frame's entries are
  // cleared first.
  clearInstanceLists(runFrame_.statics);
  ModelCaches* caches = objects.modelCaches;
  // Without model caches every lookup returns null.
  const StaticModelLookup lookup = [caches](uint32_t id) {
    return caches ? caches->preloadModel(id) : nullptr;
  };
  if (run_) {
    const Run& run = *run_;
    const float t = run.seconds;
    addProjectileInstances(run.projectiles, config.abilities, run.setup.pitBout != 0, t, runCamera_.yaw,
                           planes, lookup, runFrame_.statics);
    // A watched bout's projectiles join the run's own in the same batches.
    if (bout)
      addBoutProjectileInstances(bout->projectiles, config.abilities, t, runCamera_.yaw, planes, lookup,
                                 runFrame_.statics);
    addGemInstances(run.gems, config.pickup, t, planes, lookup, runFrame_.statics);
    addPortalInstance(run, worldMap_, config.portal.setup, t, lookup, runFrame_.statics);
    const LifestoneView view{.t = t,
                             .playerX = sim.playerX,
                             .playerZ = sim.playerZ,
                             .eyeX = renderer.eye[0],
                             .eyeY = renderer.eye[1],
                             .eyeZ = renderer.eye[2],
                             .insideCull = config.camera.insideCull,
                             .insideMargin = config.camera.insideCullMargin};
    runFrame_.hiddenLifestones =
        addLifestoneInstances(run, worldMap_, config, view, planes, lookup, runFrame_.statics);
    // Hidden lifestones are added to the scene's count.
    if (objects.scene) objects.scene->countHidden(runFrame_.hiddenLifestones);
  }
  // One call draws everything gathered above; spriteModels_ picks the additive ones.
  drawStaticBatches(runFrame_.statics, spriteModels_, lookup, models);

  // Cleared every frame, so the frame record holds no stale figure when none is drawn.
  runFrame_.player.clear();
  if (playerModel_ && run_) {
    const FigurePose pose =
        playerPose(*playerModel_, sim, *run_, config, static_cast<float>(loop.frameSeconds),
                   pacing_.dyingSeconds, playerAnimation_);
    // The figure uses the drawn position from followFrame and a pose from the loop's frame time
    // and the dying clock.
    runFrame_.player.push_back(playerInstance(*playerModel_, sim, pacing_.alpha, runFrame_.drawnX,
                                              runFrame_.drawnY, runFrame_.drawnZ, pose));
    models.drawInstances(*playerModel_, runFrame_.player, kViewScene, false);
  }
  // Called inside the crowd timing, so crowdMs counts creatures, statics, the player and these
  // figures.
  if (figures) figures();
  runFrame_.crowdMs = millisecondsSince(crowdStart);
}

}  // namespace ve

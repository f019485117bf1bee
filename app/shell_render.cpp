// The frame's 3-D part. A run: the fog-coloured clear, the scene (terrain and props), the creatures,
// then projectiles, gems, the portal and lifestones (opaque models before additive sprites), and
// the player last. The menus: the backdrop portal and the shown character, without fog.
#include <chrono>
#include <memory>

#include "app/menu_backdrop.hpp"
#include "app/model_caches.hpp"
#include "app/scene_lighting.hpp"
#include "app/shell.hpp"
#include "app/static_batches.hpp"
#include "net/lobby_link.hpp"
#include "platform/clock.hpp"
#include "platform/gfx_math.hpp"
#include "render/arena_scene.hpp"
#include "render/frustum_planes.hpp"
#include "render/model_instances.hpp"
#include "render/model_renderer.hpp"
#include "render/renderer.hpp"
#include "run/simulation.hpp"

namespace ve {
namespace {

constexpr uint32_t kMenuClearColor = 0x15100CFF;

// Copies the light direction, fog and camera position into the model renderer; both frame paths do
// this before any model is drawn.
void setLighting(ModelRenderer& models, const SceneLighting& lighting) {
  models.lightDir = lighting.lightDir;
  models.fogColor = lighting.fogColor;
  models.fogParams = lighting.fogParams;
  models.camPos = lighting.camPos;
}

// Returns fractional milliseconds, so sub-millisecond timings are kept.
double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void Shell::renderRun() {
  Renderer& renderer = *objects.renderer;
  ModelRenderer& models = *objects.modelRenderer;
  const Biome& biome = *objects.biome;
  const GameConfig& config = *objects.gameConfig;
  const Simulation& sim = *objects.simulation;

  // Clearing to the biome's fog colour makes the background match fully fogged geometry.
  renderer.beginFrame(runCamera, fogClearColor(biome.fog.color));
  float viewProj[16];
  gfx::mtxMul(viewProj, renderer.view, renderer.proj);
  // Planes are taken from the combined view-projection matrix, and the depth range the graphics
  // backend reports decides how the near plane is derived.
  const FrustumPlanes planes = frustumPlanes(viewProj, gfx::getCaps().homogeneousDepth);
  // The run passes true here where the menu passes false.
  setLighting(models, sceneLighting(biome, renderer.eye, true));

  const auto sceneStart = std::chrono::steady_clock::now();
  if (ArenaScene* scene = objects.scene) {
    scene->setInsideCulling(config.camera.insideCull, config.camera.insideCullMargin);
    // The returned statistics and the time around this call are kept in runFrame for the debug
    // window.
    runFrame.sceneStats = scene->draw(planes, guardedReciprocal(biome.terrain.tileMeters), worldMap.maxSlope);
  }
  runFrame.sceneMs = millisecondsSince(sceneStart);

  // The crowd timing covers creatures, projectiles, gems, portal, lifestones, the player and
  // stands figures.
  const auto crowdStart = std::chrono::steady_clock::now();
  const std::vector<BakedModel>& creatures = runModels.creatureModels;
  gatherModelInstances(sim, creatures, &planes, loop.alpha, runFrame.creatures);
  // Stops at the shorter of the two lists, so a model without an instance list, or a list without
  // a model, is skipped.
  for (size_t i = 0; i < creatures.size() && i < runFrame.creatures.size(); ++i)
    models.drawInstances(creatures[i], runFrame.creatures[i], kViewScene, false);

  // Static instance lists are emptied each frame before the adders below refill them.
  clearInstanceLists(runFrame.statics);
  ModelCaches* caches = objects.modelCaches;
  // The cache pointer is captured by value; without caches every lookup returns null.
  const StaticModelLookup lookup = [caches](uint32_t id) {
    return caches ? caches->preloadModel(id) : nullptr;
  };
  const double now = nowSeconds();
  BoutSnapshot bout;
  // The watched bout is only sampled in the stands, and the same snapshot feeds both its
  // projectiles and the stands figures.
  const bool boutShown = loop.inStands && sampleWatchedBout(now, bout);
  if (run) {
    const float t = run->seconds;
    addProjectileInstances(run->projectiles, config.abilities, run->setup.pitBout != 0, t, runCamera.yaw,
                           planes, lookup, runFrame.statics);
    if (boutShown)
      addBoutProjectileInstances(bout.projectiles, config.abilities, t, runCamera.yaw, planes, lookup,
                                 runFrame.statics);
    addGemInstances(run->gems, config.pickup, t, planes, lookup, runFrame.statics);
    addPortalInstance(*run, worldMap, config.portal.setup, t, lookup, runFrame.statics);
    const LifestoneView view{.t = t,
                             .playerX = sim.playerX,
                             .playerZ = sim.playerZ,
                             .eyeX = renderer.eye[0],
                             .eyeY = renderer.eye[1],
                             .eyeZ = renderer.eye[2],
                             .insideCull = config.camera.insideCull,
                             .insideMargin = config.camera.insideCullMargin};
    runFrame.hiddenLifestones =
        addLifestoneInstances(*run, worldMap, config, view, planes, lookup, runFrame.statics);
    if (objects.scene) objects.scene->countHidden(runFrame.hiddenLifestones);
  }
  // All statics gathered above are drawn in this one call.
  drawStaticBatches(runFrame.statics, spriteModels, lookup, models);

  // Emptied every frame so no stale player instance is drawn when there is no model or no run.
  runFrame.player.clear();
  if (playerModel && run) {
    const FigurePose pose = playerPose(*playerModel, sim, *run, config, static_cast<float>(loop.frameSeconds),
                                       loop.dyingSeconds, playerAnimation);
    // The player is placed at the interpolated position updateRun computed this frame.
    runFrame.player.push_back(playerInstance(*playerModel, sim, loop.alpha, runFrame.drawnX, runFrame.drawnY,
                                             runFrame.drawnZ, pose));
    models.drawInstances(*playerModel, runFrame.player, kViewScene, false);
  }
  // The figures get null when no bout was sampled.
  if (loop.inStands) renderStandsFigures(boutShown ? &bout : nullptr, now);
  runFrame.crowdMs = millisecondsSince(crowdStart);
}

void Shell::renderMenuFrame(float framebufferScaleX, float framebufferScaleY) {
  // The backdrop stands behind the hub and the login overlay; character select shows only its UI.
  const bool backdrop = screen == Screen::Hub || loginNeeded();
  // Holds the preview model alive until renderMenu has drawn it; character only borrows it.
  std::shared_ptr<const BakedModel> look;
  const BakedModel* character = nullptr;
  if (backdrop && objects.modelCaches) {
    // A selected character's preview is used only when the hub's mode is 0.
    if (const CharacterRecord* selected = hub.mode == 0 ? hub.selectedCharacter(hubData) : nullptr) {
      look = objects.modelCaches->previewForCharacter(*selected);
      character = look.get();
    }
    if (!character) {
      // Falls back to a model built from the hub's preview setup id, skipped when that id is 0.
      if (const uint32_t setup = hub.previewSetupId(hubData))
        character = objects.modelCaches->buildPlayerModel(setup);
    }
  }
  renderMenu(character, backdrop);
  // Drawn after the 3-D part whether or not the backdrop was shown.
  drawCreationPreview(framebufferScaleX, framebufferScaleY);
}

void Shell::renderMenu(const BakedModel* character, bool backdrop) {
  Renderer& renderer = *objects.renderer;
  ModelRenderer& models = *objects.modelRenderer;
  // The frame is begun and lit even when no backdrop is drawn, so the screen is still cleared.
  renderer.beginFrame(menuCamera, kMenuClearColor);
  setLighting(models, sceneLighting(*objects.biome, renderer.eye, false));
  if (!backdrop) return;
  const float yaw = menuCamera.yaw;
  const BakedModel* portal =
      objects.modelCaches ? objects.modelCaches->preloadModel(objects.gameConfig->portal.setup) : nullptr;
  if (portal) {
    // Portal and character share the camera's yaw and the UI clock.
    const ModelInstance instance = menuPortalInstance(yaw, loop.uiClock);
    models.drawInstances(*portal, {&instance, 1}, kViewScene, false);
  }
  if (character) {
    const ModelInstance instance = menuCharacterInstance(*character, yaw, loop.menuSpin, loop.uiClock);
    models.drawInstances(*character, {&instance, 1}, kViewScene, false);
  }
}

}  // namespace ve

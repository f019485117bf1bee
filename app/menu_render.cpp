// The menus' 3-D part: the backdrop portal and the shown character, without fog, and the
// creation screen's preview inset.
#include <memory>

#include "app/menu_backdrop.hpp"
#include "app/menu_flow.hpp"
#include "app/model_caches.hpp"
#include "app/scene_lighting.hpp"
#include "render/model_renderer.hpp"
#include "render/renderer.hpp"

namespace ve {
namespace {

// Clear colour of every menu frame, including character select, where the backdrop is not drawn.
constexpr uint32_t kMenuClearColor = 0x15100CFF;

}  // namespace

void MenuFlow::renderMenuFrame(float framebufferScaleX, float framebufferScaleY) {
  const ShellObjects& objects = context_.objects;
  // The backdrop stands behind the hub and the login overlay; character select shows only its UI.
  const bool backdrop = screen_ == Screen::Hub || loginNeeded();
  // Holds the shared preview while the frame is drawn, because `character` points into it and the
  // cache keeps a preview from eviction only while someone holds it or it was asked for this
  // frame.
  std::shared_ptr<const BakedModel> look;
  const BakedModel* character = nullptr;
  if (backdrop && objects.modelCaches) {
    // Only the sheet mode with a selected character asks for that character's own look. A missing
    // selection or a failed bake falls through to the setup-based player model.
    if (const CharacterRecord* selected = hub_.mode == HubMode::Sheet ? hub_.selectedCharacter(hubData_) : nullptr) {
      look = objects.modelCaches->previewForCharacter(*selected);
      character = look.get();
    }
    if (!character) {
      // A setup id of 0 is skipped here. buildPlayerModel would read 0 as the default player Setup
      // and show a model where none was chosen.
      if (const uint32_t setup = hub_.previewSetupId(hubData_))
        character = objects.modelCaches->buildPlayerModel(setup);
    }
  }
  renderMenu(character, backdrop);
  drawCreationPreview(framebufferScaleX, framebufferScaleY);
}

void MenuFlow::renderMenu(const BakedModel* character, bool backdrop) {
  const ShellObjects& objects = context_.objects;
  const LoopState& loop = context_.loop;
  Renderer& renderer = *objects.renderer;
  ModelRenderer& models = *objects.modelRenderer;
  // The frame is begun and lit before the backdrop check, so screens without a backdrop are still
  // cleared.
  renderer.beginFrame(menuCamera_, kMenuClearColor);
  useSceneLighting(models, sceneLighting(*objects.biome, renderer.eye, false));
  if (!backdrop) return;
  const float yaw = menuCamera_.yaw;
  // The first request bakes and uploads the portal. Later frames get the cached pointer, or null
  // again after a failed bake.
  const BakedModel* portal =
      objects.modelCaches ? objects.modelCaches->preloadModel(objects.gameConfig->portal.setup) : nullptr;
  if (portal) {
    const ModelInstance instance = menuPortalInstance(yaw, loop.uiClock);
    models.drawInstances(*portal, {&instance, 1}, kViewScene, false);
  }
  if (character) {
    // Portal and character both take the camera yaw and the UI clock, so they keep their placement
    // and animation relative to the menu camera.
    const ModelInstance instance = menuCharacterInstance(*character, yaw, menuSpin_, loop.uiClock);
    models.drawInstances(*character, {&instance, 1}, kViewScene, false);
  }
}

}  // namespace ve

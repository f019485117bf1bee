// The character select and creation screens in the menu frame, and what their results do.
// Neither screen may leave the player without a way on: without their legacy layouts the hub
// and its own create form take their place.
#include <array>
#include <memory>
#include <numbers>
#include <string>

#include "app/menu_flow.hpp"
#include "app/model_animation.hpp"
#include "app/model_caches.hpp"
#include "net/server_api.hpp"
#include "platform/saturating_cast.hpp"
#include "render/baked_model.hpp"
#include "render/model_renderer.hpp"
#include "render/renderer.hpp"
#include "ui/characters/char_appearance_page.hpp"
#include "ui/characters/char_creation_screen.hpp"
#include "ui/characters/char_select_screen.hpp"
#include "ui/legacy/ui_catalog.hpp"

namespace ve {

bool MenuFlow::selectScreenAvailable() const {
  return context_.objects.charScreens && context_.objects.charScreens->catalog &&
         context_.objects.charScreens->catalog->layout(kSelectLayoutId);
}

bool MenuFlow::creationScreenAvailable() const {
  return context_.objects.charScreens && context_.objects.charScreens->catalog &&
         context_.objects.charScreens->catalog->layout(kCreationLayoutId);
}

void MenuFlow::openCreation() {
  if (!creationScreenAvailable()) {
    screen_ = Screen::Hub;
    hub_.openCreateForm();
    return;
  }
  charGen_.reset(*context_.objects.charScreens);
  screen_ = Screen::Creation;
}

void MenuFlow::takeHubCreateMode() {
  if (hub_.mode != HubMode::Create || !creationScreenAvailable()) return;
  hub_.mode = HubMode::Sheet;
  openCreation();
}

void MenuFlow::drawCharacterScreens() {
  if (screen_ == Screen::Select) {
    if (!selectScreenAvailable()) {
      screen_ = Screen::Hub;
      return;
    }
    const std::string server =
        context_.objects.serverApi ? serverHost(context_.objects.serverApi->config()) : std::string("Offline");
    // A roster that could not be read is said for as long as it holds, not only while its toast lasts.
    const std::string status = hub_.toastSeconds > 0.0f ? hub_.toast : hub_.rosterProblem();
    switch (drawCharacterSelect(selectScreen_, *context_.objects.charScreens, roster_, hub_.selected, server,
                                hub_.pending > 0, status)) {
      case kSelectEnter:
        if (hub_.selectedCharacter(hubData_)) {
          screen_ = Screen::Hub;
          hub_.mode = HubMode::Sheet;
        }
        break;
      case kSelectCreate: openCreation(); break;
      case kSelectDelete: deleteCharacter(); break;
      case kSelectExit: exitAsked_ = true; break;
      default: break;
    }
  } else if (screen_ == Screen::Creation) {
    if (!creationScreenAvailable()) {
      screen_ = Screen::Hub;
      hub_.openCreateForm();
      return;
    }
    switch (drawCharacterCreation(charGen_, *context_.objects.charScreens, hub_.pending > 0)) {
      case kCreationExit: screen_ = Screen::Select; break;
      case kCreationFinish: createCharacter(); break;
      default: break;
    }
  }
}

void MenuFlow::drawCreationPreview(float framebufferScaleX, float framebufferScaleY) {
  // Under the login overlay the creation screen is not drawn: its rectangle is an old frame's.
  if (screen_ != Screen::Creation || loginNeeded() || !context_.objects.charScreens || !context_.objects.modelCaches ||
      !context_.objects.modelRenderer || !context_.objects.renderer)
    return;
  // The rectangle comes from a layout, which may place it anywhere a float holds.
  const std::array<int32_t, 4> pixels =
      coveredPixels(charGen_.previewRect, framebufferScaleX, framebufferScaleY);
  const int64_t width = int64_t{pixels[2]} - pixels[0];
  const int64_t height = int64_t{pixels[3]} - pixels[1];
  if (width <= 0 || height <= 0) return;
  std::shared_ptr<const BakedModel> look;
  const BakedModel* model = nullptr;
  if (const SexCG* sex = charGen_.sexCG(*context_.objects.charScreens)) {
    look = context_.objects.modelCaches->buildPreviewModel(*sex, charGen_.appearance);
    model = look.get();
  } else {
    model = context_.objects.modelCaches->buildPlayerModel(charGen_.setupId(*context_.objects.charScreens));
  }
  if (!model) return;
  if (!context_.objects.renderer->beginOverlay(creationCamera_, pixels[0], pixels[1],
                                               saturatingCast<int32_t>(width),
                                               saturatingCast<int32_t>(height)))
    return;
  const float yaw = creationCamera_.yaw - std::numbers::pi_v<float> / 2 + menuSpin_;
  const ModelInstance instance = animatedInstance(*model, context_.loop.uiClock, 0.0f, 0.0f, 0.0f, yaw, 0.0f, false);
  context_.objects.modelRenderer->drawInstances(*model, {&instance, 1}, kViewOverlay, false);
}

}  // namespace ve

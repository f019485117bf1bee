// The character select and creation screens in the menu frame, and what their results do.
// Neither screen may leave the player without a way on: without their legacy layouts the hub
// and its own create form take their place.
#include <array>
#include <memory>
#include <numbers>
#include <string>

#include "app/model_animation.hpp"
#include "app/model_caches.hpp"
#include "app/shell.hpp"
#include "net/server_api.hpp"
#include "platform/saturating_cast.hpp"
#include "render/baked_model.hpp"
#include "render/model_renderer.hpp"
#include "render/renderer.hpp"
#include "ui/char_creation_screen.hpp"
#include "ui/char_select_screen.hpp"
#include "ui/ui_catalog.hpp"

namespace ve {

// The select screen counts as available only when the character-screen data, its catalog and the
// select layout all exist. drawCharacterScreens checks this on every frame and sends the player to
// the hub when it fails.
bool Shell::selectScreenAvailable() {
  return objects.charScreens && objects.charScreens->catalog && objects.charScreens->catalog->layout(kSelectLayoutId);
}

// This is the same test for the creation layout. When it fails, openCreation and
// drawCharacterScreens open the hub's own create form instead, so the player can still make a
// character.
bool Shell::creationScreenAvailable() {
  return objects.charScreens && objects.charScreens->catalog && objects.charScreens->catalog->layout(kCreationLayoutId);
}

void Shell::openCreation() {
  if (!creationScreenAvailable()) {
    screen = Screen::Hub;
    hub.openCreateForm();
    return;
  }
  // reset rebuilds the creation state from the screen data before the screen shows, so each visit
  // starts from a fresh form.
  charGen.reset(*objects.charScreens);
  screen = Screen::Creation;
}

// Mode 1 is the hub's create mode. When the creation layout exists, the shell takes that request
// over: it puts the hub back to mode 0 and opens the creation screen. Without the layout the hub
// keeps mode 1 and draws its own form.
void Shell::takeHubCreateMode() {
  if (hub.mode != 1 || !creationScreenAvailable()) return;
  hub.mode = 0;
  openCreation();
}

void Shell::drawCharacterScreens() {
  if (screen == Screen::Select) {
    if (!selectScreenAvailable()) {
      screen = Screen::Hub;
      return;
    }
    // Without a server client the select screen shows "Offline" as its server label.
    const std::string server = objects.serverApi ? objects.serverApi->config().host : std::string("Offline");
    // The toast text is passed on only while its seconds remain. drawMenus counts those seconds
    // down while this screen is up.
    const std::string status = hub.toastSeconds > 0.0f ? hub.toast : std::string();
    // A pending count above zero tells the screen that a request is still in flight.
    switch (drawCharacterSelect(selectScreen, *objects.charScreens, roster, hub.selected, server, hub.pending > 0, status)) {
      case kSelectEnter:
        // Enter goes to the hub only when a character is selected. Otherwise the select screen
        // stays up.
        if (hub.selectedCharacter(hubData)) {
          screen = Screen::Hub;
          hub.mode = 0;
        }
        break;
      case kSelectCreate: openCreation(); break;
      case kSelectDelete: deleteCharacter(); break;
      case kSelectExit:
        loop.running = false;
        loop.exitReason = "exit";
        break;
      default: break;
    }
  } else if (screen == Screen::Creation) {
    if (!creationScreenAvailable()) {
      screen = Screen::Hub;
      hub.openCreateForm();
      return;
    }
    switch (drawCharacterCreation(charGen, *objects.charScreens, hub.pending > 0)) {
      case kCreationExit: screen = Screen::Select; break;
      case kCreationFinish: createCharacter(); break;
      default: break;
    }
  }
}

void Shell::drawCreationPreview(float framebufferScaleX, float framebufferScaleY) {
  // Under the login overlay the creation screen is not drawn: its rectangle is an old frame's.
  if (screen != Screen::Creation || loginNeeded() || !objects.charScreens || !objects.modelCaches ||
      !objects.modelRenderer || !objects.renderer)
    return;
  // previewRect holds left, top, right and bottom as the last creation draw placed them. For
  // example, {100, 50, 300, 350} gives a width of 200 and a height of 300.
  const std::array<float, 4>& rect = charGen.previewRect;
  const float width = rect[2] - rect[0];
  const float height = rect[3] - rect[1];
  // The negated test also returns on NaN, not only on sizes of zero or below.
  if (!(width > 0.0f && height > 0.0f)) return;
  std::shared_ptr<const BakedModel> look;
  const BakedModel* model = nullptr;
  // With a sex entry the preview is built from the chosen appearance and held in look until the
  // draw ends. Otherwise the cache's player model for the chosen setup is used.
  if (const SexCG* sex = charGen.sexCG(*objects.charScreens)) {
    look = objects.modelCaches->buildPreviewModel(*sex, charGen.appearance);
    model = look.get();
  } else {
    model = objects.modelCaches->buildPlayerModel(charGen.setupId(*objects.charScreens));
  }
  if (!model) return;
  // The rectangle comes from a layout, which may place it anywhere a float holds.
  if (!objects.renderer->beginOverlay(creationCamera, saturatingCast<int32_t>(rect[0] * framebufferScaleX),
                                      saturatingCast<int32_t>(rect[1] * framebufferScaleY),
                                      saturatingCast<int32_t>(width * framebufferScaleX),
                                      saturatingCast<int32_t>(height * framebufferScaleY)))
    return;
  // The model turns a quarter turn from the camera's yaw, plus the menu spin that mouse motion
  // adds.
  const float yaw = creationCamera.yaw - std::numbers::pi_v<float> / 2 + loop.menuSpin;
  const ModelInstance instance = animatedInstance(*model, loop.uiClock, 0.0f, 0.0f, 0.0f, yaw, 0.0f, false);
  objects.modelRenderer->drawInstances(*model, {&instance, 1}, kViewOverlay, false);
}

}  // namespace ve

// Window events after the UI has seen them: quitting, resizes, the key table, the mouse orbiting
// and zooming the run camera or spinning the menu preview.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_mouse.h>

#include "app/shell.hpp"
#include "render/renderer.hpp"

namespace ve {

KeyContext Shell::keyContext(bool uiWantsKeyboard) const {
  const Run* run = session.run();
  KeyContext keys;
  keys.inRun = inRun();
  keys.inStands = inStands();
  keys.hasRun = run != nullptr;
  keys.quick = context.objects.options->quick;
  keys.runState = run ? run->state : -1;
  keys.chestTaken = run ? run->chestTaken : -1;
  keys.choiceOpen = run && run->isChoiceOpen();
  keys.uiWantsKeyboard = uiWantsKeyboard;
  return keys;
}

void Shell::handleEvent(const SDL_Event& event, bool uiWantsKeyboard, bool uiWantsMouse) {
  LoopState& loop = context.loop;
  const CameraSettings& camera = context.objects.gameConfig->camera;
  switch (event.type) {
    case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
      context.objects.renderer->resize(event.window.data1, event.window.data2);
      break;
    case SDL_EVENT_QUIT:
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
      loop.running = false;
      loop.exitReason = "window";
      break;
    case SDL_EVENT_KEY_DOWN:
      // A held key's repeats would forfeit a run and then leave it, or flip a toggle back.
      if (!event.key.repeat) applyKey(keyCommand(event.key.key, keyContext(uiWantsKeyboard)));
      break;
    case SDL_EVENT_MOUSE_MOTION: {
      const MouseMotionAction action =
          mouseMotionAction({.relativeMouse = loop.relativeMouse,
                             .uiWantsMouse = uiWantsMouse,
                             .buttonHeld = (event.motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK)) != 0,
                             .inRun = inRun(),
                             .allowOrbit = camera.allowOrbit});
      if (action == MouseMotionAction::Orbit)
        session.orbit(event.motion.xrel, event.motion.yrel);
      if (action == MouseMotionAction::MenuSpin) menus.spinPreview(0.01f * event.motion.xrel);
      break;
    }
    case SDL_EVENT_MOUSE_WHEEL:
      if (!uiWantsMouse && inRun() && camera.allowZoom) session.zoom(event.wheel.y);
      break;
    default:
      break;
  }
}

}  // namespace ve

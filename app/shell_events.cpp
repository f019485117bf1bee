// Window events after the UI has seen them: quitting, resizes, the key table, the mouse orbiting
// and zooming the run camera or spinning the menu preview.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_mouse.h>

#include "app/camera_control.hpp"
#include "app/shell.hpp"
#include "render/renderer.hpp"

namespace ve {

KeyContext Shell::keyContext(bool uiWantsKeyboard) const {
  KeyContext context;
  context.inRun = loop.inRun;
  context.inStands = loop.inStands;
  context.hasRun = run != nullptr;
  context.quick = objects.options->quick;
  context.runState = run ? run->state : -1;
  context.chestTaken = run ? run->chestTaken : -1;
  context.choiceOpen = run && run->isChoiceOpen();
  context.uiWantsKeyboard = uiWantsKeyboard;
  return context;
}

void Shell::handleEvent(const SDL_Event& event, bool uiWantsKeyboard, bool uiWantsMouse) {
  const CameraSettings& camera = objects.gameConfig->camera;
  switch (event.type) {
    case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
      objects.renderer->resize(event.window.data1, event.window.data2);
      break;
    case SDL_EVENT_QUIT:
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
      loop.running = false;
      loop.exitReason = "window";
      break;
    case SDL_EVENT_KEY_DOWN:
      applyKey(keyCommand(event.key.key, keyContext(uiWantsKeyboard)));
      break;
    case SDL_EVENT_MOUSE_MOTION: {
      const MouseMotionAction action =
          mouseMotionAction({.relativeMouse = loop.relativeMouse,
                             .uiWantsMouse = uiWantsMouse,
                             .buttonHeld = (event.motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK)) != 0,
                             .inRun = loop.inRun,
                             .allowOrbit = camera.allowOrbit});
      if (action == MouseMotionAction::Orbit)
        orbitCamera(runCamera, camera, event.motion.xrel, event.motion.yrel);
      if (action == MouseMotionAction::MenuSpin) loop.menuSpin += 0.01f * event.motion.xrel;
      break;
    }
    case SDL_EVENT_MOUSE_WHEEL:
      if (!uiWantsMouse && loop.inRun && camera.allowZoom) zoomCamera(runCamera, camera, event.wheel.y);
      break;
    default:
      break;
  }
}

}  // namespace ve

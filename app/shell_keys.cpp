// What a key press does to the loop, the camera and the run.
#include "app/shell.hpp"

namespace ve {

void Shell::applyKey(const KeyCommand& command) {
  LoopState& loop = context.loop;
  switch (command.action) {
    case KeyAction::Quit:
      endLoop("escape");
      return;
    case KeyAction::ToggleDebug:
      loop.debugOpen = !loop.debugOpen;
      return;
    case KeyAction::ToggleMouseLook:
      loop.mouseLook = !loop.mouseLook;
      return;
    case KeyAction::ReloadCamera:
      session.reloadCamera();
      return;
    case KeyAction::LeaveRun: leaveRun(); return;
    case KeyAction::LeavePit: leavePit(); return;
    default: break;
  }
  if (inRun()) session.applyKey(command);
}

}  // namespace ve

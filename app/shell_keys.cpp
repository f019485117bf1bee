// What a key press does to the loop, the camera and the run.
#include "app/shell.hpp"

namespace ve {

void Shell::applyKey(const KeyCommand& command) {
  LoopState& loop = context.loop;
  switch (command.action) {
    case KeyAction::Quit:
      finishEndedRun();
      loop.running = false;
      loop.exitReason = "escape";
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
    case KeyAction::LeavePit: pit.leavePit(); return;
    default: break;
  }
  Run* run = session.run();
  if (!loop.inRun || !run) return;
  switch (command.action) {
    case KeyAction::Forfeit:
      run->forfeit();
      break;
    case KeyAction::CloseOffer:
      run->closeOffer();
      break;
    case KeyAction::Reroll:
      run->rerollChoices();
      break;
    case KeyAction::SkipChoice:
      run->skipChoice();
      break;
    case KeyAction::TakeOffer:
      run->takeOffer(command.index);
      run->closeOffer();
      break;
    case KeyAction::ChooseLevelUp:
      run->chooseLevelUp(command.index);
      break;
    case KeyAction::ApplyPowerup:
      run->applyPowerup(command.index);
      break;
    default:
      break;  // leaving the stands belongs to the Pit's flow
  }
}

}  // namespace ve

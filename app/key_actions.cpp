/*
 * Turns a key press or a choice-card click into a KeyCommand from a KeyContext alone, and carries
 * the run's commands out on a Run. Escape's meaning depends on where the player is, and the number
 * keys pick index 0 to 2 of whichever choice the run state has open. applyRunCommand ignores the
 * actions that belong to the loop, the camera or the Pit.
 */
#include "app/key_actions.hpp"

#include "run/run.hpp"

namespace ve {
namespace {

KeyCommand escapeCommand(const KeyContext& c) {
  // Escape outside a run quits, in the stands it leaves the Pit, and with no run object it does
  // nothing.
  if (!c.inRun) return {KeyAction::Quit};
  if (c.inStands) return {KeyAction::LeavePit};
  if (!c.hasRun) return {};
  switch (c.runState) {
    case kRunPlaying:
    case kRunLevelUp:
    // An open blessing or chest offer is forfeited too, so the run still ends through its
    // finish and its result is saved.
    case kRunBlessing:
    case kRunChest:
      return {KeyAction::Forfeit};
    case kRunWon:
    case kRunDying:
      // In an ended run, quick mode quits the program instead of returning to the menus.
      return {c.quick ? KeyAction::Quit : KeyAction::LeaveRun};
    default:
      return {};
  }
}

}  // namespace

KeyCommand choiceCommand(const ChoiceAsked& asked) {
  switch (asked.kind) {
    case ChoiceAsked::Kind::LevelUp: return {KeyAction::ChooseLevelUp, asked.index};
    case ChoiceAsked::Kind::Blessing: return {KeyAction::ApplyPowerup, asked.index};
    case ChoiceAsked::Kind::ChestItem: return {KeyAction::TakeOffer, asked.index};
    case ChoiceAsked::Kind::Reroll: return {KeyAction::Reroll};
    case ChoiceAsked::Kind::Skip: return {KeyAction::SkipChoice};
    case ChoiceAsked::Kind::None: break;
  }
  return {};
}

void applyRunCommand(Run& run, const KeyCommand& command) {
  switch (command.action) {
    case KeyAction::Forfeit:
      run.forfeit();
      break;
    case KeyAction::CloseOffer:
      run.closeOffer();
      break;
    case KeyAction::Reroll:
      run.rerollChoices();
      break;
    case KeyAction::SkipChoice:
      run.skipChoice();
      break;
    case KeyAction::TakeOffer:
      run.takeOffer(command.index);
      // Taking a chest item also closes the offer, so one key or click both takes the item and
      // leaves the offer.
      run.closeOffer();
      break;
    case KeyAction::ChooseLevelUp:
      run.chooseLevelUp(command.index);
      break;
    case KeyAction::ApplyPowerup:
      run.applyPowerup(command.index);
      break;
    default:
      break;  // the loop's, the camera's and the Pit's keys are not the run's
  }
}

KeyCommand keyCommand(SDL_Keycode key, const KeyContext& c) {
  // Even Escape and F1 are ignored while the UI holds the keyboard.
  if (c.uiWantsKeyboard) return {};
  switch (key) {
    case SDLK_ESCAPE: return escapeCommand(c);
    case SDLK_F1: return {KeyAction::ToggleDebug};
    case SDLK_TAB: return {KeyAction::ToggleMouseLook};
    case SDLK_F5: return {KeyAction::ReloadCamera};
    default: break;
  }
  if (!c.inRun || !c.hasRun) return {};
  switch (key) {
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      // Space or Enter closes a chest offer only once chestTaken is 0 or more.
      if (c.runState == kRunChest && c.chestTaken >= 0) return {KeyAction::CloseOffer};
      return {};
    case SDLK_R: return c.choiceOpen ? KeyCommand{KeyAction::Reroll} : KeyCommand{};
    case SDLK_X: return c.choiceOpen ? KeyCommand{KeyAction::SkipChoice} : KeyCommand{};
    case SDLK_1:
    case SDLK_2:
    case SDLK_3: {
      // SDLK_1 to SDLK_3 are consecutive, so key 2 gives index 1.
      const int index = static_cast<int>(key - SDLK_1);
      if (c.runState == kRunChest) return {KeyAction::TakeOffer, index};
      if (c.runState == kRunLevelUp) return {KeyAction::ChooseLevelUp, index};
      if (c.runState == kRunBlessing) return {KeyAction::ApplyPowerup, index};
      return {};
    }
    default: return {};
  }
}

}  // namespace ve

#pragma once
// What a key press does, decided from the loop's state alone so the table can be tested.
#include <cstdint>

#include <SDL3/SDL_keycode.h>

#include "ui/run/choice_cards.hpp"

namespace ve {

enum class KeyAction : uint8_t {
  None,
  Quit,            // end the program, exit reason "escape"
  LeavePit,        // Escape in the stands
  Forfeit,         // Escape in a run still being played
  LeaveRun,        // Escape in an ended run: back to the menus
  ToggleDebug,
  ToggleMouseLook,
  ReloadCamera,
  CloseOffer,
  Reroll,
  SkipChoice,
  TakeOffer,       // take chest offer `index`, then close the offer
  ChooseLevelUp,   // level-up choice `index`
  ApplyPowerup,    // blessing `index`
};

struct KeyCommand {
  KeyAction action = KeyAction::None;
  int index = 0;
};

// `runState` is one of the run's states (kRunPlaying ... kRunChest), -1 without a run.
struct KeyContext {
  bool inRun = false;
  bool inStands = false;
  bool hasRun = false;
  bool quick = false;
  int runState = -1;
  int chestTaken = -1;
  bool choiceOpen = false;
  bool uiWantsKeyboard = false;  // a text field or window has the keyboard: no key acts
};

// Key-down events only; nothing happens while the UI wants the keyboard.
KeyCommand keyCommand(SDL_Keycode key, const KeyContext& context);

// What a click on the choice cards does: the command of the key with the same meaning.
KeyCommand choiceCommand(const ChoiceAsked& asked);

// A run command carried out on `run` (the choice, offer and forfeit commands; others do nothing).
void applyRunCommand(Run& run, const KeyCommand& command);

}  // namespace ve

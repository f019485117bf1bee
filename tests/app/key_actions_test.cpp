/*
 * Tests keyCommand and choiceCommand. keyCommand turns an SDL keycode plus a KeyContext describing
 * where the player is into a KeyCommand holding an action and a choice index. choiceCommand turns
 * a clicked choice card into the same command its key would give. The tests cover Escape, the
 * toggle keys, the run keys that follow the run state, and the rule that no key acts while the UI
 * has the keyboard.
 */
#include "app/key_actions.hpp"

#include <gtest/gtest.h>

#include "run/run.hpp"

namespace ve {
namespace {

KeyContext menus() { return {}; }
// Builds an in-run context. A chestTaken of -1 means nothing has been taken yet, and reroll and
// skip also need choiceOpen.
KeyContext run(int state, bool quick = false, int chestTaken = -1, bool choiceOpen = false) {
  return {.inRun = true, .hasRun = true, .quick = quick, .runState = state, .chestTaken = chestTaken,
          .choiceOpen = choiceOpen};
}

TEST(KeyActions, EscapeDependsOnWhereThePlayerIs) {
  struct Row {
    KeyContext context;
    KeyAction action;
  };
  KeyContext stands = run(0);
  stands.inStands = true;
  // Escape quits from the menus and leaves the pit from the stands. In a run it forfeits in states
  // 0, 1, 4 and 5 and leaves the run in states 2 and 3, except that a quick run quits there
  // instead.
  const Row rows[] = {
      {menus(), KeyAction::Quit},
      {stands, KeyAction::LeavePit},
      {run(0), KeyAction::Forfeit},
      {run(1), KeyAction::Forfeit},
      {run(4), KeyAction::Forfeit},
      {run(5), KeyAction::Forfeit},
      {run(2), KeyAction::LeaveRun},
      {run(3), KeyAction::LeaveRun},
      {run(2, true), KeyAction::Quit},
      {run(3, true), KeyAction::Quit},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(keyCommand(SDLK_ESCAPE, row.context).action, row.action) << row.context.runState;
  }
}

TEST(KeyActions, ToggleKeysWorkEverywhere) {
  for (const KeyContext& context : {menus(), run(0), run(3)}) {
    EXPECT_EQ(keyCommand(SDLK_F1, context).action, KeyAction::ToggleDebug);
    EXPECT_EQ(keyCommand(SDLK_TAB, context).action, KeyAction::ToggleMouseLook);
    EXPECT_EQ(keyCommand(SDLK_F5, context).action, KeyAction::ReloadCamera);
  }
}

TEST(KeyActions, RunKeysFollowTheRunState) {
  // Number keys give a zero-based index, with key 2 giving 1. Their action depends on the state: a
  // level-up choice in 1, a powerup in 4, an offer in 5, and nothing in 0.
  EXPECT_EQ(keyCommand(SDLK_2, run(1)).action, KeyAction::ChooseLevelUp);
  EXPECT_EQ(keyCommand(SDLK_2, run(1)).index, 1);
  EXPECT_EQ(keyCommand(SDLK_3, run(4)).action, KeyAction::ApplyPowerup);
  EXPECT_EQ(keyCommand(SDLK_3, run(4)).index, 2);
  EXPECT_EQ(keyCommand(SDLK_1, run(5)).action, KeyAction::TakeOffer);
  EXPECT_EQ(keyCommand(SDLK_1, run(5)).index, 0);
  EXPECT_EQ(keyCommand(SDLK_1, run(0)).action, KeyAction::None);

  // Space and both Enter keys close the offer when chestTaken is 0 or 2, but do nothing at -1.
  EXPECT_EQ(keyCommand(SDLK_SPACE, run(5, false, 0)).action, KeyAction::CloseOffer);
  EXPECT_EQ(keyCommand(SDLK_KP_ENTER, run(5, false, 2)).action, KeyAction::CloseOffer);
  EXPECT_EQ(keyCommand(SDLK_RETURN, run(5, false, -1)).action, KeyAction::None) << "nothing taken yet";

  // R and X act only with choiceOpen set; R in state 0 without it does nothing.
  EXPECT_EQ(keyCommand(SDLK_R, run(1, false, -1, true)).action, KeyAction::Reroll);
  EXPECT_EQ(keyCommand(SDLK_X, run(4, false, -1, true)).action, KeyAction::SkipChoice);
  EXPECT_EQ(keyCommand(SDLK_R, run(0)).action, KeyAction::None);
}

// A click on the choice cards asks for what the key with the same meaning does.
TEST(KeyActions, ACardClickIsTheCommandOfItsKey) {
  using Kind = ChoiceAsked::Kind;
  // Each case pairs a clicked card with the key command built for the same choice, and the loop
  // compares the two on both action and index.
  const struct {
    ChoiceAsked asked;
    KeyCommand key;
  } cases[] = {
      {{Kind::LevelUp, 1}, keyCommand(SDLK_2, run(kRunLevelUp))},
      {{Kind::Blessing, 2}, keyCommand(SDLK_3, run(kRunBlessing))},
      {{Kind::ChestItem, 0}, keyCommand(SDLK_1, run(kRunChest))},
      {{Kind::Reroll, 0}, keyCommand(SDLK_R, run(kRunLevelUp, false, -1, true))},
      {{Kind::Skip, 0}, keyCommand(SDLK_X, run(kRunBlessing, false, -1, true))},
      {{Kind::None, 0}, {}},
  };
  for (const auto& c : cases) {
    const KeyCommand clicked = choiceCommand(c.asked);
    EXPECT_EQ(clicked.action, c.key.action) << static_cast<int>(c.asked.kind);
    EXPECT_EQ(clicked.index, c.key.index) << static_cast<int>(c.asked.kind);
  }
  // Guards against the table passing trivially, since a real card click must not come back as
  // None.
  EXPECT_NE(choiceCommand({Kind::LevelUp, 1}).action, KeyAction::None);
}

TEST(KeyActions, NoKeyActsWhileTheUiHasTheKeyboard) {
  KeyContext typingInMenus = menus();
  typingInMenus.uiWantsKeyboard = true;
  // An in-run context with a chest item taken and a choice open, where Escape, Space and 1 would
  // otherwise act.
  KeyContext typingInRun = run(5, true, 0, true);
  typingInRun.uiWantsKeyboard = true;
  for (const KeyContext& context : {typingInMenus, typingInRun}) {
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_F1, SDLK_TAB, SDLK_F5, SDLK_SPACE, SDLK_R, SDLK_X, SDLK_1}) {
      EXPECT_EQ(keyCommand(key, context).action, KeyAction::None) << key;
    }
  }
}

TEST(KeyActions, RunKeysDoNothingOutsideARun) {
  // SDLK_A has no binding in any case shown; the other keys are run keys.
  for (SDL_Keycode key : {SDLK_1, SDLK_R, SDLK_X, SDLK_SPACE, SDLK_A}) {
    EXPECT_EQ(keyCommand(key, menus()).action, KeyAction::None);
  }
}

}  // namespace
}  // namespace ve

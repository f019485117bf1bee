// Key events reaching the shell: a held key's repeats do nothing.
#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include "app/shell.hpp"

namespace ve {
namespace {

SDL_Event keyDown(SDL_Keycode key, bool repeat) {
  SDL_Event event{};
  event.type = SDL_EVENT_KEY_DOWN;
  event.key.key = key;
  event.key.repeat = repeat;
  return event;
}

TEST(ShellEvents, OnlyTheFirstKeyDownOfAHeldKeyActs) {
  LaunchOptions options;
  GameConfig config;
  Shell shell;
  shell.objects.options = &options;
  shell.objects.gameConfig = &config;

  shell.handleEvent(keyDown(SDLK_F1, false), false, false);
  EXPECT_TRUE(shell.loop.debugOpen);
  shell.handleEvent(keyDown(SDLK_F1, true), false, false);
  shell.handleEvent(keyDown(SDLK_F1, true), false, false);
  EXPECT_TRUE(shell.loop.debugOpen);

  shell.handleEvent(keyDown(SDLK_ESCAPE, true), false, false);
  EXPECT_TRUE(shell.loop.running);
  shell.handleEvent(keyDown(SDLK_ESCAPE, false), false, false);
  EXPECT_FALSE(shell.loop.running);
  EXPECT_EQ(shell.loop.exitReason, "escape");
}

}  // namespace
}  // namespace ve

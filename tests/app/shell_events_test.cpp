// Key events reaching the shell: a held key's repeats do nothing, and a run ended by a key is
// finished before a second key can leave it.
#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include "app/shell.hpp"
#include "tests/app/shell_rules.hpp"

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
  shell.context.objects.options = &options;
  shell.context.objects.gameConfig = &config;

  shell.handleEvent(keyDown(SDLK_F1, false), false, false);
  EXPECT_TRUE(shell.context.loop.debugOpen);
  shell.handleEvent(keyDown(SDLK_F1, true), false, false);
  shell.handleEvent(keyDown(SDLK_F1, true), false, false);
  EXPECT_TRUE(shell.context.loop.debugOpen);

  shell.handleEvent(keyDown(SDLK_ESCAPE, true), false, false);
  EXPECT_TRUE(shell.context.loop.running);
  shell.handleEvent(keyDown(SDLK_ESCAPE, false), false, false);
  EXPECT_FALSE(shell.context.loop.running);
  EXPECT_EQ(shell.context.loop.exitReason, "escape");
}

TEST(ShellEvents, TwoEscapesInOneFrameFinishTheRunBeforeLeavingIt) {
  test::ShellRules world;
  std::string error;
  ASSERT_TRUE(world.load(error)) << error;
  const GameConfig& config = world.config;

  for (const bool bout : {false, true}) {
    Shell shell;
    world.wire(shell);
    CharacterRecord ann;
    ann.id = 5;
    ann.name = "Ann";
    ann.className = config.classTemplate;
    shell.menus.useRoster({ann});
    if (bout)
      shell.startPitBout(shell.menus.roster()[0],
                             characterToCloneSnapshot("bot", ann, config.abilities, world.rules), 3);
    else shell.startRun(shell.menus.roster()[0], 3);
    ASSERT_TRUE(shell.session.run());

    // Both key-downs reach the shell before the frame's update: the first forfeits, the second
    // leaves the ended run.
    shell.handleEvent(keyDown(SDLK_ESCAPE, false), false, false);
    shell.handleEvent(keyDown(SDLK_ESCAPE, false), false, false);
    shell.updateRun(1.0 / 60.0, {});
    EXPECT_FALSE(shell.inRun()) << bout;
    EXPECT_TRUE(shell.session.finished()) << bout;
    EXPECT_EQ(shell.menus.roster()[0].runs, bout ? 0 : 1) << bout;
    EXPECT_EQ(shell.menus.roster()[0].pitLosses, bout ? 1 : 0) << bout;
  }
}

}  // namespace
}  // namespace ve

/*
 * Checks how launch options pick the first screen and how they preset page and appearance in the
 * character creation state, including the clamping of out-of-range values.
 */
#include "app/character_start.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

TEST(CharacterStart, FirstScreen) {
  struct Case {
    const char* menu;
    const char* hubTab;
    Screen screen;
  };
  // Menu names are case-sensitive: "Create" gives Hub. An empty menu goes to Select unless a hub
  // tab is given. An explicit create or select wins over any hub tab.
  const Case cases[] = {
      {"", "", Screen::Select},         {"create", "", Screen::Creation}, {"select", "", Screen::Select},
      {"hub", "", Screen::Hub},         {"", "skills", Screen::Hub},      {"create", "pit", Screen::Creation},
      {"select", "shop", Screen::Select}, {"Create", "", Screen::Hub},
  };
  for (const Case& c : cases) {
    LaunchOptions options;
    options.menu = c.menu;
    options.hubTab = c.hubTab;
    EXPECT_EQ(firstScreen(options), c.screen) << c.menu << "/" << c.hubTab;
  }
}

TEST(CharacterStart, CreationPages) {
  // Pages are held inside 0..5: 9 shows 5 and −2 shows 0.
  const std::pair<int32_t, int32_t> pages[] = {{0, 0}, {3, 3}, {5, 5}, {4, 5}, {9, 5}, {-2, 0}};
  for (const auto& [asked, shown] : pages) {
    LaunchOptions options;
    options.creationPage = asked;
    CharGenState charGen;
    applyCreationOptions(options, charGen);
    EXPECT_EQ(charGen.tab, shown) << asked;
  }
}

TEST(CharacterStart, LookPresetsApplyOnlyWhenGiven) {
  CharGenState untouched;
  applyCreationOptions(LaunchOptions{}, untouched);
  EXPECT_EQ(untouched.appearance, Appearance{});

  LaunchOptions options;
  // The four entries fill hair, eyes, nose and mouth in that order.
  options.look = {1, -1, 7, 2};  // handed on as they are
  options.skin = 0.3f;
  options.shirtColor = 4;
  options.hairColor = 2;
  options.hairShade = -0.5f;
  CharGenState charGen;
  applyCreationOptions(options, charGen);
  const Appearance& a = charGen.appearance;
  EXPECT_EQ(a.hair, 1);
  EXPECT_EQ(a.eyes, -1);
  EXPECT_EQ(a.nose, 7);
  EXPECT_EQ(a.mouth, 2);
  EXPECT_FLOAT_EQ(a.skinShade, 0.3f);
  EXPECT_EQ(a.shirtColor, 4);
  // Only a shirt colour was given, and the pants take the same colour.
  EXPECT_EQ(a.pantsColor, 4);
  EXPECT_EQ(a.hairColor, 2);
  EXPECT_FLOAT_EQ(a.hairShade, 0.0f) << "the shade is held at 0 from below";

  // Shades from the command line are held inside 0..1 from above too.
  options.skin = 1e30f;
  options.hairShade = 1e30f;
  // This applies to the same state again, and `a` still refers to its appearance.
  applyCreationOptions(options, charGen);
  EXPECT_EQ(a.skinShade, 1.0f);
  EXPECT_EQ(a.hairShade, 1.0f);

  LaunchOptions firstNegative;
  firstNegative.look = {-1, 3, 3, 3};
  CharGenState kept;
  applyCreationOptions(firstNegative, kept);
  // A negative first entry leaves the look unapplied: eyes stays 0 in place of taking 3.
  EXPECT_EQ(kept.appearance.eyes, 0);
}

}  // namespace
}  // namespace ve

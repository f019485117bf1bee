/*
 * Turns launch options into the menu's first screen and the creation screen's presets; option
 * fields below zero leave the reset state's values as they are.
 */
#include "app/character_start.hpp"

#include <algorithm>

#include "ui/characters/char_creation_screen.hpp"
#include "ui/characters/preview_key.hpp"

namespace ve {

Screen firstScreen(const LaunchOptions& options) {
  // A menu that names neither "create" nor "select" still opens the hub.
  Screen screen = (!options.hubTab.empty() || !options.menu.empty()) ? Screen::Hub : Screen::Select;
  if (options.menu == "create") screen = Screen::Creation;
  if (options.menu == "select") screen = Screen::Select;
  return screen;
}

void applyCreationOptions(const LaunchOptions& options, CharGenState& charGen) {
  // An out-of-range page is clamped to 0..kCreationTabCount-1 before it becomes a tab.
  charGen.tab = creationPageOf(std::clamp(options.creationPage, 0, kCreationTabCount - 1));
  Appearance& look = charGen.appearance;
  // The first feature alone decides whether all four are set.
  if (options.look[0] >= 0) {
    look.hair = options.look[0];
    look.eyes = options.look[1];
    look.nose = options.look[2];
    look.mouth = options.look[3];
  }
  if (options.skin >= 0.0f) look.skinShade = options.skin;
  if (options.shirtColor >= 0) {
    look.shirtColor = options.shirtColor;
    look.pantsColor = options.shirtColor;
  }
  if (options.hairColor >= 0) {
    look.hairColor = options.hairColor;
    look.hairShade = options.hairShade;
  }
  // The command line may ask for any float; a look holds shades in 0..1.
  look = clampedAppearance(look);
}

}  // namespace ve

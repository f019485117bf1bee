#pragma once
// The launch options that pick the first menu screen and preset the creation screen.
#include "app/launch_options.hpp"
#include "app/menu_flow.hpp"
#include "ui/characters/char_gen_state.hpp"

namespace ve {

// Hub when a hub tab or a menu is asked for, else character select; "create" opens character
// creation and "select" character select.
Screen firstScreen(const LaunchOptions& options);

// The creation screen's opening page and look presets, applied after a reset. Values are
// handed on unclamped; page 4 has no page of its own and opens the summary.
void applyCreationOptions(const LaunchOptions& options, CharGenState& charGen);

}  // namespace ve

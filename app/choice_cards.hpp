#pragma once
// The cards of an open choice over the dimmed scene: level-ups, lifestone blessings and the
// chest, with the reroll and skip panel under them. A click calls the same run operation as
// the number keys.
#include "app/choice_text.hpp"

namespace ve {

class Run;
struct UiContext;

// Draws whatever choice the run has open (nothing otherwise); `time` is the program's running
// time in seconds, for the pulsing glow.
void drawChoiceCards(UiContext& ui, Run& run, const AbilityIconSources& sources, double time);

}  // namespace ve

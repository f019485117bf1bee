#pragma once
// The in-run HUD: experience, clock, opponent and boss panels, vitals, air jumps, abilities,
// lifestone charge, active blessings and the banner; and the status list shown on every
// screen. Reads the run; never changes it.
#include <vector>

#include "ui/run/choice_text.hpp"
#include "ui/run/hud_text.hpp"

namespace ve {

class Run;
struct UiContext;

struct HudInputs {
  const Run* run = nullptr;
  AbilityIconSources sources;  // rules, progression, legacy tables and the run's character
};

// Into the background draw list (the banner into the foreground one).
void drawRunHud(UiContext& ui, const HudInputs& in);
// Into the foreground draw list, under the debug window.
void drawStatusList(UiContext& ui, const std::vector<StatusEntry>& list);

}  // namespace ve

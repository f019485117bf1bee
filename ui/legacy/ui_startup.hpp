#pragma once
// The UI's start-up and per-frame steps the shell runs: the four legacy fonts of the UiContext
// (Dear ImGui's default font in place of any that fails), the UI scale of each frame and whether
// the display can be drawn on.
#include "ui/kit/ui_context.hpp"

namespace ve {

class DatCache;

// Loads body, small, title and plain fonts into the current context's atlas, makes the body font
// the default and the base font size the body size. True when the first three loaded from the
// archives (the "DAT fonts" flag).
bool loadUiFonts(UiContext& ui, DatCache& cache);
// The UI scale of the coming frame: the main viewport's height / `kDesignHeight`, also the style's main font
// scale, with the base font size 16. Called before Dear ImGui's new frame, which takes the font
// sizes from the style (set inside a frame, they would be overwritten).
void applyUiScale(UiContext& ui);
// False while the display has no whole pixel each way, as a minimised window reports it: the UI
// scale is then 0, and nothing is drawn.
bool displayHasArea();

}  // namespace ve

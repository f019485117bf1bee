#pragma once
// The Pit stands on screen: the title, the other players' name labels, a watched bout's
// fighters and clock, the hint line, the challenge queue window and the opponent board.
#include "ui/pit/name_label.hpp"

namespace ve {

class Shell;
struct UiContext;

struct PitStandsFrame {
  double now = 0.0;
  float dt = 0.0f;  // the frame time, for the board's refresh timer
  bool mouseLook = false;
  const float* viewProj = nullptr;  // the run camera's view-projection, 16 floats
  ScreenArea area;                  // the main viewport's work area
};

// Draws the stands' screens; the link's own per-frame work is PitFlow::updateStands.
void drawPitStands(Shell& shell, UiContext& ui, const PitStandsFrame& frame);
// The same with this frame's run camera and the main viewport's work area.
void drawPitStands(Shell& shell, UiContext& ui, float dt, double now);

}  // namespace ve

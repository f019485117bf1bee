#pragma once
// State of the frame loop owned by the entry, and the loop's pure decisions.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "run/run.hpp"

namespace ve {

// Ring of recent frame times in milliseconds, for the debug window and the bench.
struct FrameTimes {
  std::array<float, 240> ms{};
  uint32_t index = 0;
  uint32_t count = 0;  // entries written, up to the ring's size

  void record(float milliseconds) { ms[index] = milliseconds; }
  void advance() {
    index = (index + 1) % ms.size();
    count = std::min<uint32_t>(count + 1, ms.size());
  }
  // The entries written so far, in ring order: until the ring has gone round, the first `count`,
  // oldest first.
  std::span<const float> recorded() const { return {ms.data(), count}; }
};

struct LoopState {
  bool running = true;
  // "window", "escape", "exit" or "quit button" after a user action, "sigint" or "sigterm" after a
  // signal
  std::string exitReason = "loop";
  bool debugOpen = false;
  bool mouseLook = false;
  bool relativeMouse = false;
  uint64_t lastFrameTime = 0;  // steady clock, nanoseconds
  uint64_t loopStart = 0;
  FrameTimes frameMs;
  float uiClock = 0.0f;
  double frameSeconds = 0.0;  // this frame's time, capped
};

struct RelativeMouseInputs {
  bool mouseLook = false;
  bool allowOrbit = false;
  bool inRun = false;
  bool hasRun = false;
  bool inputFocus = false;
  bool altHeld = false;
  bool debugOpen = false;
  bool opponentBoardOpen = false;
  bool hiddenWindow = false;
  bool screenshotMode = false;
  bool inStands = false;
  int runState = -1;
};

// Mouse look grabs the pointer only while the player can actually steer.
constexpr bool wantRelativeMouse(const RelativeMouseInputs& m) {
  return m.mouseLook && m.allowOrbit && m.inRun && m.hasRun && m.inputFocus && !m.altHeld && !m.debugOpen &&
         !m.opponentBoardOpen && !m.hiddenWindow && !m.screenshotMode && (m.inStands || m.runState == kRunPlaying);
}

// What a mouse motion event does. With relative mouse mode it always turns the run camera;
// otherwise only a drag (left or right button) the UI does not claim counts.
enum class MouseMotionAction : uint8_t { None, Orbit, MenuSpin };

struct MouseMotionInputs {
  bool relativeMouse = false;
  bool uiWantsMouse = false;
  bool buttonHeld = false;
  bool inRun = false;
  bool allowOrbit = false;
};

constexpr MouseMotionAction mouseMotionAction(const MouseMotionInputs& m) {
  if (m.relativeMouse) return MouseMotionAction::Orbit;
  if (m.uiWantsMouse || !m.buttonHeld) return MouseMotionAction::None;
  return m.inRun && m.allowOrbit ? MouseMotionAction::Orbit : MouseMotionAction::MenuSpin;
}

}  // namespace ve

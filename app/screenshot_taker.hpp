#pragma once
// The screenshot mode over the frame loop: the shot requested from the renderer once its delay
// has passed, and whether it was written.
#include <algorithm>
#include <string>

#include "app/screenshot_mode.hpp"

namespace ve {

class Renderer;

class ScreenshotTaker {
 public:
  // An empty path: no screenshot.
  ScreenshotTaker(std::string path, float delay) : mode_{.path = std::move(path), .delay = delay} {}

  bool wanted() const { return !mode_.path.empty(); }
  bool written() const { return written_; }
  // A shot still waiting for its delay is taken at once.
  void takeNow() { mode_.delay = std::min(mode_.delay, 0.0f); }
  // Called at the end of every frame: requests the shot when due and follows it. False when it
  // failed (said on stderr); the game then ends with exit code 1.
  bool step(double secondsSinceLoopStart, Renderer& renderer);
  // Says on stderr that the game ended before the shot was taken, when it did.
  void reportUnwritten() const;

 private:
  ScreenshotMode mode_;
  bool written_ = false;
};

}  // namespace ve

#pragma once
// The screenshot mode's end-of-frame decision: request the shot once the delay has passed, then
// end the loop when it is written, or fail when it is refused or never arrives.
#include <string>

namespace ve {

inline constexpr double kScreenshotTimeoutSeconds = 10.0;

struct ScreenshotMode {
  std::string path;  // empty: not in screenshot mode
  float delay = 5.0f;
  bool requested = false;
  double requestedAt = 0.0;  // seconds since the loop started
};

enum class ShotAction {
  None,      // keep looping
  Request,   // set the callback's pending flag and request the shot of the back buffer now
  Finished,  // written: end the loop at once
  Failed,    // not written, or not within 10 s: end the loop, print message, exit 1
};

// pending, lastPath and lastError are the renderer callback's fields after this frame.
ShotAction screenshotAction(ScreenshotMode& mode, double secondsSinceLoopStart, bool pending,
                            const std::string& lastPath, const std::string& lastError, std::string& message);

}  // namespace ve

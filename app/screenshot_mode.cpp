#include "app/screenshot_mode.hpp"

namespace ve {

ShotAction screenshotAction(ScreenshotMode& mode, double seconds, bool pending, const std::string& lastPath,
                            const std::string& lastError, std::string& message) {
  if (mode.path.empty()) return ShotAction::None;
  if (!mode.requested) {
    if (!(seconds > mode.delay)) return ShotAction::None;
    mode.requested = true;
    mode.requestedAt = seconds;
    return ShotAction::Request;
  }
  if (!pending) {
    if (lastPath == mode.path) return ShotAction::Finished;
    message =
        "screenshot " + mode.path + " not written: " + (lastError.empty() ? "unknown reason" : lastError);
    return ShotAction::Failed;
  }
  if (seconds - mode.requestedAt > kScreenshotTimeoutSeconds) {
    message = "screenshot " + mode.path + " not written: not delivered within 10 s";
    return ShotAction::Failed;
  }
  return ShotAction::None;
}

}  // namespace ve

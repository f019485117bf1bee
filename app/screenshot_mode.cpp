#include "app/screenshot_mode.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ve {

namespace {

// A FIFO is opened without waiting for a reader, so one nobody reads yet fails at once with the
// system's terse "No such device or address"; the player needs to know what would work.
std::string fifoHint(const std::string& path, const std::string& error) {
  std::error_code ec;
  if (error != std::strerror(ENXIO) || !std::filesystem::is_fifo(path, ec)) return {};
  return " (" + path + " is a FIFO with no reader: start the reader first, for example cat " + path +
         " > shot.png, or give a file name)";
}

}  // namespace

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
    message = "screenshot " + mode.path +
              " not written: " + (lastError.empty() ? "unknown reason" : lastError) +
              fifoHint(mode.path, lastError);
    return ShotAction::Failed;
  }
  if (seconds - mode.requestedAt > kScreenshotTimeoutSeconds) {
    message = "screenshot " + mode.path + " not written: not delivered within 10 s";
    return ShotAction::Failed;
  }
  return ShotAction::None;
}

}  // namespace ve

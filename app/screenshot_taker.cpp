/*
 * Runs the screenshot decision at each frame's end against the renderer callback's pending flag,
 * last path and last error, and carries out what it returns. A Request sets the callback's pending
 * flag before asking the graphics layer for the shot, so the next frame's decision sees it
 * outstanding. Finished marks the shot written; Failed prints the message and makes step return
 * false.
 */
#include "app/screenshot_taker.hpp"

#include <cstdio>

#include "platform/gfx.hpp"
#include "render/renderer.hpp"

namespace ve {

bool ScreenshotTaker::step(double secondsSinceLoopStart, Renderer& renderer) {
  Renderer::ScreenshotCallback& callback = *renderer.callback;
  std::string message;
  switch (screenshotAction(mode_, secondsSinceLoopStart, callback.pending, callback.lastPath,
                           callback.lastError, message)) {
    case ShotAction::Request:
      callback.pending = true;
      gfx::requestScreenShot(mode_.path.c_str());
      break;
    case ShotAction::Finished:
      written_ = true;
      break;
    case ShotAction::Failed:
      std::fprintf(stderr, "%s\n", message.c_str());
      return false;
    case ShotAction::None:
      break;
  }
  return true;
}

void ScreenshotTaker::reportUnwritten() const {
  if (wanted() && !written_)
    std::fprintf(stderr, "screenshot %s not written: the game ended before it was taken\n",
                 mode_.path.c_str());
}

}  // namespace ve

#include "app/window_size.hpp"

#include <SDL3/SDL.h>

#include <algorithm>

namespace ve {

namespace {

int32_t fitSide(int32_t requested, int32_t limit) {
  const int32_t most = limit > 0 ? std::min(limit, kMaxWindowSide) : kMaxWindowSide;
  return std::clamp(requested, std::min(kMinWindowSide, most), most);
}

}  // namespace

WindowSize fitWindowSize(WindowSize requested, WindowSize limit) {
  return {fitSide(requested.width, limit.width), fitSide(requested.height, limit.height)};
}

WindowSize fitWindowToGraphics(SDL_Window* window, uint32_t maxSide) {
  WindowSize pixels;
  SDL_GetWindowSizeInPixels(window, &pixels.width, &pixels.height);
  const auto side = static_cast<int32_t>(std::min<uint32_t>(maxSide, kMaxWindowSide));
  const WindowSize fitted = fitWindowSize(pixels, {side, side});
  if (fitted == pixels) return pixels;
  // Window sizes are in points; pixels are points times the display scale.
  const float density = std::max(SDL_GetWindowPixelDensity(window), 1.0f);
  SDL_SetWindowSize(window, static_cast<int>(fitted.width / density),
                    static_cast<int>(fitted.height / density));
  SDL_SyncWindow(window);
  SDL_GetWindowSizeInPixels(window, &pixels.width, &pixels.height);
  return fitWindowSize(pixels, {side, side});
}

WindowSize displayLimit() {
  SDL_Rect bounds{};
  const SDL_DisplayID display = SDL_GetPrimaryDisplay();
  if (display == 0 || !SDL_GetDisplayBounds(display, &bounds)) return {};
  return {std::min(bounds.w, kMaxWindowSide), std::min(bounds.h, kMaxWindowSide)};
}

}  // namespace ve

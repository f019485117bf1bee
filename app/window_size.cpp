/*
 * Fits a window's pixel size to side limits and to a sample budget, then applies the result to an
 * SDL window. fitWindowToGraphics clamps each side with fitWindowSize and passes the result to
 * fitSampleBudget to shrink the area. It sets the window size in points, reads back the pixels SDL
 * granted and fits that size again. windowSizeNote words the outcome for the player, and
 * displayLimit supplies a limit for fitWindowSize.
 */
#include "app/window_size.hpp"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ve {

namespace {

int32_t fitSide(int32_t requested, int32_t limit) {
  // Limit 1920 gives 1920; limit 0 gives 8192.
  const int32_t most = limit > 0 ? std::min(limit, kMaxWindowSide) : kMaxWindowSide;
  // The lower bound is min(64, most), so clamp's low bound never exceeds its high one. With a
  // limit of 40 both bounds are 40.
  return std::clamp(requested, std::min(kMinWindowSide, most), most);
}

}  // namespace

WindowSize fitWindowSize(WindowSize requested, WindowSize limit) {
  return {fitSide(requested.width, limit.width), fitSide(requested.height, limit.height)};
}

WindowSize fitSampleBudget(WindowSize size, uint32_t samples, int64_t budget) {
  // The product is formed in double so sides times samples cannot overflow an integer.
  const double area = static_cast<double>(size.width) * size.height * std::max<uint32_t>(samples, 1);
  if (area <= static_cast<double>(budget)) return size;
  const double perPixel = std::max<uint32_t>(samples, 1);
  // Both sides shrink by the square root of the ratio, which keeps the shape. For example,
  // 7680x4320 at 4 samples against the software budget 3840x2160x4 gives a ratio of 1/4, a scale
  // of 0.5 and a result of 3840x2160.
  const double scale = std::sqrt(static_cast<double>(budget) / area);
  WindowSize fitted{static_cast<int32_t>(std::floor(size.width * scale)),
                    static_cast<int32_t>(std::floor(size.height * scale))};
  // A side held at the least size leaves the rest of the budget to the other.
  auto rest = [&](int32_t least) {
    return std::max(kMinWindowSide, static_cast<int32_t>(std::floor(static_cast<double>(budget) / (least * perPixel))));
  };
  // A very wide shape can drop the height below 64. Height is then held at 64, and the width takes
  // budget/(64·samples), capped at its original length.
  if (fitted.height < kMinWindowSide) fitted = {std::min(size.width, rest(kMinWindowSide)), kMinWindowSide};
  // The same applies to a very tall shape, with the sides swapped.
  if (fitted.width < kMinWindowSide) fitted = {kMinWindowSide, std::min(size.height, rest(kMinWindowSide))};
  return fitted;
}

WindowSize fitWindowToGraphics(SDL_Window* window, const GraphicsLimit& limit, WindowSize wanted) {
  WindowSize pixels;
  SDL_GetWindowSizeInPixels(window, &pixels.width, &pixels.height);
  const auto side = static_cast<int32_t>(std::min<uint32_t>(limit.maxSide, kMaxWindowSide));
  const int64_t budget = limit.software ? kMaxSoftwareFrameSamples : kMaxFrameSamples;
  auto fit = [&](WindowSize size) { return fitSampleBudget(fitWindowSize(size, {side, side}), limit.samples, budget); };
  // A window made smaller than asked grows to what the layer allows; a shown window on a display
  // of several pixels a point keeps its own (larger) pixel size when it fits.
  const WindowSize fitted = fit(pixels.width < wanted.width || pixels.height < wanted.height ? wanted : pixels);
  // An already fitting window is left untouched, with no resize or sync.
  if (fitted == pixels) return pixels;
  // Window sizes are in points; pixels are points times the display scale.
  const float density = std::max(SDL_GetWindowPixelDensity(window), 1.0f);
  SDL_SetWindowSize(window, static_cast<int>(fitted.width / density),
                    static_cast<int>(fitted.height / density));
  // The sync lets the resize land, so the pixel size read next is the one the system granted.
  // Fitting that size again keeps a rounded or enlarged result within the limits.
  SDL_SyncWindow(window);
  SDL_GetWindowSizeInPixels(window, &pixels.width, &pixels.height);
  return fit(pixels);
}

std::string windowSizeNote(WindowSize requested, WindowSize used, bool sizeGiven) {
  char text[256];
  // Being smaller than asked is reported ahead of being below the least size.
  if (used.width < requested.width || used.height < requested.height) {
    std::snprintf(text, sizeof text,
                  "%s %dx%d is more than the display, the graphics layer or memory allow here: the window is "
                  "%dx%d",
                  sizeGiven ? "--size" : "the default window size", requested.width, requested.height,
                  used.width, used.height);
  } else if (requested.width < kMinWindowSide || requested.height < kMinWindowSide) {
    std::snprintf(text, sizeof text, "--size %dx%d is below the least window size: the window is %dx%d",
                  requested.width, requested.height, used.width, used.height);
  } else {
    return {};
  }
  return text;
}

WindowSize displayLimit() {
  SDL_Rect bounds{};
  const SDL_DisplayID display = SDL_GetPrimaryDisplay();
  // When there is no display or its bounds fail, the result is {0, 0}, which fitWindowSize treats
  // as no limit.
  if (display == 0 || !SDL_GetDisplayBounds(display, &bounds)) return {};
  return {std::min(bounds.w, kMaxWindowSide), std::min(bounds.h, kMaxWindowSide)};
}

}  // namespace ve

#pragma once
// The window size asked for with --size, limited to what the display, the graphics layer and
// memory can hold, and to what a software rasterizer draws in about a second: a window too large
// for any of them crashes the UI's font atlas or a screenshot's buffer, fills gigabytes, or makes
// each frame take so long that the game cannot answer a stop signal.
#include <cstdint>
#include <string>

struct SDL_Window;

namespace ve {

inline constexpr int32_t kMinWindowSide = 64;
// The largest side of any window: 8K displays fit, and a screenshot of the whole back buffer
// (read back, converted, encoded: three copies) stays well within memory. A hidden window is
// never on a display, so this and the graphics layer are its only limits.
inline constexpr int32_t kMaxWindowSide = 8192;

// The most samples (pixels times multisampling) a frame may hold: 8K with four samples a pixel,
// about 1 GB of colour and depth, the most a frame and a screenshot's copies should take.
inline constexpr int64_t kMaxFrameSamples = int64_t{7680} * 4320 * 4;
// On a software rasterizer a frame costs about a second per 4K of four samples; beyond that the
// frames grow to tens of seconds and a stop signal waits for the frame in flight.
inline constexpr int64_t kMaxSoftwareFrameSamples = int64_t{3840} * 2160 * 4;
// The multisampling the renderer asks for before the graphics layer says what it got.
inline constexpr uint32_t kAssumedSamples = 4;

struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const WindowSize&) const = default;
};

// Each side clamped to kMinWindowSide..its limit; a limit of 0 or less stands for
// kMaxWindowSide (nothing known).
WindowSize fitWindowSize(WindowSize requested, WindowSize limit);

// `size` scaled down, its shape kept, until its pixels times `samples` (0 counts as 1) fit in
// `budget`; each side stays at least kMinWindowSide.
WindowSize fitSampleBudget(WindowSize size, uint32_t samples, int64_t budget);

// What the graphics layer allows: its largest side (0: unknown, kMaxWindowSide is assumed), its
// multisampling and whether it is a software rasterizer.
struct GraphicsLimit {
  uint32_t maxSide = 0;
  uint32_t samples = kAssumedSamples;
  bool software = false;
};

// Sizes the window to `wanted` pixels as far as `limit` allows (the side, and the frame's samples
// within kMaxFrameSamples, or kMaxSoftwareFrameSamples on a software rasterizer); returns the
// window's pixel size afterwards. The window is made at the software budget first, so a software
// rasterizer never holds a larger frame even for a moment; this grows it when the layer allows.
WindowSize fitWindowToGraphics(SDL_Window* window, const GraphicsLimit& limit, WindowSize wanted);

// The line that tells the player the window is not the size asked for, or "" when it is; without
// `sizeGiven` the size asked for is the default, named as such.
std::string windowSizeNote(WindowSize requested, WindowSize used, bool sizeGiven);

// The primary display's size, each side capped at kMaxWindowSide; {0, 0} when SDL knows no
// display. SDL's video subsystem must be up.
WindowSize displayLimit();

}  // namespace ve

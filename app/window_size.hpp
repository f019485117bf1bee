#pragma once
// The window size asked for with --size, limited to what the display and the graphics layer can
// hold: a window too large for either crashes the UI's font atlas or a screenshot's buffer.
#include <cstdint>

struct SDL_Window;

namespace ve {

inline constexpr int32_t kMinWindowSide = 64;
// The largest side of any window: 8K displays fit, and a screenshot of the whole back buffer
// (read back, converted, encoded: three copies) stays well within memory. A hidden window is
// never on a display, so this and the graphics layer are its only limits.
inline constexpr int32_t kMaxWindowSide = 8192;

struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const WindowSize&) const = default;
};

// Each side clamped to kMinWindowSide..its limit; a limit of 0 or less stands for
// kMaxWindowSide (nothing known).
WindowSize fitWindowSize(WindowSize requested, WindowSize limit);

// Shrinks the window when its pixels exceed the graphics layer's largest side (0: unknown,
// kMaxWindowSide is assumed); returns the window's pixel size afterwards.
WindowSize fitWindowToGraphics(SDL_Window* window, uint32_t maxSide);

// The primary display's size, each side capped at kMaxWindowSide; {0, 0} when SDL knows no
// display. SDL's video subsystem must be up.
WindowSize displayLimit();

}  // namespace ve

#pragma once
// The one "mm:ss" every screen shows a time in: the HUD's run clock, the results panel, the
// stands' bout clock and the best time in the hub.
#include <string>

namespace ve {

// Whole seconds (cut toward zero) as minutes and seconds, "%02d:%02d", with a leading "-" for a
// negative time. Minutes grow past two digits rather than wrap; times beyond a billion seconds
// show as a billion and NaN as zero, since the clocks come from floats that may hold anything.
std::string clockText(double seconds);

}  // namespace ve

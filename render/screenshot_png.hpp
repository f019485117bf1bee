#pragma once
// Turning a read-back BGRA back buffer into PNG bytes for the screenshot callback.
#include <cstdint>
#include <vector>

namespace ve {

// Top row first RGBA with alpha forced to 255. Rows are pitch bytes apart in data, bottom row
// first when yflip is set. Empty when data is shorter than the rows it must hold.
std::vector<uint8_t> bgraToRgba(uint32_t width, uint32_t height, uint32_t pitch, const void* data,
                                uint32_t size, bool yflip);

// 8-bit RGBA PNG of tightly packed rows; empty when encoding fails.
std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);

}  // namespace ve

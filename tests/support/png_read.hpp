#pragma once
// A PNG file read back as RGBA rows, top row first, for tests that look at screenshots.
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace ve::test {

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  // R, G, B, A of the pixel at x, y (from the top-left).
  std::array<uint8_t, 4> at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

// Empty (0 x 0) when the file cannot be read as a PNG.
Png readPng(const std::filesystem::path& path);

}  // namespace ve::test

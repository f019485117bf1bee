#pragma once
// RenderSurface: one legacy texture record as stored. RgbaImage: the one image form the renderer and
// the UI see. decodeToRgba converts any supported pixel format into it.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dat/dat_reader.hpp"

namespace ve {

namespace PixelFormat {
inline constexpr uint32_t kR8G8B8 = 20;
inline constexpr uint32_t kA8R8G8B8 = 21;
inline constexpr uint32_t kX8R8G8B8 = 22;
inline constexpr uint32_t kR5G6B5 = 23;
inline constexpr uint32_t kX1R5G5B5 = 24;
inline constexpr uint32_t kA1R5G5B5 = 25;
inline constexpr uint32_t kA4R4G4B4 = 26;
inline constexpr uint32_t kA8 = 28;
inline constexpr uint32_t kP8 = 41;
inline constexpr uint32_t kL8 = 50;
inline constexpr uint32_t kIndex16 = 101;
inline constexpr uint32_t kCustomR8G8B8A8 = 240;
inline constexpr uint32_t kCustomA8B8G8R8 = 241;
inline constexpr uint32_t kCustomB8G8R8 = 242;
inline constexpr uint32_t kLscapeR8G8B8 = 243;
inline constexpr uint32_t kLscapeAlpha = 244;
inline constexpr uint32_t kJpeg = 500;
inline constexpr uint32_t kDxt1 = 0x31545844;
inline constexpr uint32_t kDxt3 = 0x33545844;
inline constexpr uint32_t kDxt5 = 0x35545844;
}  // namespace PixelFormat

// The format's name as the program spells it; "unknown" for a code it does not list.
std::string_view pixelFormatName(uint32_t format);

// Only the indexed formats carry a palette id.
inline bool isIndexedFormat(uint32_t format) {
  return format == PixelFormat::kP8 || format == PixelFormat::kIndex16;
}

struct RenderSurface {
  uint32_t word0 = 0;
  uint32_t word1 = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t format = 0;
  std::vector<uint8_t> data;
  uint32_t paletteId = 0;  // indexed formats only
};

struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // R, G, B, A per pixel, rows in stored order
  bool hasAlpha = false;        // some pixel's alpha is below 255
};

// Throws DatError "bad texture size" for a side outside 0..8192, and the reader's errors.
RenderSurface readRenderSurface(DatReader& r);

// True with out filled, or false with reason set and out emptied. Never throws for bad data.
// palette (0xAARRGGBB colours, alpha ignored) may be null; only the indexed formats use it.
bool decodeToRgba(const RenderSurface& surface, const std::vector<uint32_t>* palette, bool clip, RgbaImage& out,
                  std::string& reason);

using Block4x4 = std::array<std::array<uint8_t, 4>, 16>;  // RGBA, row by row

void decodeBc1Block(const uint8_t* block, bool allowTransparent, Block4x4& out);
// Writes the block at block column bx and row by, dropping pixels past the right and bottom edges.
void putBlock4x4(const Block4x4& block, uint32_t bx, uint32_t by, RgbaImage& image);
void decodeDxt3(std::span<const uint8_t> data, RgbaImage& image);
void decodeDxt5(std::span<const uint8_t> data, RgbaImage& image);

}  // namespace ve

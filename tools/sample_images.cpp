/*
 * Draws small procedural pictures and packs them into RenderSurface records. The drawing functions
 * fill an RgbaImage whose byte array holds each pixel as R, G, B, A, with ARGB colours unpacked
 * into that order by put. encodeImage then reads those bytes back channel by channel and repacks
 * them in the requested pixel format: block formats go through stb_dxt in four-by-four blocks, and
 * JPEG goes through stb_image_write into a byte vector. Indexed and grey surfaces skip the RGBA
 * stage and copy the given values straight into the record.
 */
#include "tools/sample_images.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_dxt.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace ve::sample {
namespace {

// Takes the byte at the given bit offset of an ARGB word: 24 is alpha, 16 red, 8 green, 0 blue.
uint8_t channel(Argb c, int shift) { return static_cast<uint8_t>(c >> shift); }

// Writes one ARGB colour in the image's R, G, B, A byte order; x and y must lie inside the image.
void put(RgbaImage& image, int32_t x, int32_t y, Argb c) {
  uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
  p[0] = channel(c, 16);
  p[1] = channel(c, 8);
  p[2] = channel(c, 0);
  p[3] = channel(c, 24);
}

// All bytes start at zero, so any pixel a drawing function skips stays transparent black.
RgbaImage blank(int32_t width, int32_t height) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
  return image;
}

// Callback for stbi_write_jpg_to_func: context is the output vector, and each chunk the encoder
// emits is appended in order.
void appendJpeg(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Compresses the image in 4x4 blocks, row by row; a 30-pixel-wide image gives (30 + 3) / 4 = 8
// blocks per row.
std::vector<uint8_t> encodeBlocks(const RgbaImage& image, bool alpha) {
  std::vector<uint8_t> out;
  const int32_t bw = (image.width + 3) / 4;
  const int32_t bh = (image.height + 3) / 4;
  for (int32_t by = 0; by < bh; ++by) {
    for (int32_t bx = 0; bx < bw; ++bx) {
      // Sixteen pixels of four bytes, laid out as stb_dxt expects.
      uint8_t block[64];
      for (int32_t i = 0; i < 16; ++i) {
        // Edge blocks repeat the last row and column.
        const int32_t x = std::min(bx * 4 + i % 4, image.width - 1);
        const int32_t y = std::min(by * 4 + i / 4, image.height - 1);
        std::copy_n(&image.pixels[(static_cast<size_t>(y) * image.width + x) * 4], 4, block + i * 4);
      }
      uint8_t packed[16];
      stb_compress_dxt_block(packed, block, alpha ? 1 : 0, STB_DXT_HIGHQUAL);
      // Without alpha a block packs to 8 bytes (DXT1); with alpha it packs to 16 (DXT5).
      out.insert(out.end(), packed, packed + (alpha ? 16 : 8));
    }
  }
  return out;
}

}  // namespace

// Alpha goes in the top byte, then red, green and blue down to the lowest byte.
Argb argb(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return static_cast<Argb>(a) << 24 | static_cast<Argb>(r) << 16 | static_cast<Argb>(g) << 8 | b;
}

// Converts HSV to RGB with value 0.9 and saturation 0.65. For index 1 the hue is 3.708, so sector
// 3 with f = 0.708 gives r = p = 0.315, g = q = 0.486 and b = v = 0.9, which is argb(80, 123,
// 229).
Argb distinctColour(uint32_t index) {
  // Hues spaced by the golden angle, so consecutive models never look alike.
  const float hue = std::fmod(index * 0.618034f, 1.0f) * 6.0f;
  const float f = hue - std::floor(hue);
  const float v = 0.9f, s = 0.65f;
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  float r = v, g = t, b = p;
  // hue stays below 6, so the sector is 0 to 5; sector 0 keeps the defaults set above.
  switch (static_cast<int>(hue) % 6) {
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
  }
  return argb(static_cast<uint8_t>(r * 255), static_cast<uint8_t>(g * 255), static_cast<uint8_t>(b * 255));
}

// Alpha is kept as is. A factor of 1.5 on a channel of 100 moves it halfway to white: 100 + 155 *
// 0.5 = 177.
Argb shade(Argb colour, float factor) {
  auto scale = [&](int shift) {
    const float v = channel(colour, shift);
    const float out = factor <= 1.0f ? v * factor : v + (255.0f - v) * (factor - 1.0f);
    return static_cast<uint8_t>(std::clamp(out, 0.0f, 255.0f));
  };
  return argb(scale(16), scale(8), scale(0), channel(colour, 24));
}

// The tile side is 4, 8 or 16 pixels, chosen by seed % 3.
RgbaImage patternImage(int32_t width, int32_t height, Argb colour, uint32_t seed) {
  RgbaImage image = blank(width, height);
  const int32_t tile = 4 << (seed % 3);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Each column of tiles shifts its horizontal seams down by half a tile, which gives a
      // brick-like offset.
      const bool seam = x % tile == 0 || (y + (x / tile) * (tile / 2)) % tile == 0;
      // A little deterministic grain keeps JPEG and DXT blocks from being flat.
      const float grain = 0.9f + 0.1f * static_cast<float>((x * 7 + y * 13 + seed * 5) % 11) / 10.0f;
      put(image, x, y, shade(colour, seam ? 0.55f : grain));
    }
  }
  return image;
}

RgbaImage iconImage(int32_t size, Argb colour, uint32_t seed) {
  RgbaImage image = blank(size, size);
  // The centre sits between pixels when size is even; for size 32 it is 15.5.
  const float centre = (size - 1) / 2.0f;
  const float radius = size * 0.45f;
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const float d = std::hypot(x - centre, y - centre);
      if (d > radius) continue;
      // For an even seed the stripe is vertical, for an odd seed horizontal; it is less than a
      // tenth of the size from the centre line.
      const bool mark = (seed % 2 == 0) ? std::abs(x - centre) < size * 0.1f : std::abs(y - centre) < size * 0.1f;
      // The outer two pixels of the disc form a rim darkened to 0.4; the stripe is brightened by
      // 1.5.
      const Argb c = d > radius - 2.0f ? shade(colour, 0.4f) : mark ? shade(colour, 1.5f) : colour;
      put(image, x, y, c);
    }
  }
  image.hasAlpha = true;
  return image;
}

RgbaImage glowImage(int32_t size, Argb colour) {
  RgbaImage image = blank(size, size);
  const float centre = (size - 1) / 2.0f;
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      // Black adds nothing under additive blending, so the ground needs no alpha.
      const float d = std::min(1.0f, std::hypot(x - centre, y - centre) / (size / 2.0f));
      // Squared falloff: 1 at the centre, 0.25 halfway out, and 0 at or beyond the inscribed
      // circle, so the corners are pure black.
      const float falloff = (1.0f - d) * (1.0f - d);
      put(image, x, y, shade(colour, falloff) | 0xFF000000u);
    }
  }
  return image;
}

// Multi-byte values are written little-endian. The R8G8B8 and 32-bit cases store blue first, then
// green, red and (for 32 bits) alpha. Width and height are copied unchanged.
RenderSurface encodeImage(const RgbaImage& image, uint32_t format) {
  RenderSurface s;
  s.width = image.width;
  s.height = image.height;
  s.format = format;
  const size_t count = static_cast<size_t>(image.width) * image.height;
  auto px = [&](size_t i, int c) -> uint32_t { return image.pixels[i * 4 + c]; };
  auto u16 = [&](uint32_t v) {
    s.data.push_back(static_cast<uint8_t>(v));
    s.data.push_back(static_cast<uint8_t>(v >> 8));
  };
  switch (format) {
    case PixelFormat::kR8G8B8:
      for (size_t i = 0; i < count; ++i) s.data.insert(s.data.end(), {uint8_t(px(i, 2)), uint8_t(px(i, 1)), uint8_t(px(i, 0))});
      break;
    case PixelFormat::kA8R8G8B8:
    case PixelFormat::kX8R8G8B8:
      for (size_t i = 0; i < count; ++i) {
        s.data.insert(s.data.end(), {uint8_t(px(i, 2)), uint8_t(px(i, 1)), uint8_t(px(i, 0)), uint8_t(px(i, 3))});
      }
      break;
    case PixelFormat::kR5G6B5:
      // Keeps the top 5, 6 and 5 bits of red, green and blue; white becomes 0xFFFF.
      for (size_t i = 0; i < count; ++i) u16((px(i, 0) >> 3) << 11 | (px(i, 1) >> 2) << 5 | px(i, 2) >> 3);
      break;
    case PixelFormat::kX1R5G5B5:
    case PixelFormat::kA1R5G5B5:
      for (size_t i = 0; i < count; ++i) {
        // The top bit is set only when alpha is at least 128; X1R5G5B5 gets the same bit.
        u16((px(i, 3) >= 128 ? 0x8000u : 0u) | (px(i, 0) >> 3) << 10 | (px(i, 1) >> 3) << 5 | px(i, 2) >> 3);
      }
      break;
    case PixelFormat::kA4R4G4B4:
      for (size_t i = 0; i < count; ++i) u16((px(i, 3) >> 4) << 12 | (px(i, 0) >> 4) << 8 | (px(i, 1) >> 4) << 4 | px(i, 2) >> 4);
      break;
    case PixelFormat::kL8:
      // Luminance is the plain average of red, green and blue, with no weighting.
      for (size_t i = 0; i < count; ++i) s.data.push_back(static_cast<uint8_t>((px(i, 0) + px(i, 1) + px(i, 2)) / 3));
      break;
    case PixelFormat::kDxt1: s.data = encodeBlocks(image, false); break;
    case PixelFormat::kDxt5: s.data = encodeBlocks(image, true); break;
    case PixelFormat::kJpeg:
      // Four components at quality 90; the encoder writes into s.data through appendJpeg.
      if (!stbi_write_jpg_to_func(appendJpeg, &s.data, image.width, image.height, 4, image.pixels.data(), 90)) {
        throw std::invalid_argument("JPEG encoding failed");
      }
      break;
    default: throw std::invalid_argument("no encoder for pixel format " + std::to_string(format));
  }
  return s;
}

// Wide images store each index as two little-endian bytes. Narrow images store only the low byte,
// so the caller must keep every index below 256.
RenderSurface indexedImage(int32_t width, int32_t height, const std::vector<uint16_t>& indices, uint32_t paletteId,
                           bool wide) {
  RenderSurface s;
  s.width = width;
  s.height = height;
  s.paletteId = paletteId;
  s.format = wide ? PixelFormat::kIndex16 : PixelFormat::kP8;
  for (const uint16_t i : indices) {
    s.data.push_back(static_cast<uint8_t>(i));
    if (wide) s.data.push_back(static_cast<uint8_t>(i >> 8));
  }
  return s;
}

// The byte vector is taken as is, one byte per pixel; its length should be width times height.
RenderSurface greyImage(int32_t width, int32_t height, const std::vector<uint8_t>& grey) {
  RenderSurface s;
  s.width = width;
  s.height = height;
  s.format = PixelFormat::kA8;
  s.data = grey;
  return s;
}

}  // namespace ve::sample

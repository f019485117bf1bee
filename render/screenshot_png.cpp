/*
 * Turns the BGRA back buffer that the screenshot callback reads back into packed, top-down RGBA,
 * then encodes that with stb_image_write into PNG bytes in memory. The output of bgraToRgba is the
 * input that encodePng expects, and each returns an empty vector on bad input rather than failing
 * loudly.
 */
#include "render/screenshot_png.hpp"

#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace ve {

std::vector<uint8_t> bgraToRgba(uint32_t width, uint32_t height, uint32_t pitch, const void* data,
                                uint32_t size, bool yflip) {
  if (width == 0 || height == 0 || !data || pitch < width * 4) return {};
  // The last row needs only width * 4 bytes, not a whole pitch, and 64-bit sums keep the product
  // from wrapping. For example, 2 x 2 pixels at pitch 12 need 12 + 8 = 20 bytes.
  if (uint64_t{pitch} * (height - 1) + uint64_t{width} * 4 > size) return {};
  std::vector<uint8_t> rgba(size_t{width} * height * 4);
  const auto* source = static_cast<const uint8_t*>(data);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = source + size_t{yflip ? height - 1 - y : y} * pitch;
    uint8_t* out = rgba.data() + size_t{y} * width * 4;
    for (uint32_t x = 0; x < width; ++x) {
      out[x * 4 + 0] = row[x * 4 + 2];
      out[x * 4 + 1] = row[x * 4 + 1];
      out[x * 4 + 2] = row[x * 4 + 0];
      out[x * 4 + 3] = 255;
    }
  }
  return rgba;
}

std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  if (rgba.size() != size_t{width} * height * 4 || rgba.empty()) return {};
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(rgba.data(), static_cast<int>(width * 4),
                                             static_cast<int>(width), static_cast<int>(height), 4, &length);
  if (!png) return {};
  std::vector<uint8_t> bytes(png, png + length);
  STBIW_FREE(png);
  return bytes;
}

}  // namespace ve

/*
 * Decodes a PNG from disk into a Png. It always asks stb_image for four channels, so rgba holds
 * width × height × 4 bytes. Any load failure returns an empty 0 x 0 Png.
 */
#include "tests/support/png_read.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace ve::test {

Png readPng(const std::filesystem::path& path) {
  Png png;
  int channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &png.width, &png.height, &channels, 4);
  if (!data) return Png{};
  png.rgba.assign(data, data + static_cast<size_t>(png.width) * static_cast<size_t>(png.height) * 4);
  stbi_image_free(data);
  return png;
}

}  // namespace ve::test

/*
 * Builds every model texture layer's full RGBA8 mip chain into one flat byte buffer, layer after
 * layer. Each level is appended right after the one it was averaged from.
 */
#include "render/layer_mips.hpp"

#include "render/model_geometry.hpp"

namespace ve {

uint32_t mipChainBytes(uint32_t n) {
  uint32_t bytes = 0;
  // Example: n 4 gives 64 + 16 + 4 = 84 bytes.
  for (uint32_t side = n; side >= 1; side /= 2) {
    bytes += side * side * 4;
    if (side == 1) break;
  }
  return bytes;
}

void appendHalfLevel(std::span<const uint8_t> level, uint32_t n, std::vector<uint8_t>& out) {
  const uint32_t half = n / 2;
  const size_t start = out.size();
  out.resize(start + size_t{half} * half * 4);
  uint8_t* next = out.data() + start;
  for (uint32_t y = 0; y < half; ++y) {
    const uint8_t* top = level.data() + size_t{2 * y} * n * 4;
    const uint8_t* bottom = top + size_t{n} * 4;
    for (uint32_t x = 0; x < half; ++x) {
      for (uint32_t c = 0; c < 4; ++c) {
        // Sums the 2x2 block per channel; adding 2 before the shift rounds to nearest, e.g. 1 + 2
        // + 2 + 2 = 7 gives 9 >> 2 = 2.
        const uint32_t sum = top[8 * x + c] + top[8 * x + 4 + c] + bottom[8 * x + c] + bottom[8 * x + 4 + c];
        next[(size_t{y} * half + x) * 4 + c] = static_cast<uint8_t>((sum + 2) >> 2);
      }
    }
  }
}

std::vector<uint8_t> layerMipChains(std::span<const RgbaImage> layers, uint32_t n) {
  std::vector<uint8_t> out;
  out.reserve(size_t{mipChainBytes(n)} * layers.size());
  for (const RgbaImage& layer : layers) {
    const bool fits = layer.width == static_cast<int32_t>(n) && layer.height == static_cast<int32_t>(n) &&
                      layer.pixels.size() == size_t{n} * n * 4;
    // A layer of the wrong size or with short pixel data is resampled to n x n first; a fitting
    // layer is read in place, with an empty image as placeholder.
    const RgbaImage resized = fits ? RgbaImage{} : resampleImage(layer, static_cast<int32_t>(n));
    const std::vector<uint8_t>& pixels = fits ? layer.pixels : resized.pixels;
    size_t levelStart = out.size();
    out.insert(out.end(), pixels.begin(), pixels.end());
    // Each pass halves the level just appended, until the 1x1 level is written.
    for (uint32_t side = n; side > 1; side /= 2) {
      const size_t nextStart = out.size();
      // Copied: the append may move the buffer the level lies in.
      const std::vector<uint8_t> level(out.begin() + static_cast<std::ptrdiff_t>(levelStart), out.end());
      appendHalfLevel(level, side, out);
      levelStart = nextStart;
    }
  }
  return out;
}

}  // namespace ve

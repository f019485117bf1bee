// readRenderSurface, then decodeToRgba of what it returns, on arbitrary bytes. Decoding may take the
// image's declared size in pixels (at most 8192 x 8192) beyond the heap bound: a truncated block image
// is a success whose undecoded pixels stay white.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dat/dat_reader.hpp"
#include "dat/texture_decoding.hpp"
#include "fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint32_t> palette = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                                0x80FFFFFF, 0xFF808080, 0x00123456, 0xFFFFFF00};
  ve::fuzz::checkParse(size, [&](ve::fuzz::HeapWatch& watch) {
    ve::DatReader r(data, size);
    const ve::RenderSurface surface = ve::readRenderSurface(r);
    watch.allow(uint64_t{static_cast<uint32_t>(surface.width)} * static_cast<uint32_t>(surface.height) * 4);
    ve::RgbaImage image;
    std::string reason;
    const bool clip = (surface.word0 & 1) != 0;
    (void)ve::decodeToRgba(surface, surface.word1 & 1 ? nullptr : &palette, clip, image, reason);
  });
  return 0;
}

/*
 * Computes the rectangle and ordering rules that a back end applies to each frame: clipping of
 * scissor rectangles, the execution order of a frame's draws, and the byte size of one texture mip
 * level. sortDraws reorders Frame::draws in place, and the GL back end's render then walks them
 * with one cursor, view by view, relying on that order.
 */
#include "platform/gfx_frame.hpp"

#include <algorithm>

namespace ve::gfx {

Rect intersect(const Rect& a, const Rect& b) {
  const uint32_t x0 = std::max<uint32_t>(a.x, b.x);
  const uint32_t y0 = std::max<uint32_t>(a.y, b.y);
  // Right edges are summed in 32 bits so x + width past 65535 does not wrap; e.g. {10,10,100,50}
  // and {50,0,200,30} give {50,10,60,20}.
  const uint32_t x1 = std::min<uint32_t>(uint32_t{a.x} + a.width, uint32_t{b.x} + b.width);
  const uint32_t y1 = std::min<uint32_t>(uint32_t{a.y} + a.height, uint32_t{b.y} + b.height);
  if (x1 <= x0 || y1 <= y0) return Rect{static_cast<uint16_t>(x0), static_cast<uint16_t>(y0), 0, 0};
  return Rect{static_cast<uint16_t>(x0), static_cast<uint16_t>(y0), static_cast<uint16_t>(x1 - x0),
              static_cast<uint16_t>(y1 - y0)};
}

Rect effectiveScissor(const Draw& draw, const ViewSetup& view) {
  return draw.hasScissor ? intersect(draw.scissor, view.rect) : view.rect;
}

void sortDraws(Frame& frame) {
  auto before = [&frame](const Draw& a, const Draw& b) {
    if (a.view != b.view) return a.view < b.view;
    switch (frame.views[a.view].mode) {
      case ViewMode::Sequential:
        break;
      case ViewMode::Default: {
        const bool aBlended = (a.state & kStateBlendMask) != 0;
        const bool bBlended = (b.state & kStateBlendMask) != 0;
        if (aBlended != bBlended) return bBlended;
        break;
      }
      case ViewMode::DepthAscending:
        if (a.depth != b.depth) return a.depth < b.depth;
        break;
      case ViewMode::DepthDescending:
        if (a.depth != b.depth) return a.depth > b.depth;
        break;
    }
    // Sequence breaks every remaining tie, so the unstable std::sort still keeps submission order
    // among draws whose keys are equal.
    return a.sequence < b.sequence;
  };
  std::sort(frame.draws.begin(), frame.draws.end(), before);
}

uint32_t mipBytes(const TextureDesc& desc, uint8_t mip) {
  // A level never shrinks below one texel; e.g. 256x128 RGBA8 at mip 2 is 64x32x4 = 8192 bytes,
  // and at mip 9 is 1x1x4.
  const uint32_t width = std::max<uint32_t>(desc.width >> mip, 1);
  const uint32_t height = std::max<uint32_t>(desc.height >> mip, 1);
  const uint32_t pixelBytes = desc.format == TextureFormat::RGBA32F ? 16 : 4;
  return width * height * pixelBytes;
}

}  // namespace ve::gfx

#pragma once
// The small records behind every textured or coloured face: Surface (how a face is painted),
// SurfaceTexture (which RenderSurfaces can show it), Palette (colours for indexed textures), and
// the palette-set list (palette ids to choose a look from).
#include <cstdint>
#include <span>
#include <vector>

namespace ve {

struct Surface {
  uint32_t type = 0;  // 0x2 or 0x4: textured; 0x4 also clipped
  uint32_t textureId = 0;
  uint32_t paletteId = 0;
  uint32_t colour = 0;  // ARGB, untextured only
  float translucency = 0.0f;
  float extra1 = 0.0f;
  float extra2 = 0.0f;

  bool textured() const { return (type & 6) != 0; }
  bool clipped() const { return (type & 4) != 0; }
};

struct SurfaceTexture {
  uint32_t id = 0;
  uint32_t word4 = 0;
  uint8_t byte8 = 0;
  std::vector<uint32_t> renderSurfaces;  // at most 64
};

struct Palette {
  uint32_t id = 0;
  std::vector<uint32_t> colours;  // ARGB
};

// Each throws DatError.
Surface readSurface(std::span<const uint8_t> bytes);
SurfaceTexture readSurfaceTexture(std::span<const uint8_t> bytes);
Palette readPalette(std::span<const uint8_t> bytes);
std::vector<uint32_t> readPaletteSet(std::span<const uint8_t> bytes);

}  // namespace ve

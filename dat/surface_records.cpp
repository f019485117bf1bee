// Surface (ids 0x08xxxxxx, no id word):
//   offset  textured (type & 6)   untextured
//   0       type                  type
//   4       SurfaceTexture id     colour ARGB
//   8       palette id            translucency f32
//   12      translucency f32      f32 (kept)
//   16      f32 (kept)            f32 (kept)
//   20      f32 (kept)            -
// SurfaceTexture (0x05xxxxxx): 0 id; 4 u32 (kept); 8 u8 (kept); 9 count <= 64; 13 count x u32
//   RenderSurface ids.
// Palette (0x04xxxxxx): 0 id; 4 count <= 0x10000; 8 count x u32 ARGB colours.
// Palette set: 0 u32 (skipped); 4 count (no limit: bounded by the bytes left); 8 count x u32 ids.
#include "dat/surface_records.hpp"

#include "dat/dat_error.hpp"
#include "dat/dat_reader.hpp"
#include "dat/record_reading.hpp"

namespace ve {

Surface readSurface(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  Surface s;
  s.type = r.u32();
  if (s.textured()) {
    s.textureId = r.u32();
    s.paletteId = r.u32();
  } else {
    s.colour = r.u32();
  }
  s.translucency = r.f32();
  s.extra1 = r.f32();
  s.extra2 = r.f32();
  return s;
}

SurfaceTexture readSurfaceTexture(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  SurfaceTexture t;
  t.id = r.u32();
  t.word4 = r.u32();
  t.byte8 = r.u8();
  const uint32_t count = r.u32();
  if (count > 64) throw DatError("too many textures in SurfaceTexture");
  t.renderSurfaces.resize(count);
  for (uint32_t& id : t.renderSurfaces) id = r.u32();
  return t;
}

Palette readPalette(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  Palette p;
  p.id = r.u32();
  const uint32_t count = r.u32();
  if (count > 0x10000) throw DatError("palette too large");
  reserveFor(p.colours, r, count, 4);
  for (uint32_t i = 0; i < count; ++i) p.colours.push_back(r.u32());
  return p;
}

std::vector<uint32_t> readPaletteSet(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  r.skip(4);
  const uint32_t count = r.u32();
  std::vector<uint32_t> ids;
  reserveFor(ids, r, count, 4);
  for (uint32_t i = 0; i < count; ++i) ids.push_back(r.u32());
  return ids;
}

}  // namespace ve

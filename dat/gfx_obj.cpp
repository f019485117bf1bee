// GfxObj record (ids 0x01xxxxxx), little-endian:
//
//   0     u32      id
//   4     u32      flags
//   8     packed   surface count S (<= 4096), then S x u32 Surface ids
//         u32      vertex array type (must be 1), u32 vertex count V (<= 0x10000)
//         V x      u16 vertex id, u16 uv count T, 3 f32 position, 3 f32 normal, T x (f32 u, f32 v)
//   flags & 1:     polygon list (physics; only its length kept), physics BSP tree
//         12       sort centre, 3 f32
//   flags & 2:     polygon list (drawing), drawing BSP tree
//   flags & 8:     u32 degrade id
//
//   polygon list:  packed count P (<= 0x10000), P x (u16 key, polygon)
//   polygon:       u8 n, u8 stippling, i32 sidesType, i16 posSurface, i16 negSurface, n x i16 vertex,
//                  n x u8 front uv (stippling bit 2 clear), n x u8 back uv (sidesType 2, bit 3 clear)
//   BSP node:      u32 tag, then
//     LEAF         4; physics: 4 + 16, u32 count c (<= 0x10000), 2c
//     PORT         16, +subtree, -subtree; drawing: 16, u32 c, u32 e (<= 0x10000 each), 2c + 4e
//     0x42??????   16, +subtree if 2nd letter 'P', -subtree if 4th letter 'N', 16; drawing: u32 c, 2c
//   depth <= 512 (root 0)
#include "dat/gfx_obj.hpp"

#include <cstdio>

#include "dat/dat_error.hpp"
#include "dat/record_reading.hpp"

namespace ve {
namespace {

constexpr uint32_t kTagLeaf = 0x4C454146;
constexpr uint32_t kTagPortal = 0x504F5254;

bool namesPositive(uint32_t tag) {
  return tag == 0x4250494E || tag == 0x4250496E || tag == 0x42506E4E || tag == 0x42506E6E;
}
bool namesNegative(uint32_t tag) {
  return tag == 0x4250494E || tag == 0x42506E4E || tag == 0x4270494E || tag == 0x42706E4E;
}

}  // namespace

GfxPolygon readPolygon(DatReader& r, uint16_t key) {
  GfxPolygon p;
  p.key = key;
  const uint8_t corners = r.u8();
  p.stippling = r.u8();
  p.sidesType = static_cast<int32_t>(r.u32());
  p.posSurface = static_cast<int16_t>(r.u16());
  p.negSurface = static_cast<int16_t>(r.u16());
  r.require(uint64_t{corners} * 2);
  p.vertexIndices.resize(corners);
  for (int16_t& v : p.vertexIndices) v = static_cast<int16_t>(r.u16());
  auto readIndices = [&](std::vector<uint8_t>& list) {
    r.require(corners);
    list.assign(r.data + r.pos, r.data + r.pos + corners);
    r.pos += corners;
  };
  if (!(p.stippling & 4)) readIndices(p.posUvIndices);
  if (p.sidesType == 2 && !(p.stippling & 8)) readIndices(p.negUvIndices);
  if (p.sidesType == 1) {
    p.negSurface = p.posSurface;
    p.negUvIndices = p.posUvIndices;
  }
  return p;
}

std::vector<GfxPolygon> readPolygonList(DatReader& r) {
  const uint32_t count = r.packedU32();
  checkCount(count, 0x10000, "polygon");
  std::vector<GfxPolygon> list;
  reserveFor(list, r, count, 12);  // key and polygon header
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t key = r.u16();
    list.push_back(readPolygon(r, key));
  }
  return list;
}

void skipBspPolygons(DatReader& r) {
  const uint32_t count = r.count(0x10000, "BSP polygon");
  r.skip(uint64_t{count} * 2);
}

void skipBsp(DatReader& r, BspKind kind, uint32_t depth) {
  if (depth > 512) throw DatError("BSP too deep");
  const uint64_t at = r.pos;
  const uint32_t tag = r.u32();
  if (tag == kTagLeaf) {
    r.skip(4);
    if (kind == BspKind::Physics) {
      r.skip(4 + 16);
      const uint32_t count = r.count(0x10000, "BSP polygon");
      r.skip(uint64_t{count} * 2);
    }
    return;
  }
  if (tag == kTagPortal) {
    r.skip(16);
    skipBsp(r, kind, depth + 1);
    skipBsp(r, kind, depth + 1);
    if (kind == BspKind::Drawing) {
      r.skip(16);
      const uint32_t polygons = r.u32();
      const uint32_t portals = r.u32();
      checkCount(polygons, 0x10000, "portal polygon");
      checkCount(portals, 0x10000, "portal");
      r.skip(uint64_t{polygons} * 2 + uint64_t{portals} * 4);
    }
    return;
  }
  if ((tag >> 24) == 0x42) {
    r.skip(16);
    if (namesPositive(tag)) skipBsp(r, kind, depth + 1);
    if (namesNegative(tag)) skipBsp(r, kind, depth + 1);
    r.skip(16);
    if (kind == BspKind::Drawing) skipBspPolygons(r);
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "unknown BSP node tag 0x%08X at %zu", tag, static_cast<size_t>(at));
  throw DatError(text);
}

GfxObj readGfxObj(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  GfxObj g;
  g.id = r.u32();
  g.flags = r.u32();
  const uint32_t surfaceCount = r.packedU32();
  checkCount(surfaceCount, 4096, "surface");
  g.surfaces.resize(surfaceCount);
  for (uint32_t& s : g.surfaces) s = r.u32();

  const uint32_t arrayType = r.u32();
  const uint32_t vertexCount = r.u32();
  if (arrayType != 1) {
    throw DatError("unsupported vertex array type " + std::to_string(static_cast<int32_t>(arrayType)));
  }
  checkCount(vertexCount, 0x10000, "vertex");
  // A vertex takes at least 28 bytes, so a short record cannot size the lists by its count alone.
  reserveFor(g.vertices, r, vertexCount, 28);
  reserveFor(g.vertexIds, r, vertexCount, 28);
  for (uint32_t i = 0; i < vertexCount; ++i) {
    GfxVertex& v = g.vertices.emplace_back();
    g.vertexIds.push_back(r.u16());
    const uint16_t uvCount = r.u16();
    for (float& f : v.position) f = r.f32();
    for (float& f : v.normal) f = r.f32();
    r.require(uint64_t{uvCount} * 8);
    v.uvs.resize(uvCount);
    for (auto& [u, w] : v.uvs) {
      u = r.f32();
      w = r.f32();
    }
  }

  if (g.flags & 1) {
    g.physicsPolygonCount = readPolygonList(r).size();
    skipBsp(r, BspKind::Physics, 0);
  }
  for (float& f : g.sortCentre) f = r.f32();
  if (g.flags & 2) {
    g.polygons = readPolygonList(r);
    skipBsp(r, BspKind::Drawing, 0);
  }
  if (g.flags & 8) g.degradeId = r.u32();
  return g;
}

}  // namespace ve

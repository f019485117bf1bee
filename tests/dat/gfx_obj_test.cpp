/*
 * Tests readGfxObj, which parses mesh records, and skipBsp, which walks past BSP trees without
 * keeping them. Records are built from GfxObj values by gfxObjRecord, or byte by byte with
 * ByteWriter, and then parsed back. The checks cover the kept fields and how a polygon's stippling
 * and sidesType decide which UV index lists are present. They also cover how flags decide what
 * follows the sort centre, and the exact error text for oversized counts, unknown node tags and
 * excessive depth.
 */
#include "dat/gfx_obj.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dat/dat_error.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::ByteWriter;
using test::thrownMessage;

// Builds a polygon the way the writer lays it out: front UV indices exist unless stippling bit 4
// is set, back indices exist only for sidesType 2 without bit 8, and sidesType 2 gets back surface
// 2.
GfxPolygon polygon(uint16_t key, uint8_t stippling, int32_t sides, std::vector<int16_t> corners) {
  GfxPolygon p;
  p.key = key;
  p.stippling = stippling;
  p.sidesType = sides;
  p.posSurface = 1;
  p.negSurface = sides == 2 ? 2 : 0;
  p.vertexIndices = std::move(corners);
  if (!(stippling & 4)) p.posUvIndices.assign(p.vertexIndices.size(), 1);
  if (sides == 2 && !(stippling & 8)) p.negUvIndices.assign(p.vertexIndices.size(), 2);
  return p;
}

GfxObj sampleObj() {
  GfxObj g;
  g.id = 0x01000042;
  // Flags 1|2|8 make the record carry the blocks after the sort centre that are read back below;
  // with flags 0 the record stops at the sort centre, as the next test shows.
  g.flags = 1 | 2 | 8;
  g.surfaces = {0x08000001, 0x08000002};
  g.vertexIds = {0, 1, 2};
  g.vertices.resize(3);
  g.vertices[0].position = {1, 2, 3};
  g.vertices[0].normal = {0, 0, 1};
  g.vertices[0].uvs = {{0.5f, 0.25f}, {1, 0}};
  // Vertex 2 has one UV pair and vertex 1 has none, so UV counts differ per vertex and must be
  // read vertex by vertex.
  g.vertices[2].uvs = {{0.75f, 1}};
  g.physicsPolygonCount = 2;
  g.sortCentre = {4, 5, 6};
  // The three polygons cover sidesType 1, sidesType 2 with stippling 8, and sidesType 0 with
  // stippling 4.
  g.polygons = {polygon(7, 0, 1, {0, 1, 2}), polygon(8, 8, 2, {2, 1, 0}), polygon(9, 4, 0, {0, 2, 1})};
  g.degradeId = 0x11000005;
  return g;
}

TEST(ReadGfxObj, ReadsEveryKeptField) {
  const GfxObj in = sampleObj();
  const GfxObj out = readGfxObj(test::gfxObjRecord(in));
  EXPECT_EQ(out.id, in.id);
  EXPECT_EQ(out.flags, in.flags);
  EXPECT_EQ(out.surfaces, in.surfaces);
  EXPECT_EQ(out.vertexIds, in.vertexIds);
  ASSERT_EQ(out.vertices.size(), 3u);
  EXPECT_EQ(out.vertices[0].position, in.vertices[0].position);
  EXPECT_EQ(out.vertices[0].normal, in.vertices[0].normal);
  EXPECT_EQ(out.vertices[0].uvs, in.vertices[0].uvs);
  EXPECT_TRUE(out.vertices[1].uvs.empty());
  EXPECT_EQ(out.physicsPolygonCount, 2u);
  EXPECT_EQ(out.sortCentre, in.sortCentre);
  EXPECT_EQ(out.degradeId, in.degradeId);
  ASSERT_EQ(out.polygons.size(), 3u);

  // sidesType 1 copies the front side to the back.
  const GfxPolygon& twoSided = out.polygons[0];
  EXPECT_EQ(twoSided.key, 7);
  EXPECT_EQ(twoSided.vertexIndices, (std::vector<int16_t>{0, 1, 2}));
  EXPECT_EQ(twoSided.negSurface, twoSided.posSurface);
  EXPECT_EQ(twoSided.negUvIndices, twoSided.posUvIndices);
  EXPECT_EQ(twoSided.posUvIndices, (std::vector<uint8_t>{1, 1, 1}));
  // sidesType 2 with stippling 8: its own back surface, no back indices.
  EXPECT_EQ(out.polygons[1].negSurface, 2);
  EXPECT_TRUE(out.polygons[1].negUvIndices.empty());
  EXPECT_EQ(out.polygons[1].posUvIndices.size(), 3u);
  // Stippling 4, sidesType 0: no index bytes; the next field follows the vertex indices.
  EXPECT_TRUE(out.polygons[2].posUvIndices.empty());
  EXPECT_EQ(out.polygons[2].vertexIndices, (std::vector<int16_t>{0, 2, 1}));
}

TEST(ReadGfxObj, FlagsZeroEndsAfterTheSortCentre) {
  GfxObj in;
  in.surfaces = {0x08000001};
  in.vertices.resize(1);
  in.vertexIds = {0};
  in.sortCentre = {1, 2, 3};
  auto bytes = test::gfxObjRecord(in);
  // The expected length adds up as follows: 8 for id and flags, 1 for the packed surface count, 4
  // for the single surface id, 8 for array type and vertex count, 28 for the one vertex without
  // UVs, and 12 for the sort centre.
  EXPECT_EQ(bytes.size(), 8u + 1 + 4 + 8 + 28 + 12);
  bytes.push_back(0xAB);  // trailing bytes are ignored
  const GfxObj out = readGfxObj(bytes);
  EXPECT_TRUE(out.polygons.empty());
  EXPECT_EQ(out.physicsPolygonCount, 0u);
  EXPECT_EQ(out.sortCentre, in.sortCentre);
}

// Header up to the vertex count.
ByteWriter header(uint32_t flags, uint32_t surfaceCount, uint32_t arrayType, uint32_t vertexCount) {
  ByteWriter w;
  w.u32(0x01000001).u32(flags).packedU32(surfaceCount);
  // The surface ids are capped at 4096 so the 4097 case stays small; the parser rejects that count
  // before reading any id.
  for (uint32_t i = 0; i < std::min<uint32_t>(surfaceCount, 4096); ++i) w.u32(0x08000000 + i);
  w.u32(arrayType).u32(vertexCount);
  return w;
}

TEST(ReadGfxObj, CountsAndTypesAreChecked) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // The array type is checked before the vertex count: type 2 with an oversized count reports the
  // type. The type is printed signed, so 0xFFFFFFFF shows as -1. In the polygon case, pad(12)
  // fills the sort centre, and flag 2 makes the packed polygon count follow it.
  const Case cases[] = {
      {"surface limit", header(0, 4097, 1, 0).take(), "implausible surface count 4097"},
      {"array type first", header(0, 0, 2, 0x10001).take(), "unsupported vertex array type 2"},
      {"negative array type", header(0, 0, 0xFFFFFFFF, 0).take(), "unsupported vertex array type -1"},
      {"vertex limit", header(0, 0, 1, 0x10001).take(), "implausible vertex count 65537"},
      {"polygon limit", header(2, 0, 1, 0).pad(12).packedU32(0x10001).take(), "implausible polygon count 65537"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thrownMessage<DatError>([&] { readGfxObj(c.bytes); }), c.error) << c.name;
  }
  // 4096 surfaces and 0x10000 vertices pass their checks and fail only for want of data.
  EXPECT_EQ(thrownMessage<DatError>([&] { readGfxObj(header(0, 4096, 1, 0).pad(12).take()); }), test::kNothingThrown);
  EXPECT_EQ(thrownMessage<DatError>([&] { readGfxObj(header(0, 0, 1, 0x10000).take()); }).rfind("read past end", 0),
            0u);
}

// Skips one tree starting at the reader's position, with depth 0, and checks where the reader
// stops.
void runSkip(const std::vector<uint8_t>& bytes, BspKind kind, uint64_t expectedEnd) {
  DatReader r(bytes);
  skipBsp(r, kind, 0);
  EXPECT_EQ(r.pos, expectedEnd);
}

TEST(SkipBsp, NodeSizesByKind) {
  ByteWriter leaf;
  test::writeBspLeaf(leaf, BspKind::Drawing);
  // A drawing leaf written by writeBspLeaf takes 8 bytes.
  EXPECT_EQ(leaf.size(), 8u);
  runSkip(leaf.data(), BspKind::Drawing, 8);

  ByteWriter physicsLeaf;
  // After its tag, a word and 20 more bytes, the physics leaf holds a polygon count of 3 whose
  // entries take 2 bytes each, so 6 bytes end the leaf.
  physicsLeaf.u32(0x4C454146).u32(0).pad(20).u32(3).pad(6);
  runSkip(physicsLeaf.data(), BspKind::Physics, 8 + 20 + 4 + 6);

  // PORT with two drawing leaves, then sphere and portal counts.
  ByteWriter portal;
  portal.u32(0x504F5254).pad(16);
  test::writeBspLeaf(portal, BspKind::Drawing);
  test::writeBspLeaf(portal, BspKind::Drawing);
  // runSkip expects the whole buffer to be consumed, so the sphere and portal counts must size
  // exactly the tail written here.
  portal.pad(16).u32(2).u32(1).pad(2 * 2 + 4);
  runSkip(portal.data(), BspKind::Drawing, portal.size());

  // BpIn names no child; BPnN names both.
  ByteWriter none;
  // A node with no children: 32 bytes, then a polygon count of 1 followed by one 2-byte index.
  none.u32(0x4270496E).pad(32).u32(1).pad(2);
  runSkip(none.data(), BspKind::Drawing, none.size());
  ByteWriter both;
  both.u32(0x42506E4E).pad(16);
  test::writeBspLeaf(both, BspKind::Physics);
  test::writeBspLeaf(both, BspKind::Physics);
  both.pad(16);
  runSkip(both.data(), BspKind::Physics, both.size());
}

TEST(SkipBsp, DepthLimitAndErrors) {
  auto chain = [](uint32_t splits) {
    ByteWriter w;
    // Each split names only its positive child, so every split nests the leaf one level deeper;
    // after the leaf, one 16-byte pad per split closes that split's trailing data.
    for (uint32_t i = 0; i < splits; ++i) w.u32(0x4250496E).pad(16);  // positive child only
    test::writeBspLeaf(w, BspKind::Physics);
    for (uint32_t i = 0; i < splits; ++i) w.pad(16);
    return w.take();
  };
  // The 512-split chain is accepted and the 513-split chain throws, which places the depth limit
  // between the two.
  const auto deepest = chain(512);  // leaf at depth 512
  runSkip(deepest, BspKind::Physics, deepest.size());
  const auto tooDeep = chain(513);
  DatReader r(tooDeep);
  EXPECT_EQ(thrownMessage<DatError>([&] { skipBsp(r, BspKind::Physics, 0); }), "BSP too deep");

  struct Case {
    std::vector<uint8_t> bytes;
    BspKind kind;
    const char* error;
  };
  // A physics leaf reads its count 24 bytes after the tag and a BpIn node 32 bytes after it. Each
  // port case writes two leaf words and 16 bytes before its two counts. The polygon count is
  // checked before the portal count, so the last case needs a valid first count to reach the
  // second check.
  const Case cases[] = {
      {ByteWriter().pad(40).u32(0x12345678).take(), BspKind::Drawing, "unknown BSP node tag 0x12345678 at 40"},
      {ByteWriter().pad(40).u32(0x4C454146).pad(24).u32(0x10001).take(), BspKind::Physics,
       "implausible BSP polygon count 65537"},
      {ByteWriter().pad(40).u32(0x4270496E).pad(32).u32(0x10001).take(), BspKind::Drawing,
       "implausible BSP polygon count 65537"},
      {ByteWriter().pad(40).u32(0x504F5254).pad(16).u32(0x4C454146).u32(0).u32(0x4C454146).u32(0).pad(16)
           .u32(0x10001).u32(0x10001).take(), BspKind::Drawing, "implausible portal polygon count 65537"},
      {ByteWriter().pad(40).u32(0x504F5254).pad(16).u32(0x4C454146).u32(0).u32(0x4C454146).u32(0).pad(16)
           .u32(1).u32(0x10001).take(), BspKind::Drawing, "implausible portal count 65537"},
  };
  for (const Case& c : cases) {
    DatReader reader(c.bytes);
    // Starting at 40 shows that the offset in the unknown-tag message is an absolute position in
    // the buffer.
    reader.pos = 40;
    EXPECT_EQ(thrownMessage<DatError>([&] { skipBsp(reader, c.kind, 0); }), c.error);
  }
}

}  // namespace
}  // namespace ve

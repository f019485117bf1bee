/*
 * Turns test descriptions of archive records into the byte layouts that readers parse. Each
 * top-level *Record function fills a fresh ByteWriter and returns its taken bytes. Nested shapes
 * go through shared helpers such as writePolygon, writePartFrame, writeAnimFrame, writeLookDesc
 * and writeUiProperty, which append to the caller's writer, so a record's layout is simply the
 * order of these calls. Counts are written before their items, and flag bits decide which optional
 * blocks follow. A description's flags and its vectors therefore have to agree. Fields a reader
 * passes over are filled with padding or fixed filler values.
 */
#include "tests/support/record_writers.hpp"

#include <bit>
#include <stdexcept>

namespace ve::test {
namespace {

// Appends each float in list order, so a fixed group of float fields takes one call.
void writeF32s(ByteWriter& w, std::initializer_list<float> values) {
  for (const float v : values) w.f32(v);
}

// Gives the number of payload bytes that follow a hook's type and param words in writeAnimFrame.
// For example, type 3 gets 28 padding bytes and type 13 gets 40. An unlisted type throws, so a
// test cannot build a hook whose length is not defined here.
uint32_t hookPayloadBytes(uint32_t type) {
  switch (type) {
    case 0: case 4: case 17: return 0;
    case 1: case 2: case 6: case 14: case 15: case 16: case 18: case 25: return 4;
    case 3: return 28;
    case 5: return 4;
    case 7: case 9: case 11: case 21: return 16;
    case 8: case 10: case 20: case 22: case 24: return 12;
    case 12: case 19: case 23: return 8;
    case 13: case 26: return 40;
    default: throw std::invalid_argument("no such hook type");
  }
}

// Turns an item of a list property into a full property that writeUiProperty can write. The id is
// 1000 plus the item's type, so a type-2 item gets id 1002. Type and value are copied across.
UiProperty itemMember(const UiPropertyItem& item) {
  UiProperty member;
  member.id = 1000u + item.type;
  member.type = item.type;
  member.value = item.value;
  return member;
}

// Writes the double's IEEE bit pattern as two 32-bit words, low half first. For 1.0 (bits
// 0x3FF0000000000000) that is the word 0, then 0x3FF00000.
void writeF64(ByteWriter& w, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  w.u32(static_cast<uint32_t>(bits)).u32(static_cast<uint32_t>(bits >> 32));
}

// Writes the entry count, then each entry's key, part index and part frame. The map's iteration
// order sets the order in the record.
void writeLocations(ByteWriter& w, const LocationMap& map) {
  w.u32(static_cast<uint32_t>(map.size()));
  for (const auto& [key, entry] : map) {
    w.u32(static_cast<uint32_t>(key)).u32(entry.partIndex);
    writePartFrame(w, entry.frame);
  }
}

// Writes a packed count, then each option's name, clothing table id and value.
void writeGearList(ByteWriter& w, const std::vector<GearOption>& gear) {
  w.packedU32(static_cast<uint32_t>(gear.size()));
  for (const GearOption& g : gear) w.string7(g.name).u32(g.clothingTableId).u32(g.value);
}

// Writes a packed count, then one 32-bit word per value. Hair, eye and clothing colours and the
// skill lists use this form.
void writePackedList(ByteWriter& w, const std::vector<uint32_t>& list) {
  w.packedU32(static_cast<uint32_t>(list.size()));
  for (const uint32_t v : list) w.u32(v);
}

// Writes one sex entry of a heritage, in this order: name, nine words, the base look, hair colours
// and styles, eye colours and strips, nose and mouth strips, four gear lists, then clothing
// colours.
void writeSex(ByteWriter& w, const SexCG& s) {
  w.string7(s.name);
  for (const uint32_t v : {s.word0, s.setupId, s.word2, s.word3, s.basePaletteId, s.skinPaletteSetId, s.word6,
                           s.heritageListedId, s.word8}) {
    w.u32(v);
  }
  writeLookDesc(w, s.baseLook);
  writePackedList(w, s.hairColors);
  w.packedU32(static_cast<uint32_t>(s.hairStyles.size()));
  for (const HairStyle& h : s.hairStyles) {
    w.u32(h.value0).u8(h.altStrips ? 1 : 0).u32(h.value1);
    writeLookDesc(w, h.look);
  }
  writePackedList(w, s.eyeColors);
  // Eye strips carry two words and two looks each, unlike nose and mouth strips, so they are
  // written on their own.
  w.packedU32(static_cast<uint32_t>(s.eyeStrips.size()));
  for (const FaceStrip& f : s.eyeStrips) {
    w.u32(f.value0).u32(f.value1);
    writeLookDesc(w, f.look);
    writeLookDesc(w, f.altLook);
  }
  // Nose and mouth strips share one layout: a packed count, then one word and one look per strip.
  for (const auto* strips : {&s.noseStrips, &s.mouthStrips}) {
    w.packedU32(static_cast<uint32_t>(strips->size()));
    for (const FaceStrip& f : *strips) {
      w.u32(f.value0);
      writeLookDesc(w, f.look);
    }
  }
  // The gear lists go in a fixed order: headgear, shirts, pants, then footwear.
  for (const auto* gear : {&s.headgear, &s.shirts, &s.pants, &s.footwear}) writeGearList(w, *gear);
  writePackedList(w, s.clothingColors);
}

}  // namespace

// Writes the header words, then the pixel bytes preceded by their length. Only formats that
// isIndexedFormat accepts get a trailing palette id, so indexed surfaces are four bytes longer.
Bytes renderSurfaceRecord(const RenderSurface& s) {
  ByteWriter w;
  w.u32(s.word0).u32(s.word1).u32(static_cast<uint32_t>(s.width)).u32(static_cast<uint32_t>(s.height));
  w.u32(s.format).u32(static_cast<uint32_t>(s.data.size())).bytes(s.data);
  if (isIndexedFormat(s.format)) w.u32(s.paletteId);
  return w.take();
}

// A textured surface stores a texture id and a palette id where any other surface stores one
// colour word. The record is therefore one word longer when textured() holds.
Bytes surfaceRecord(const Surface& s) {
  ByteWriter w;
  w.u32(s.type);
  if (s.textured()) {
    w.u32(s.textureId).u32(s.paletteId);
  } else {
    w.u32(s.colour);
  }
  writeF32s(w, {s.translucency, s.extra1, s.extra2});
  return w.take();
}

Bytes surfaceTextureRecord(const SurfaceTexture& t) {
  ByteWriter w;
  // Writes id, a word and a byte, then the count of render surface ids followed by each id.
  w.u32(t.id).u32(t.word4).u8(t.byte8).u32(static_cast<uint32_t>(t.renderSurfaces.size()));
  for (const uint32_t id : t.renderSurfaces) w.u32(id);
  return w.take();
}

Bytes paletteRecord(const Palette& p) {
  ByteWriter w;
  w.u32(p.id).u32(static_cast<uint32_t>(p.colours.size()));
  for (const uint32_t c : p.colours) w.u32(c);
  return w.take();
}

// A zero word stands where other records put their id, followed by the count and the ids.
Bytes paletteSetRecord(const std::vector<uint32_t>& ids) {
  ByteWriter w;
  w.u32(0).u32(static_cast<uint32_t>(ids.size()));
  for (const uint32_t id : ids) w.u32(id);
  return w.take();
}

// Writes a single leaf: a tag word and a zero word. A physics tree adds 20 padding bytes and
// another zero word, so a physics leaf is 24 bytes longer than a drawing leaf.
void writeBspLeaf(ByteWriter& w, BspKind kind) {
  w.u32(0x4C454146).u32(0);
  if (kind == BspKind::Physics) w.pad(4 + 16).u32(0);
}

// The vertex count is a single byte taken from vertexIndices. Stippling bit 4 omits the front UV
// indices. When sidesType is 2, bit 8 omits the back ones, and for any other sidesType no back
// indices are written at all.
void writePolygon(ByteWriter& w, const GfxPolygon& p) {
  w.u8(static_cast<uint8_t>(p.vertexIndices.size())).u8(p.stippling).u32(static_cast<uint32_t>(p.sidesType));
  w.u16(static_cast<uint16_t>(p.posSurface)).u16(static_cast<uint16_t>(p.negSurface));
  for (const int16_t v : p.vertexIndices) w.u16(static_cast<uint16_t>(v));
  if (!(p.stippling & 4)) w.bytes(p.posUvIndices);
  if (p.sidesType == 2 && !(p.stippling & 8)) w.bytes(p.negUvIndices);
}

// Builds a GfxObj with one polygon through all corners, in order. Flags 2 makes gfxObjRecord write
// a polygon list with a drawing tree. Stippling 4 leaves out UV indices, and both surfaces are -1.
// Each vertex id equals its corner index, so three corners give ids 0, 1 and 2.
GfxObj onePolygonObj(uint32_t id, const std::vector<std::array<float, 3>>& corners) {
  GfxObj g;
  g.id = id;
  g.flags = 2;
  GfxPolygon p;
  p.stippling = 4;
  p.sidesType = 1;
  p.posSurface = -1;
  p.negSurface = -1;
  for (uint16_t c = 0; c < corners.size(); ++c) {
    GfxVertex v;
    v.position = corners[c];
    g.vertices.push_back(v);
    g.vertexIds.push_back(c);
    p.vertexIndices.push_back(static_cast<int16_t>(c));
  }
  g.polygons.push_back(p);
  return g;
}

// Writes id, flags, the surfaces, a fixed word 1 and the vertices. Then come blocks chosen by
// flags: bit 1 adds physics polygons with a physics tree. The sort centre is always written. Bit 2
// adds drawing polygons with a drawing tree, and bit 8 adds a degrade id.
Bytes gfxObjRecord(const GfxObj& g) {
  ByteWriter w;
  w.u32(g.id).u32(g.flags).packedU32(static_cast<uint32_t>(g.surfaces.size()));
  for (const uint32_t s : g.surfaces) w.u32(s);
  w.u32(1).u32(static_cast<uint32_t>(g.vertices.size()));
  for (size_t i = 0; i < g.vertices.size(); ++i) {
    const GfxVertex& v = g.vertices[i];
    // A vertex with no matching vertexIds entry gets id 0. The UV count comes from the vertex's
    // own uvs list.
    w.u16(i < g.vertexIds.size() ? g.vertexIds[i] : 0).u16(static_cast<uint16_t>(v.uvs.size()));
    for (const float f : v.position) w.f32(f);
    for (const float f : v.normal) w.f32(f);
    for (const auto& [u, t] : v.uvs) w.f32(u).f32(t);
  }
  if (g.flags & 1) {
    w.packedU32(static_cast<uint32_t>(g.physicsPolygonCount));
    // Physics polygons are placeholders. Each is keyed by its index and is a one-vertex polygon
    // with no UV indices, so physicsPolygonCount alone sets the size of this block.
    for (uint64_t i = 0; i < g.physicsPolygonCount; ++i) {
      w.u16(static_cast<uint16_t>(i));
      GfxPolygon triangle;
      triangle.stippling = 4;
      triangle.vertexIndices = {0};
      writePolygon(w, triangle);
    }
    writeBspLeaf(w, BspKind::Physics);
  }
  for (const float f : g.sortCentre) w.f32(f);
  if (g.flags & 2) {
    w.packedU32(static_cast<uint32_t>(g.polygons.size()));
    for (const GfxPolygon& p : g.polygons) {
      w.u16(p.key);
      writePolygon(w, p);
    }
    writeBspLeaf(w, BspKind::Drawing);
  }
  if (g.flags & 8) w.u32(g.degradeId);
  return w.take();
}

// Writes the origin, then the rotation, each as floats in array order.
void writePartFrame(ByteWriter& w, const PartFrame& f) {
  for (const float v : f.origin) w.f32(v);
  for (const float v : f.rotation) w.f32(v);
}

// The part frames are written with no count of their own, so their number must match the part
// count the reader was given. The hooks follow, each padded by hookPayloadBytes for its type.
void writeAnimFrame(ByteWriter& w, const AnimFrame& frame) {
  for (const PartFrame& f : frame.partFrames) writePartFrame(w, f);
  w.u32(static_cast<uint32_t>(frame.hooks.size()));
  for (const AnimHook& h : frame.hooks) w.u32(h.type).u32(h.param).pad(hookPayloadBytes(h.type));
}

// The header gives frames.size() as the frame count. Flag bit 1 inserts every position frame
// before the animation frames, also without a count.
Bytes animationRecord(const Animation& a) {
  ByteWriter w;
  w.u32(a.id).u32(a.flags).u32(a.partCount).u32(static_cast<uint32_t>(a.frames.size()));
  if (a.flags & 1) {
    for (const PartFrame& f : a.positionFrames) writePartFrame(w, f);
  }
  for (const AnimFrame& f : a.frames) writeAnimFrame(w, f);
  return w.take();
}

// Parents (flag 1) and scales (flag 2) have no count of their own, so they need one entry per part
// to line up. After them come two location maps, the placements, counted padding blocks for
// cylinder-spheres, spheres and lights, size floats, two spheres and five table ids.
Bytes setupRecord(const Setup& s) {
  ByteWriter w;
  w.u32(s.id).u32(s.flags).u32(static_cast<uint32_t>(s.parts.size()));
  for (const uint32_t p : s.parts) w.u32(p);
  if (s.flags & 1) {
    for (const uint32_t p : s.parents) w.u32(p);
  }
  if (s.flags & 2) {
    for (const auto& scale : s.scales) writeF32s(w, {scale[0], scale[1], scale[2]});
  }
  writeLocations(w, s.locationsFirst);
  writeLocations(w, s.locationsSecond);
  w.u32(static_cast<uint32_t>(s.placements.size()));
  for (const auto& [key, frame] : s.placements) {
    w.u32(static_cast<uint32_t>(key));
    writeAnimFrame(w, frame);
  }
  // Each cylinder-sphere takes 20 padding bytes and each sphere 16, so two of each add 4 + 40 and
  // 4 + 32 bytes.
  w.u32(static_cast<uint32_t>(s.cylSphereCount)).pad(20 * s.cylSphereCount);
  w.u32(static_cast<uint32_t>(s.sphereCount)).pad(16 * s.sphereCount);
  writeF32s(w, {s.height, s.radius, s.value2, s.value3});
  for (const Sphere& sphere : {s.sphereA, s.sphereB}) {
    writeF32s(w, {sphere.centre[0], sphere.centre[1], sphere.centre[2], sphere.radius});
  }
  // Each light takes 48 bytes of padding after the count word.
  w.u32(static_cast<uint32_t>(s.lightCount)).pad(48 * s.lightCount);
  for (const uint32_t id : {s.tableId0, s.tableId1, s.defaultMotionTable, s.tableId3, s.tableId4}) w.u32(id);
  return w.take();
}

// Each entry writes its key, then byte-sized anim count, flags and bits, padded to a 4-byte
// boundary. Each anim ref follows as id, low frame, high frame and framerate. Bits 1 and 2 append
// velocity and omega triples.
void writeMotionList(ByteWriter& w, const MotionDataMap& list) {
  w.u32(static_cast<uint32_t>(list.size()));
  for (const auto& [key, data] : list) {
    w.u32(key).u8(static_cast<uint8_t>(data.anims.size())).u8(data.flags).u8(data.bits).align(4);
    for (const AnimRef& a : data.anims) {
      w.u32(a.animId).u32(static_cast<uint32_t>(a.lowFrame)).u32(static_cast<uint32_t>(a.highFrame)).f32(a.framerate);
    }
    if (data.bits & 1) writeF32s(w, {data.velocity[0], data.velocity[1], data.velocity[2]});
    if (data.bits & 2) writeF32s(w, {data.omega[0], data.omega[1], data.omega[2]});
  }
}

// Writes the default style and each style's default substate, then the cycle and modifier lists.
// Links come last: each outer key is followed by a complete motion list.
Bytes motionTableRecord(const MotionTable& t) {
  ByteWriter w;
  w.u32(t.id).u32(t.defaultStyle).u32(static_cast<uint32_t>(t.styleDefaults.size()));
  for (const auto& [style, substate] : t.styleDefaults) w.u32(style).u32(substate);
  writeMotionList(w, t.cycles);
  writeMotionList(w, t.modifiers);
  w.u32(static_cast<uint32_t>(t.links.size()));
  for (const auto& [outer, list] : t.links) {
    w.u32(outer);
    writeMotionList(w, list);
  }
  return w.take();
}

// Names and descriptions are stored with each byte's two nibbles swapped, so 0x41 becomes 0x14.
// The header is the table id, a 16-bit entry count and a 16-bit zero.
Bytes spellTableRecord(const std::vector<SpellTableEntry>& spells) {
  auto swapped = [](const std::string& text) {
    std::string out = text;
    for (char& c : out) {
      const auto b = static_cast<uint8_t>(c);
      c = static_cast<char>(static_cast<uint8_t>((b >> 4) | (b << 4)));
    }
    return out;
  };
  ByteWriter w;
  w.u32(kSpellTableId).u16(static_cast<uint16_t>(spells.size())).u16(0);
  for (const SpellTableEntry& s : spells) {
    w.u32(s.id).paddedString(swapped(s.name)).paddedString(swapped(s.description));
    w.u32(s.word0).u32(s.iconId).u32(s.word2).u32(s.word3).u32(s.baseMana);
    w.f32(s.float0).f32(s.float1).u32(s.word5).pad(12).u32(s.kind).pad(4);
    // The entry length depends on kind. Kinds 1 and 12 carry a double plus 8 padding bytes, kind 7
    // only the double, and every other kind nothing.
    if (s.kind == 1 || s.kind == 12) {
      writeF64(w, s.kindValue);
      w.pad(8);
    } else if (s.kind == 7) {
      writeF64(w, s.kindValue);
    }
    w.pad(32).u32(s.tail0).u32(s.tail1).pad(4);
    writeF64(w, s.tailF64);
    w.f32(s.tailF32).pad(12);
  }
  return w.take();
}

// Uses the same header as the spell table. In each skill the description comes before the name.
// Padding surrounds the icon id and word, and 24 bytes follow the six formula words.
Bytes skillTableRecord(const std::vector<SkillTableEntry>& skills) {
  ByteWriter w;
  w.u32(kSkillTableId).u16(static_cast<uint16_t>(skills.size())).u16(0);
  for (const SkillTableEntry& s : skills) {
    w.u32(s.id).paddedString(s.description).paddedString(s.name).u32(s.iconId).pad(8).u32(s.word1).pad(8);
    for (const uint32_t v : {s.baseValue, s.multiplier1, s.multiplier2, s.divisor, s.attribute1, s.attribute2}) {
      w.u32(v);
    }
    w.pad(24);
  }
  return w.take();
}

// Stores the id minus its type base. A difference below 0x8000 takes one 16-bit word. Otherwise it
// takes two words, the first with its top bit set and holding the high bits. For example,
// 0x04012345 with base 0x04000000 gives 0x8001 then 0x2345. A difference above 0x3FFFFFFF throws.
void writePackedId(ByteWriter& w, uint32_t id, uint32_t type) {
  const uint32_t value = id - type;
  if (value < 0x8000) {
    w.u16(static_cast<uint16_t>(value));
  } else {
    if (value > 0x3FFFFFFF) throw std::invalid_argument("packed id above 0x3FFFFFFF");
    w.u16(static_cast<uint16_t>(0x8000 | (value >> 16))).u16(static_cast<uint16_t>(value));
  }
}

// Aligns the look to 4 bytes at both ends, and writes a fixed 0x11 byte and three count bytes. The
// base palette is written only when there are sub-palettes. Sub-palette offset and length are
// stored in units of 8, with a length of 2048 stored as 0, so offset 16 and length 64 become 2 and
// 8.
void writeLookDesc(ByteWriter& w, const LookDesc& look) {
  w.align(4).u8(0x11);
  w.u8(static_cast<uint8_t>(look.subPalettes.size())).u8(static_cast<uint8_t>(look.textureChanges.size()));
  w.u8(static_cast<uint8_t>(look.partChanges.size()));
  if (!look.subPalettes.empty()) writePackedId(w, look.basePalette, 0x04000000);
  for (const SubPalette& p : look.subPalettes) {
    writePackedId(w, p.paletteId, 0x04000000);
    w.u8(static_cast<uint8_t>(p.offset / 8)).u8(static_cast<uint8_t>(p.length == 2048 ? 0 : p.length / 8));
  }
  for (const TextureChange& t : look.textureChanges) {
    w.u8(t.part);
    writePackedId(w, t.oldTexture, 0x05000000);
    writePackedId(w, t.newTexture, 0x05000000);
  }
  for (const PartChange& p : look.partChanges) {
    w.u8(p.part);
    writePackedId(w, p.gfxObj, 0x01000000);
  }
  w.align(4);
}

// Writes a fixed preamble naming one start area "Start". Each heritage then gets its name, five
// ids, fixed filler, its templates with attributes and two skill lists, and each gender through
// writeSex.
Bytes charGenRecord(const std::vector<Heritage>& heritages) {
  ByteWriter w;
  w.pad(8).packedU32(1).string7("Start").packedU32(1).pad(32).u8(0);
  w.packedU32(static_cast<uint32_t>(heritages.size()));
  for (const Heritage& h : heritages) {
    w.u32(0).string7(h.name);
    for (const uint32_t v : {h.iconImageId, h.defaultSetupId, h.value2, h.value3, h.value4}) w.u32(v);
    w.packedU32(1).u32(0).packedU32(2).u32(0).u32(0).packedU32(1).pad(12);
    w.packedU32(static_cast<uint32_t>(h.templates.size()));
    for (const HeritageTemplate& t : h.templates) {
      w.string7(t.name);
      for (const uint32_t v : {t.iconImageId, t.titleId, t.strength, t.endurance, t.coordination, t.quickness,
                               t.focus, t.self}) {
        w.u32(v);
      }
      writePackedList(w, t.trainedSkills);
      writePackedList(w, t.specializedSkills);
    }
    w.u8(0).packedU32(static_cast<uint32_t>(h.genders.size()));
    for (const SexCG& s : h.genders) {
      w.u32(0);
      writeSex(w, s);
    }
  }
  return w.take();
}

// Writes each setup's part changes, with each part's texture swaps as from/to pairs. Palette
// effects follow by key, each a list of offset/count ranges and a palette set. Both top-level
// counts are 16-bit words followed by a 16-bit zero.
Bytes clothingTableRecord(const ClothingTable& table) {
  ByteWriter w;
  w.u32(0).u16(static_cast<uint16_t>(table.partChanges.size())).u16(0);
  for (const auto& [setup, parts] : table.partChanges) {
    w.u32(setup).u32(static_cast<uint32_t>(parts.size()));
    for (const ClothingPart& p : parts) {
      w.u32(p.part).u32(p.gfxObj).u32(static_cast<uint32_t>(p.textures.size()));
      for (const auto& [from, to] : p.textures) w.u32(from).u32(to);
    }
  }
  w.u16(static_cast<uint16_t>(table.paletteEffects.size())).u16(0);
  for (const auto& [key, effects] : table.paletteEffects) {
    w.u32(key).u32(0).u32(static_cast<uint32_t>(effects.size()));
    for (const PaletteEffect& e : effects) {
      w.u32(static_cast<uint32_t>(e.ranges.size()));
      for (const auto& [offset, count] : e.ranges) w.u32(offset).u32(count);
      w.u32(e.paletteSet);
    }
  }
  return w.take();
}

// Wraps the region in fixed calendar filler and always writes 256 height floats, with missing
// heights written as 0. partMask selects optional blocks: 0x10 adds day groups of sky times, 0x01
// a fixed block, 0x02 scene types, and 0x200 trailerBytes of trailing padding. Terrain types, land
// surface words, alpha maps and terrain textures are always written.
Bytes regionRecord(const Region& region, const RegionExtras& extras) {
  ByteWriter w;
  w.u32(region.id).pad(8).paddedString(region.name).pad(8).f32(region.landConstant).pad(20);
  for (size_t i = 0; i < 256; ++i) w.f32(i < region.heights.size() ? region.heights[i] : 0.0f);
  w.pad(20).paddedString("calendar");
  w.u32(2).pad(8).paddedString("Dawn").pad(8).paddedString("Dusk");
  w.u32(1).paddedString("Firstday");
  w.u32(1).pad(4).paddedString("Spring");
  w.u32(extras.partMask);
  if (extras.partMask & 0x10) {
    w.pad(16).align(4).u32(extras.dayGroups);
    for (uint32_t g = 0; g < extras.dayGroups; ++g) {
      w.pad(4).paddedString("Sunny").u32(1).pad(36).align(4);
      w.u32(static_cast<uint32_t>(region.skyTimes.size()));
      for (const SkyTime& t : region.skyTimes) {
        for (const uint32_t v : t) w.u32(v + g);  // later groups differ, so a mix-up shows
        w.pad(4).align(4);
      }
      w.u32(1).pad(24).align(4);
    }
  }
  if (extras.partMask & 0x01) w.u32(1).pad(4).u32(2).pad(40);
  if (extras.partMask & 0x02) {
    w.u32(static_cast<uint32_t>(region.sceneTypes.size()));
    for (const auto& list : region.sceneTypes) {
      w.pad(4).u32(static_cast<uint32_t>(list.size()));
      for (const uint32_t v : list) w.u32(v);
    }
  }
  w.u32(static_cast<uint32_t>(region.terrainTypes.size()));
  for (const TerrainType& t : region.terrainTypes) {
    w.paddedString(t.name).u32(t.value).u32(static_cast<uint32_t>(t.sceneTypeIndices.size()));
    for (const uint32_t v : t.sceneTypeIndices) w.u32(v);
  }
  w.u32(extras.landSurfaceType).u32(region.landSurfaceWord);
  // Writes one counted list of pairs for each alpha map list, in order.
  for (const AlphaMapList& list : region.alphaMaps) {
    w.u32(static_cast<uint32_t>(list.size()));
    for (const auto& [a, b] : list) w.u32(a).u32(b);
  }
  w.u32(static_cast<uint32_t>(region.terrainTextures.size()));
  for (const TerrainTexture& t : region.terrainTextures) {
    w.u32(t.terrainType).u32(t.textureId).u32(t.value2).pad(24).u32(t.value3).u32(t.value4);
  }
  if (extras.partMask & 0x200) w.pad(extras.trailerBytes);
  return w.take();
}

// Writes names as id, length byte and raw bytes, then one entry per type. The padding after the
// marker byte depends on type: 12 bytes for type 5, 1 for type 1, and 4 for the rest.
Bytes masterPropertyRecord(const std::vector<std::pair<uint32_t, std::string>>& names,
                           const std::vector<std::pair<uint32_t, uint8_t>>& types) {
  ByteWriter w;
  w.pad(13).packedU32(static_cast<uint32_t>(names.size()));
  for (const auto& [id, name] : names) w.u32(id).u8(static_cast<uint8_t>(name.size())).bytes(name);
  w.u8(0).packedU32(static_cast<uint32_t>(types.size()));
  for (const auto& [id, type] : types) {
    // A default value, both optional words and two 8-byte tail entries, so every skip is exercised.
    w.u32(0).u32(id).u32(0xABCD0000u | type).pad(16);
    w.u8(1).pad(type == 5 ? 12 : type == 1 ? 1 : 4);
    w.u8(1).u32(0).u8(1).u32(0).pad(4 + 13).u8(2).pad(16);
  }
  return w.take();
}

// The width of the value depends on type. Type 1 writes a byte. Types 2, 6, 9, 10, 12 and 15 write
// a word, and type 4 a float. Types 3, 5 and 16 write padding only, and type 7 writes nothing.
// Types 17 and 18 write their items as nested properties, with type 18 putting a zero word before
// each. Any other type throws.
void writeUiProperty(ByteWriter& w, const UiProperty& p) {
  w.u32(p.id);
  switch (p.type) {
    case 1: w.u8(static_cast<uint8_t>(p.value)); break;
    case 2: case 6: case 9: case 10: case 12: case 15: w.u32(static_cast<uint32_t>(p.value)); break;
    case 3: case 16: w.pad(8); break;
    case 4: w.f32(p.floatValue); break;
    case 5: w.pad(12); break;
    case 7: break;
    case 8: w.u8(0).u32(static_cast<uint32_t>(p.value)).pad(4 + 3); break;
    case 17:
      w.u32(static_cast<uint32_t>(p.items.size()));
      for (const UiPropertyItem& item : p.items) writeUiProperty(w, itemMember(item));
      break;
    case 18:
      w.u8(0).u8(static_cast<uint8_t>(p.items.size()));
      for (const UiPropertyItem& item : p.items) {
        w.u32(0);
        writeUiProperty(w, itemMember(item));
      }
      break;
    default: throw std::invalid_argument("unsupported ui property type");
  }
}

// Writes the type and a zero word, then a body chosen by type. Type 1 writes a fixed short string,
// and types not listed write no body.
void writeUiMedia(ByteWriter& w, const UiMediaDesc& m) {
  w.u32(m.type).u32(0);
  switch (m.type) {
    case 1: w.u8(3).bytes("abc").u8(0); break;
    case 2: w.u32(m.value); break;
    case 3:
      w.u32(0).u32(m.value2).u32(static_cast<uint32_t>(m.values.size()));
      for (const uint32_t v : m.values) w.u32(v);
      break;
    case 4: w.u32(m.value).pad(8); break;
    case 5: w.u32(m.value).u32(m.value2); break;
    case 6: case 7: case 8: case 10: w.pad(8); break;
    case 9: w.u32(m.value).pad(4); break;
    case 11: w.pad(12); break;
    default: break;
  }
}

// Writes the state id and flags, then each property preceded by a zero word, then the media list.
// Both counts are single bytes.
void writeUiState(ByteWriter& w, const UiStateDesc& s) {
  w.u32(s.stateId).u8(0).u32(s.flags).u8(0).u8(static_cast<uint8_t>(s.properties.size()));
  for (const UiProperty& p : s.properties) {
    w.u32(0);
    writeUiProperty(w, p);
  }
  w.u8(static_cast<uint8_t>(s.media.size()));
  for (const UiMediaDesc& m : s.media) writeUiMedia(w, m);
}

// The optional x, y, width, height and extra word are written only for base-state flag bits 0x2 to
// 0x20; flags 0x6, for example, writes x and y only. Children recurse, each preceded by its key.
void writeUiElement(ByteWriter& w, const UiElementDesc& e) {
  writeUiState(w, e.baseState);
  w.u32(e.orderWord).u32(e.elementId).u32(e.type).u32(e.baseElementId).u32(e.baseLayoutId).u32(e.defaultState);
  const uint32_t flags = e.baseState.flags;
  if (flags & 0x2) w.u32(static_cast<uint32_t>(e.x));
  if (flags & 0x4) w.u32(static_cast<uint32_t>(e.y));
  if (flags & 0x8) w.u32(static_cast<uint32_t>(e.width));
  if (flags & 0x10) w.u32(static_cast<uint32_t>(e.height));
  if (flags & 0x20) w.u32(e.optionalWord5);
  w.u32(e.leftEdge).u32(e.topEdge).u32(e.rightEdge).u32(e.bottomEdge);
  w.u8(static_cast<uint8_t>(e.states.size()));
  for (const UiStateDesc& s : e.states) {
    w.u32(0);
    writeUiState(w, s);
  }
  w.u8(static_cast<uint8_t>(e.children.size()));
  for (const UiElementDesc& c : e.children) {
    w.u32(c.key);
    writeUiElement(w, c);
  }
}

// Writes the layout header with a byte element count, then each element preceded by its key.
Bytes uiLayoutRecord(const UiLayoutDesc& layout) {
  ByteWriter w;
  w.u32(layout.id).u32(layout.width).u32(layout.height).u8(0).u8(static_cast<uint8_t>(layout.elements.size()));
  for (const UiElementDesc& e : layout.elements) {
    w.u32(e.key);
    writeUiElement(w, e);
  }
  return w.take();
}

// With arrays set, it writes one property followed by the word pair 17, 0xFFFFFFFF seventeen
// times. Without it, it writes 33 element heads, each giving 255 children. padding appends that
// many extra bytes at the end.
Bytes deepLayoutRecord(bool arrays, size_t padding) {
  ByteWriter w;
  w.u32(0x21000001).u32(800).u32(600).u8(0).u8(1).u32(1);
  // stateId, 1 skipped, flags, 1 skipped, then the property count.
  const auto stateHead = [&w](uint8_t properties) { w.u32(0).u8(0).u32(0).u8(0).u8(properties); };
  if (arrays) {
    stateHead(1);
    w.u32(0);
    for (int nesting = 0; nesting <= 16; ++nesting) w.u32(17).u32(0xFFFFFFFF);
  } else {
    for (int depth = 0; depth <= 32; ++depth) {
      stateHead(0);
      w.u8(0).pad(24 + 16).u8(0).u8(255).u32(1);  // no media, ids, edges, no states, 255 children
    }
  }
  w.pad(padding);
  return w.take();
}

// Each glyph writes a 16-bit code point and atlas position, byte width and height, and three
// signed spacing values cast to bytes.
Bytes fontRecord(const DatFont& f) {
  ByteWriter w;
  w.u32(f.id).u32(f.maxGlyphHeight).u32(f.maxGlyphWidth).u32(static_cast<uint32_t>(f.glyphs.size()));
  for (const DatGlyph& g : f.glyphs) {
    w.u16(g.codePoint).u16(g.atlasX).u16(g.atlasY).u8(g.width).u8(g.height);
    w.u8(static_cast<uint8_t>(g.spaceBefore)).u8(static_cast<uint8_t>(g.spaceAfter)).u8(static_cast<uint8_t>(g.offsetY));
  }
  w.u32(f.word12).u32(f.word16).u32(f.baseline).u32(f.glyphImageId).u32(f.outlineImageId);
  return w.take();
}

// Writes a packed count of UTF-16 code units, then each unit as a 16-bit word.
void writeUtf16(ByteWriter& w, const std::u16string& text) {
  w.packedU32(static_cast<uint32_t>(text.size()));
  for (const char16_t unit : text) w.u16(static_cast<uint16_t>(unit));
}

// Each entry places the test's text between fixed filler: a "skipped" string before it, and a
// "second" string and trailing words after it.
Bytes stringTableRecord(uint32_t id, uint32_t word4, const std::vector<std::pair<uint32_t, std::u16string>>& entries) {
  ByteWriter w;
  w.u32(id).u32(word4).u8(0).packedU32(static_cast<uint32_t>(entries.size()));
  for (const auto& [key, text] : entries) {
    w.u32(key);
    w.u16(1);
    writeUtf16(w, u"skipped");
    w.u16(0);
    w.u32(2);
    writeUtf16(w, text);
    writeUtf16(w, u"second");
    w.u32(1).u32(99).u8(0);
  }
  return w.take();
}

}  // namespace ve::test

/*
 * Tests reading character-generation records, look descriptions, clothing tables and shade picks
 * from dat bytes. Input is either built byte by byte with ByteWriter or made from structs by the
 * record writers in test support, then read back and compared field by field. Faults are checked
 * through the text of the thrown DatError, so reading too far, alignment at the end and bad string
 * lengths each have a fixed message.
 */
#include "dat/char_gen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dat/dat_error.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::ByteWriter;
using test::thrownMessage;

// The seed changes the base palette and the first texture's target, so looks built from different
// seeds can be told apart in comparisons.
LookDesc look(uint32_t seed) {
  LookDesc l;
  l.basePalette = 0x04000100 + seed;
  l.subPalettes = {{0x04012345, 24, 2048}, {0x04000123, 0, 8}};
  l.textureChanges = {{3, 0x05000010 + seed, 0x05009000}};
  l.partChanges = {{9, 0x01000077}};
  return l;
}

// The female gender is a copy of the male one with only its name and setup changed. The sample
// covers strips with and without alternate looks, empty LookDescs and an empty pants list.
Heritage sampleHeritage() {
  Heritage h;
  h.name = "Aluvian";
  h.iconImageId = 0x06000001;
  h.defaultSetupId = 0x02000001;
  h.value4 = 4;
  HeritageTemplate t;
  t.name = "Bow Hunter";
  t.titleId = 2;
  t.strength = 10;
  t.endurance = 20;
  t.coordination = 30;
  t.quickness = 40;
  t.focus = 50;
  t.self = 60;
  t.trainedSkills = {1, 2};
  t.specializedSkills = {3};
  h.templates = {t};
  SexCG s;
  s.name = "Male";
  s.setupId = 0x02000010;
  s.basePaletteId = 0x0400007E;
  s.skinPaletteSetId = 0x0F000001;
  s.heritageListedId = 8;
  s.word8 = 9;
  s.baseLook = look(1);
  s.hairColors = {0x0F000002};
  s.hairStyles = {{1, 2, true, look(2)}, {3, 4, false, LookDesc{}}};
  s.eyeColors = {0x04000005};
  s.eyeStrips = {{5, 6, look(3), look(4)}};
  s.noseStrips = {{7, 0, look(5), {}}};
  s.mouthStrips = {{8, 0, LookDesc{}, {}}};
  s.headgear = {{"Cap", 0x10000001, 1}};
  s.shirts = {{"Shirt", 0x10000002, 2}};
  s.footwear = {{"Boots", 0x10000004, 4}};
  s.clothingColors = {5, 6};
  SexCG f = s;
  f.name = "Female";
  f.setupId = 0x02000011;
  h.genders = {s, f};
  return h;
}

// An ASSERT on a list size returns only from this helper, which skips the element checks whose
// indexes would run past the shorter list.
void expectLook(const LookDesc& a, const LookDesc& b) {
  EXPECT_EQ(a.basePalette, b.basePalette);
  ASSERT_EQ(a.subPalettes.size(), b.subPalettes.size());
  for (size_t i = 0; i < a.subPalettes.size(); ++i) {
    EXPECT_EQ(a.subPalettes[i].paletteId, b.subPalettes[i].paletteId);
    EXPECT_EQ(a.subPalettes[i].offset, b.subPalettes[i].offset);
    EXPECT_EQ(a.subPalettes[i].length, b.subPalettes[i].length);
  }
  ASSERT_EQ(a.textureChanges.size(), b.textureChanges.size());
  for (size_t i = 0; i < a.textureChanges.size(); ++i) {
    EXPECT_EQ(a.textureChanges[i].part, b.textureChanges[i].part);
    EXPECT_EQ(a.textureChanges[i].newTexture, b.textureChanges[i].newTexture);
  }
  ASSERT_EQ(a.partChanges.size(), b.partChanges.size());
  for (size_t i = 0; i < a.partChanges.size(); ++i) EXPECT_EQ(a.partChanges[i].gfxObj, b.partChanges[i].gfxObj);
}

// The same heritage is written twice, and the second copy is checked, so the first must be read to
// its exact end for the second to line up.
TEST(ReadCharGen, ReadsHeritagesTemplatesAndGenders) {
  const Heritage in = sampleHeritage();
  const auto out = readCharGen(test::charGenRecord({in, in}));
  ASSERT_EQ(out.size(), 2u);
  const Heritage& h = out[1];
  EXPECT_EQ(h.name, "Aluvian");
  EXPECT_EQ(h.iconImageId, in.iconImageId);
  EXPECT_EQ(h.defaultSetupId, in.defaultSetupId);
  EXPECT_EQ(h.value4, 4u);
  ASSERT_EQ(h.templates.size(), 1u);
  const HeritageTemplate& t = h.templates[0];
  EXPECT_EQ(t.name, "Bow Hunter");
  EXPECT_EQ(std::vector<uint32_t>({t.strength, t.endurance, t.coordination, t.quickness, t.focus, t.self}),
            std::vector<uint32_t>({10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(t.trainedSkills, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(t.specializedSkills, (std::vector<uint32_t>{3}));
  EXPECT_EQ(h.genderNames, (std::vector<std::string>{"Male", "Female"}));
  EXPECT_EQ(h.genderSetups, (std::vector<uint32_t>{0x02000010, 0x02000011}));
  // Both genders have heritageListedId 8, because the female one is copied from the male.
  EXPECT_EQ(h.genderEighth, (std::vector<uint32_t>{8, 8}));
  ASSERT_EQ(h.genders.size(), 2u);
  const SexCG& s = h.genders[0];
  EXPECT_EQ(s.basePaletteId, 0x0400007Eu);
  EXPECT_EQ(s.skinPaletteSetId, 0x0F000001u);
  EXPECT_EQ(s.word8, 9u);
  expectLook(s.baseLook, in.genders[0].baseLook);
  EXPECT_EQ(s.hairColors, in.genders[0].hairColors);
  ASSERT_EQ(s.hairStyles.size(), 2u);
  EXPECT_TRUE(s.hairStyles[0].altStrips);
  EXPECT_FALSE(s.hairStyles[1].altStrips);
  expectLook(s.hairStyles[0].look, look(2));
  expectLook(s.eyeStrips[0].altLook, look(4));
  expectLook(s.noseStrips[0].look, look(5));
  EXPECT_EQ(s.mouthStrips.size(), 1u);
  EXPECT_EQ(s.headgear[0].name, "Cap");
  EXPECT_EQ(s.shirts[0].clothingTableId, 0x10000002u);
  EXPECT_TRUE(s.pants.empty());
  EXPECT_EQ(s.footwear[0].value, 4u);
  EXPECT_EQ(s.clothingColors, (std::vector<uint32_t>{5, 6}));
}

TEST(ReadLookDesc, PackedIdsAlignmentAndUnits) {
  // Starts at 13: skips to 16; P = 1, X = 0, Q = 0; base 0x0123 (2 bytes), entry 0x8001 0x2345, 3, 0.
  ByteWriter w;
  w.pad(13).pad(3).u8(0).u8(1).u8(0).u8(0).u16(0x0123).u16(0x8001).u16(0x2345).u8(3).u8(0);
  // 13 bytes of padding, 3 to reach 16, 4 count bytes, a 2-byte base id, a 4-byte entry and 2 unit
  // bytes make 28.
  ASSERT_EQ(w.size(), 16u + 4 + 2 + 4 + 2);  // ends at 28
  w.pad(4);
  DatReader r(w.data());
  r.pos = 13;
  const LookDesc l = readLookDesc(r);
  EXPECT_EQ(r.pos, 28u);
  EXPECT_EQ(l.basePalette, 0x04000123u);
  // The entry's first half has its top bit set, so it is read as a 4-byte id, and the unit bytes 3
  // and 0 come out as offset 24 and length 2048.
  EXPECT_EQ(l.subPalettes[0].paletteId, 0x04012345u);
  EXPECT_EQ(l.subPalettes[0].offset, 24);
  EXPECT_EQ(l.subPalettes[0].length, 2048);

  // P = 0: no base palette field at all; the part change follows the counts.
  ByteWriter noPalette;
  noPalette.u8(0).u8(0).u8(0).u8(1).u8(5).u16(0x0042).pad(1);
  DatReader rn(noPalette.data());
  const LookDesc n = readLookDesc(rn);
  EXPECT_EQ(n.basePalette, 0u);
  EXPECT_EQ(n.partChanges[0].gfxObj, 0x01000042u);
  // The look ends at 7 and the reader aligns it to 8, which is why the padding byte is needed and
  // why the next case fails without it.
  EXPECT_EQ(rn.pos, 8u);

  ByteWriter shortPad;
  shortPad.u8(0).u8(0).u8(0).u8(1).u8(5).u16(0x0042);  // ends at 7, no room to align
  DatReader rs(shortPad.data());
  EXPECT_EQ(thrownMessage<DatError>([&] { readLookDesc(rs); }), "align past end");
}

// Counts far larger than the bytes left must fail with a message starting "read past end"; rfind
// at position 0 checks only the prefix. Five 0xFF bytes where a string length is read give "bad
// string length".
TEST(ReadCharGen, AbsurdCountsFailAsShortReads) {
  for (uint32_t count : {0x3FFFFFFFu, 0x10000u}) {
    const auto bytes = ByteWriter().pad(8).packedU32(0).u8(0).packedU32(count).take();
    EXPECT_EQ(thrownMessage<DatError>([&] { readCharGen(bytes); }).rfind("read past end", 0), 0u);
  }
  const auto badString = ByteWriter().pad(8).packedU32(1).pad(5, 0xFF).take();
  EXPECT_EQ(thrownMessage<DatError>([&] { readCharGen(badString); }), "bad string length");
}

// Two entries for setup 0x02000001: the second, part 5 with no textures, replaces the first,
// leaving one entry. Palette effect 7 keeps its ranges in order. The struct round trip must keep
// textures and palette sets, and a count of 0xFFFFFFFF fails as a short read.
TEST(ReadClothingTable, LaterEntriesReplaceEarlierOnes) {
  ByteWriter w;
  w.u32(0).u16(2).u16(0);
  w.u32(0x02000001).u32(1).u32(4).u32(0x01000010).u32(1).u32(0x05000001).u32(0x05000002);
  w.u32(0x02000001).u32(1).u32(5).u32(0x01000011).u32(0);
  w.u16(1).u16(0).u32(7).u32(0).u32(1).u32(2).u32(24).u32(8).u32(40).u32(16).u32(0x0F000003);
  const ClothingTable t = readClothingTable(w.data());
  ASSERT_EQ(t.partChanges.size(), 1u);
  const auto& parts = t.partChanges.at(0x02000001);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].part, 5u);
  EXPECT_EQ(parts[0].gfxObj, 0x01000011u);
  const auto& effect = t.paletteEffects.at(7).at(0);
  EXPECT_EQ(effect.ranges, (std::vector<std::pair<uint32_t, uint32_t>>{{24, 8}, {40, 16}}));
  EXPECT_EQ(effect.paletteSet, 0x0F000003u);

  ClothingTable in;
  in.partChanges[0x02000002] = {{1, 0x01000001, {{0x05000001, 0x05000002}}}};
  in.paletteEffects[9] = {{{{0, 8}}, 0x0F000009}};
  const ClothingTable out = readClothingTable(test::clothingTableRecord(in));
  EXPECT_EQ(out.partChanges.at(0x02000002)[0].textures, in.partChanges[0x02000002][0].textures);
  EXPECT_EQ(out.paletteEffects.at(9)[0].paletteSet, 0x0F000009u);

  const auto absurd = ByteWriter().u32(0).u16(1).u16(0).u32(0x02000001).u32(0xFFFFFFFF).take();
  EXPECT_EQ(thrownMessage<DatError>([&] { readClothingTable(absurd); }).rfind("read past end", 0), 0u);
}

// Shades below 0, above 1 and NaN all give the first id, 1.0 gives the last, and an empty list
// gives 0.
TEST(PickByShade, PicksByShade) {
  const std::vector<uint32_t> ids = {7, 8, 9};
  struct Case {
    float shade;
    uint32_t id;
  };
  for (const Case c : {Case{0.0f, 7}, Case{0.5f, 8}, Case{1.0f, 9}, Case{1.5f, 7}, Case{-0.1f, 7},
                       Case{std::numeric_limits<float>::quiet_NaN(), 7}, Case{0.67f, 9}}) {
    EXPECT_EQ(pickByShade(ids, c.shade), c.id) << c.shade;
  }
  EXPECT_EQ(pickByShade({}, 0.5f), 0u);
  EXPECT_EQ(pickByShade({4, 5}, 0.5f), 4u);
}

}  // namespace
}  // namespace ve

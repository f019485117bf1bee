/*
 * Tests for readSpellTable and readSkillTable. Entry lists are written with the test record
 * writers and read back, and one spell record is laid out by hand to show how stored text bytes
 * become the name. Malformed records check the DatError texts. Both readers take an 8-byte header
 * of table id, 16-bit entry count and a 16-bit word, and texts are padded to 4-byte boundaries.
 */
#include "dat/spell_skill_tables.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "dat/dat_error.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::ByteWriter;
using test::thrownMessage;

SpellTableEntry spell(uint32_t id, uint32_t kind, std::string name) {
  SpellTableEntry s;
  s.id = id;
  s.name = std::move(name);
  s.description = "Burns.";
  s.iconId = 0x06001234;
  s.baseMana = 50 + id;
  s.float0 = 1.5f;
  s.float1 = 2.5f;
  s.word5 = 9;
  s.kind = kind;
  // Only kinds 1, 7 and 12 get a nonzero kindValue, so the round trip shows it is read for those
  // kinds and stays 0 for kind 2.
  s.kindValue = (kind == 1 || kind == 7 || kind == 12) ? 3.25 : 0.0;
  s.tail0 = 4;
  s.tail1 = 5;
  s.tailF64 = 6.5;
  s.tailF32 = 7.5f;
  return s;
}

TEST(ReadSpellTable, DecodesTextsAndKindValues) {
  // The last entry has an empty name, a text of length zero.
  const std::vector<SpellTableEntry> in = {spell(1, 1, "Aura"), spell(2, 7, "Bolt"), spell(3, 12, "Cry"),
                                           spell(4, 2, "")};
  const auto out = readSpellTable(test::spellTableRecord(in));
  ASSERT_EQ(out.size(), 4u);
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(out[i].id, in[i].id);
    EXPECT_EQ(out[i].name, in[i].name);
    EXPECT_EQ(out[i].description, in[i].description);
    EXPECT_EQ(out[i].iconId, in[i].iconId);
    EXPECT_EQ(out[i].baseMana, in[i].baseMana);
    EXPECT_EQ(out[i].word5, 9u);
    EXPECT_EQ(out[i].kindValue, in[i].kindValue);
    EXPECT_EQ(out[i].tail1, 5u);
    EXPECT_EQ(out[i].tailF64, 6.5);
    EXPECT_EQ(out[i].tailF32, 7.5f);
  }
}

TEST(ReadSpellTable, StoredNibblesAreSwappedAndEntrySizesFollowTheKind) {
  ByteWriter w;
  // Text length 4, its four stored bytes and 2 pad bytes end on a 4-byte boundary, as does the
  // empty description after them. Since the name must come back as Aura, the reader changes each
  // stored byte instead of copying it.
  w.u32(kSpellTableId).u16(1).u16(0).u32(1).u16(4).u8(0x14).u8(0x57).u8(0x27).u8(0x16).pad(2).u16(0).pad(2);
  w.pad(20 + 12 + 12).u32(5).pad(4).pad(32 + 8 + 4 + 8 + 4 + 12);
  EXPECT_EQ(readSpellTable(w.data())[0].name, "Aura");

  auto size = [](uint32_t kind) { return test::spellTableRecord({spell(1, kind, "x")}).size(); };
  // Kind 12 entries are 8 bytes longer than kind 7 and 16 longer than kind 2, and kind 1 entries
  // match kind 12.
  EXPECT_EQ(size(12) - size(7), 8u);
  EXPECT_EQ(size(12) - size(2), 16u);
  EXPECT_EQ(size(1), size(12));
}

TEST(ReadSkillTable, TextsAndFormula) {
  SkillTableEntry s;
  s.id = 6;
  s.name = "Melee Defense";
  s.description = "Avoid blows";
  s.iconId = 0x06000100;
  s.word1 = 11;
  s.baseValue = 0;
  s.multiplier1 = 1;
  s.multiplier2 = 1;
  s.divisor = 3;
  s.attribute1 = 4;
  s.attribute2 = 2;
  const auto out = readSkillTable(test::skillTableRecord({s, SkillTableEntry{}}));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name, s.name);
  EXPECT_EQ(out[0].description, s.description);
  EXPECT_EQ(out[0].iconId, s.iconId);
  EXPECT_EQ(out[0].word1, 11u);
  EXPECT_EQ(out[0].divisor, 3u);
  EXPECT_EQ(out[0].attribute1, 4u);
  EXPECT_EQ(out[0].attribute2, 2u);
  // The 8-byte header plus 84 bytes for one entry whose texts are empty.
  EXPECT_EQ(test::skillTableRecord({SkillTableEntry{}}).size(), 8u + 84u);
}

TEST(SpellSkillTables, EmptyTruncatedAndAlignment) {
  const auto empty = ByteWriter().u32(kSpellTableId).u16(0).u16(0).take();
  EXPECT_TRUE(readSpellTable(empty).empty());
  EXPECT_TRUE(readSkillTable(empty).empty());
  // A padded text of length 3 at offset 12 moves to 20; one of 2 ends exactly at 16.
  const auto aligned = ByteWriter().u32(0).u16(1).u16(0).u32(1).u16(3).bytes("abc").take();  // ends at 17
  // Here the alignment step itself passes the 17-byte end, which gives its own message rather than
  // a read error.
  EXPECT_EQ(thrownMessage<DatError>([&] { readSkillTable(aligned); }), "align past end");
  const auto exact = ByteWriter().u32(0).u16(1).u16(0).u32(1).u16(2).bytes("ab").take();  // ends at 16
  // A text ending exactly at the 16-byte end aligns without error, and the next read fails at
  // position 16.
  EXPECT_EQ(thrownMessage<DatError>([&] { readSkillTable(exact); }).rfind("read past end (pos 16", 0), 0u);
  auto cut = test::spellTableRecord({spell(1, 1, "Aura")});
  // Dropping the final byte of a valid record makes its last read fail.
  cut.pop_back();
  EXPECT_EQ(thrownMessage<DatError>([&] { readSpellTable(cut); }).rfind("read past end", 0), 0u);
  // A count of 65535 with no entry data fails with the read-past-end text.
  const auto huge = ByteWriter().u32(0).u16(0xFFFF).u16(0).take();
  EXPECT_EQ(thrownMessage<DatError>([&] { readSpellTable(huge); }).rfind("read past end", 0), 0u);
}

}  // namespace
}  // namespace ve

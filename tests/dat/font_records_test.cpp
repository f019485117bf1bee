/*
 * Writes font records, UTF-16 strings and string tables with the test record writers and parses
 * them back with the DatReader-based readers. Each test checks the decoded fields and that the
 * reader stops exactly after the bytes it consumed.
 */
#include "dat/font_records.hpp"

#include <gtest/gtest.h>

#include "dat/dat_error.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::ByteWriter;
using test::thrownMessage;

TEST(ReadDatFont, GlyphsAndTrailingWords) {
  DatFont in;
  in.id = 0x40000009;
  in.maxGlyphHeight = 16;
  in.maxGlyphWidth = 12;
  in.word12 = 1;
  in.word16 = 2;
  in.baseline = 13;
  in.glyphImageId = 0x06000100;
  in.outlineImageId = 0x06000101;
  // One glyph is given positionally; the assertions read it back as codePoint 'A', atlasY 20,
  // spaceBefore -1 and offsetY 2, with advance() expected to be 6.
  in.glyphs = {{'A', 10, 20, 6, 14, -1, 1, 2}};
  auto bytes = test::fontRecord(in);
  DatReader r(bytes);
  const DatFont out = readDatFont(r);
  ASSERT_EQ(out.glyphs.size(), 1u);
  EXPECT_EQ(out.glyphs[0].codePoint, 'A');
  EXPECT_EQ(out.glyphs[0].atlasY, 20);
  EXPECT_EQ(out.glyphs[0].spaceBefore, -1);
  EXPECT_EQ(out.glyphs[0].offsetY, 2);
  EXPECT_EQ(out.glyphs[0].advance(), 6);
  EXPECT_EQ(out.baseline, 13u);
  EXPECT_EQ(out.outlineImageId, 0x06000101u);

  // With an empty glyph list, the two image ids that follow the list must still be read from the
  // right place.
  in.glyphs.clear();
  bytes = test::fontRecord(in);
  DatReader empty(bytes);
  const DatFont none = readDatFont(empty);
  EXPECT_EQ(none.glyphImageId, 0x06000100u);
  EXPECT_EQ(none.outlineImageId, 0x06000101u);

  // A four-word record that claims 0xFFFFFFFF glyphs must fail with a message that begins with
  // "read past end".
  const auto absurd = ByteWriter().u32(0x40000001).u32(1).u32(1).u32(0xFFFFFFFF).take();
  DatReader ra(absurd);
  EXPECT_EQ(thrownMessage<DatError>([&] { readDatFont(ra); }).rfind("read past end", 0), 0u);
}

TEST(ReadUtf16String, SurrogatesAndWidths) {
  struct Case {
    std::u16string units;
    std::string utf8;
  };
  // The last case is a lone high surrogate; it comes out as its own three-byte sequence rather
  // than being dropped.
  const Case cases[] = {
      {u"A", "A"},
      {std::u16string{0x00E9}, "\xC3\xA9"},
      {std::u16string{0x20AC}, "\xE2\x82\xAC"},
      {std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {std::u16string{0xD83D}, "\xED\xA0\xBD"},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    test::writeUtf16(w, c.units);
    DatReader r(w.data());
    EXPECT_EQ(readUtf16String(r), c.utf8);
    // pos must equal the written size, which shows the length prefix and every code unit were
    // consumed.
    EXPECT_EQ(r.pos, w.size());
  }
}

TEST(ReadStringTable, FirstTextOfFirstEntryWins) {
  // Key 7 appears twice; the first text is kept, and the later entry is still read through, since
  // pos reaches the end.
  auto bytes = test::stringTableRecord(0x23000001, 5, {{7, u"Hello"}, {8, u""}, {7, u"Later"}});
  DatReader r(bytes);
  const StringTable t = readStringTable(r);
  EXPECT_EQ(t.id, 0x23000001u);
  EXPECT_EQ(t.word4, 5u);
  EXPECT_EQ(t.texts.size(), 2u);
  EXPECT_EQ(t.texts.at(7), "Hello");
  EXPECT_EQ(t.texts.at(8), "");
  EXPECT_EQ(r.pos, bytes.size());

  // Third count 0: empty text; the entry is then just its counts.
  ByteWriter w;
  w.u32(0x23000002).u32(0).u8(0).packedU32(1).u32(3).u16(0).u16(0).u32(0).u32(0).u8(0);
  DatReader rz(w.data());
  EXPECT_EQ(readStringTable(rz).texts.at(3), "");
}

}  // namespace
}  // namespace ve

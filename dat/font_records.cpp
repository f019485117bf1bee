// Font (0x40xxxxxx):
//   0        u32  id
//   4        u32  maxGlyphHeight
//   8        u32  maxGlyphWidth
//   12       u32  glyph count N (no limit; bounded by the bytes left)
//   16       11N  glyphs: u16 codePoint, u16 atlasX, u16 atlasY, u8 width, u8 height,
//                 i8 spaceBefore, i8 spaceAfter, i8 offsetY
//   16+11N   u32  word12, word16, baseline, glyphImageId, outlineImageId
//
// String table (0x23000001, 0x23000002):
//   u32 id, u32 word4, 1 skipped, packed entry count; per entry:
//   u32 key; u16 n + n UTF-16 strings (skipped); u16 n + n strings (skipped);
//   u32 n + n strings (the first is the text); u32 n + n u32 (skipped); 1 skipped
// UTF-16 string: packed unit count, then the units.
#include "dat/font_records.hpp"

#include "dat/record_reading.hpp"

namespace ve {
namespace {

constexpr uint64_t kGlyphBytes = 11;
constexpr uint64_t kMinEntryBytes = 4 + 2 + 2 + 4 + 4 + 1;

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void skipUtf16Strings(DatReader& r, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t units = r.packedU32();
    r.skip(uint64_t{units} * 2);
  }
}

}  // namespace

std::string readUtf16String(DatReader& r) {
  const uint32_t count = r.packedU32();
  r.require(uint64_t{count} * 2);
  std::string text;
  text.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t cp = r.u16();
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count) {
      // The second unit is taken as it is, low surrogate or not.
      cp = cp * 1024 + r.u16() - 56613888;
      ++i;
    }
    appendUtf8(text, cp);
  }
  return text;
}

DatFont readDatFont(DatReader& r) {
  DatFont f;
  f.id = r.u32();
  f.maxGlyphHeight = r.u32();
  f.maxGlyphWidth = r.u32();
  const uint32_t count = r.u32();
  reserveFor(f.glyphs, r, count, kGlyphBytes);
  for (uint32_t i = 0; i < count; ++i) {
    DatGlyph g;
    g.codePoint = r.u16();
    g.atlasX = r.u16();
    g.atlasY = r.u16();
    g.width = r.u8();
    g.height = r.u8();
    g.spaceBefore = static_cast<int8_t>(r.u8());
    g.spaceAfter = static_cast<int8_t>(r.u8());
    g.offsetY = static_cast<int8_t>(r.u8());
    f.glyphs.push_back(g);
  }
  f.word12 = r.u32();
  f.word16 = r.u32();
  f.baseline = r.u32();
  f.glyphImageId = r.u32();
  f.outlineImageId = r.u32();
  return f;
}

StringTable readStringTable(DatReader& r) {
  StringTable t;
  t.id = r.u32();
  t.word4 = r.u32();
  r.skip(1);
  const uint32_t count = r.packedU32();
  t.texts.reserve(plausibleCount(r, count, kMinEntryBytes));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t key = r.u32();
    skipUtf16Strings(r, r.u16());
    skipUtf16Strings(r, r.u16());
    const uint32_t strings = r.u32();
    std::string text;
    if (strings > 0) {
      text = readUtf16String(r);
      skipUtf16Strings(r, strings - 1);
    }
    const uint32_t values = r.u32();
    r.skip(uint64_t{values} * 4);
    r.skip(1);
    t.texts.emplace(key, std::move(text));  // keeps the first
  }
  return t;
}

}  // namespace ve

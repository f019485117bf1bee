#pragma once
// The legacy UI's bitmap fonts (a glyph table over one or two atlas images) and its string tables
// (numbered UTF-16 texts, handed out as UTF-8).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dat/dat_reader.hpp"

namespace ve {

struct DatGlyph {
  uint16_t codePoint = 0;
  uint16_t atlasX = 0;
  uint16_t atlasY = 0;
  uint8_t width = 0;
  uint8_t height = 0;
  int8_t spaceBefore = 0;
  int8_t spaceAfter = 0;
  int8_t offsetY = 0;

  int advance() const { return spaceBefore + width + spaceAfter; }
};

struct DatFont {
  uint32_t id = 0;
  uint32_t maxGlyphHeight = 0;  // design height in atlas pixels
  uint32_t maxGlyphWidth = 0;
  uint32_t word12 = 0;
  uint32_t word16 = 0;
  uint32_t baseline = 0;  // pixels from the top of the glyph cell
  uint32_t glyphImageId = 0;    // RenderSurface of the glyph atlas
  uint32_t outlineImageId = 0;  // RenderSurface of the outline atlas
  std::vector<DatGlyph> glyphs;
};

struct StringTable {
  uint32_t id = 0;
  uint32_t word4 = 0;
  std::unordered_map<uint32_t, std::string> texts;  // UTF-8
};

// Each throws DatError.
DatFont readDatFont(DatReader& r);
StringTable readStringTable(DatReader& r);
// A packed unit count and that many UTF-16 units, returned as UTF-8.
std::string readUtf16String(DatReader& r);

}  // namespace ve

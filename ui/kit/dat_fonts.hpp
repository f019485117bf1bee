#pragma once
// The legacy bitmap fonts in Dear ImGui: a custom font loader ("ve-dat-font") that bakes a legacy
// font at any pixel size the UI asks for, scaling each glyph from its sheet by nearest-pixel
// sampling, or below the design size by merging the rows that differ least and averaging columns,
// each glyph at the render back end's sub-pixel phases (kGlyphPhases); the outline sheet, when
// used, becomes dark pixels around the white glyph. The atlas only points at a face, so every face
// given to it lives in loadedDatFonts until exit.
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "dat/font_records.hpp"

namespace ve {

class DatCache;

// How much each row of a face differs from the next over all its glyphs, from the top row of its
// highest glyph: a glyph shrunk below the design size merges the rows that differ least.
struct DatFaceRows {
  int32_t top = 0;
  std::vector<float> steps;
};

struct DatFontFace {
  DatFont font;
  int32_t sheetWidth = 0;
  int32_t sheetHeight = 0;
  std::vector<uint8_t> foreground;  // coverage, row by row
  std::vector<uint8_t> outline;     // same size as foreground, or empty without outline
  std::unordered_map<uint16_t, uint32_t> glyphIndex;  // code point -> glyph list index
  DatFaceRows rows;  // measured by readDatFontFace; measured on each use while empty

  // 1 + the glyph's index, 0 when the font has no glyph for the code point.
  uint32_t glyphNumber(uint32_t codePoint) const;
};

// Every face handed to the atlas, owned until program exit.
std::vector<std::unique_ptr<DatFontFace>>& loadedDatFonts();

// The font record with its sheets and glyph index; null when the record or the glyph sheet cannot
// be read. The outline is left empty unless asked for and of the glyph sheet's size.
std::unique_ptr<DatFontFace> readDatFontFace(DatCache& cache, uint32_t fontId, bool outline);
// Null when the font, its record or its glyph sheet cannot be read.
ImFont* loadDatFont(ImFontAtlas* atlas, DatCache& cache, uint32_t fontId, float sizePixels, bool outline);
// The font record's maxGlyphHeight; 0 when it cannot be read.
float datFontHeight(DatCache& cache, uint32_t fontId);
// The red byte of every texel of an image; false when it is missing or narrower than 2 pixels.
bool loadFontSurface(DatCache& cache, uint32_t imageId, std::vector<uint8_t>& pixels, int32_t& width,
                     int32_t& height);

// What the loader computes, kept apart from ImGui so the numbers can be checked.
struct DatGlyphBitmap {
  float advance = 0.0f;
  int32_t width = 0;  // 0 for a glyph that only advances
  int32_t height = 0;
  float x0 = 0.0f;
  float y0 = 0.0f;
  std::vector<uint8_t> rgba;  // width x height x 4, or x kGlyphPhases rows for the phases
};
DatFaceRows measureDatFaceRows(const DatFontFace& face);
// Ascent and descent of the font baked at a pixel size.
float datFontAscent(const DatFontFace& face, float size);
float datFontDescent(const DatFontFace& face, float size);
// The glyph numbered glyphNumber (1-based) at a pixel size; advanceOnly skips the bitmap.
DatGlyphBitmap rasteriseDatGlyph(const DatFontFace& face, uint32_t glyphNumber, float size, bool advanceOnly);
// The glyph at the render back end's kGlyphPhases phases, as the atlas holds it: `height` rows a
// phase, interleaved (row r of phase k is bitmap row r x kGlyphPhases + k), each phase `width`
// pixels wide, room enough for the last.
DatGlyphBitmap rasteriseDatGlyphPhases(const DatFontFace& face, uint32_t glyphNumber, float size);

}  // namespace ve

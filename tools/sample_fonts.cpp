/*
 * Turns a TrueType file into a bitmap font in the sample archives. addFont rasterises each
 * printable ASCII and Latin-1 code point the font has, at the planned line height, and pads every
 * bitmap so the outline has room. It shelf-packs the bitmaps into a 256-pixel-wide coverage sheet
 * and grows that sheet into an outline sheet of the same size. Both sheets are stored as
 * high-resolution images, and a DatFont record goes to the portal archive. Glyph spacing is
 * derived so that spaceBefore, width and spaceAfter add up to the rounded advance unless clamping
 * intervenes.
 */
#include "tools/sample_fonts.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/record_writers.hpp"
#include "tools/sample_images.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace ve::sample {
namespace {

constexpr int kSheetWidth = 256;

// Glyph metrics are signed bytes, so out-of-range values are pinned to -128 or 127.
int8_t clampI8(int v) { return static_cast<int8_t>(std::clamp(v, -128, 127)); }

}  // namespace

bool addFont(SampleArchives& archives, const std::filesystem::path& ttf, const FontPlan& wanted, std::string& error) {
  std::ifstream in(ttf, std::ios::binary);
  // A file that cannot be opened reads as empty and is reported below like one that cannot be
  // parsed.
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (file.empty() || !stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0))) {
    error = "cannot read the font " + ttf.string();
    return false;
  }
  // The game scales a font by the size it is drawn at over its line height, so a line height
  // equal to that size keeps every stroke where it was rasterised.
  const int pad = std::max(wanted.outline, 1);  // room for the outline around every glyph
  // stb_truetype picks the scale so that ascent minus descent spans lineHeight pixels.
  const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(wanted.lineHeight));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const int baseline = static_cast<int>(std::lround(ascent * scale));
  const int lineHeight = static_cast<int>(wanted.lineHeight);

  struct Raster {
    DatGlyph glyph;
    std::vector<uint8_t> pixels;  // width x height, padded
  };
  std::vector<Raster> rasters;
  for (uint32_t cp = 32; cp <= 255; ++cp) {
    // Code points 127 to 159 are skipped. Index 0 below means the font has no glyph for the code
    // point.
    if (cp >= 127 && cp < 160) continue;
    const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    if (index == 0) continue;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
    Raster r;
    r.glyph.codePoint = static_cast<uint16_t>(cp);
    const int advancePx = static_cast<int>(std::lround(advance * scale));
    // Glyphs with an empty box, such as the space, keep width 0 and carry only their advance.
    if (x1 > x0 && y1 > y0) {
      // Example: a 6x9 bitmap with pad 1 becomes 8x11, with the inner pixels copied one row and
      // one column in.
      const int w = x1 - x0 + 2 * pad, h = y1 - y0 + 2 * pad;
      std::vector<uint8_t> inner(static_cast<size_t>(x1 - x0) * (y1 - y0));
      stbtt_MakeGlyphBitmap(&info, inner.data(), x1 - x0, y1 - y0, x1 - x0, scale, scale, index);
      r.pixels.assign(static_cast<size_t>(w) * h, 0);
      for (int y = 0; y < y1 - y0; ++y) {
        std::copy_n(&inner[static_cast<size_t>(y) * (x1 - x0)], x1 - x0, &r.pixels[(y + pad) * w + pad]);
      }
      r.glyph.width = static_cast<uint8_t>(w);
      r.glyph.height = static_cast<uint8_t>(h);
      r.glyph.spaceBefore = clampI8(x0 - pad);
      // y0 is negative above the baseline. With baseline 12, y0 of -9 and pad 1, the padded top
      // sits 2 rows below the cell's top.
      r.glyph.offsetY = clampI8(baseline + y0 - pad);
    }
    // Makes spaceBefore + width + spaceAfter equal the rounded advance. For example, advance 7,
    // spaceBefore 0 and width 8 give -1.
    r.glyph.spaceAfter = clampI8(advancePx - r.glyph.spaceBefore - r.glyph.width);
    rasters.push_back(std::move(r));
  }

  // Shelf packing, row by row.
  int x = 0, y = 0, rowHeight = 0;
  for (Raster& r : rasters) {
    // Empty glyphs take no sheet space and keep atlas (0, 0). The copy loop below copies no rows
    // for them, since their height is 0.
    if (r.glyph.width == 0) continue;
    // A glyph that would pass 256 pixels starts a new row below the tallest glyph of the current
    // row.
    if (x + r.glyph.width > kSheetWidth) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
    }
    r.glyph.atlasX = static_cast<uint16_t>(x);
    r.glyph.atlasY = static_cast<uint16_t>(y);
    x += r.glyph.width;
    rowHeight = std::max(rowHeight, static_cast<int>(r.glyph.height));
  }
  const int sheetHeight = y + rowHeight;
  std::vector<uint8_t> sheet(static_cast<size_t>(kSheetWidth) * sheetHeight, 0);
  for (const Raster& r : rasters) {
    for (int gy = 0; gy < r.glyph.height; ++gy) {
      std::copy_n(&r.pixels[static_cast<size_t>(gy) * r.glyph.width], r.glyph.width,
                  &sheet[static_cast<size_t>(r.glyph.atlasY + gy) * kSheetWidth + r.glyph.atlasX]);
    }
  }
  // The outline: every pixel takes the strongest coverage within the outline's reach (a 3x3
  // square for one pixel, a rounded square beyond).
  std::vector<uint8_t> outline(sheet.size(), 0);
  for (int sy = 0; sy < sheetHeight; ++sy) {
    for (int sx = 0; sx < kSheetWidth; ++sx) {
      uint8_t best = 0;
      for (int dy = -pad; dy <= pad; ++dy) {
        for (int dx = -pad; dx <= pad; ++dx) {
          // Keeps offsets with dx² + dy² at most pad² + pad. For pad 1 the bound 2 admits the
          // corners (a 3x3 square); for pad 2 the bound 6 drops the four corners at 8.
          if (dx * dx + dy * dy > pad * pad + pad) continue;
          const int nx = sx + dx, ny = sy + dy;
          if (nx >= 0 && ny >= 0 && nx < kSheetWidth && ny < sheetHeight) best = std::max(best, sheet[ny * kSheetWidth + nx]);
        }
      }
      outline[static_cast<size_t>(sy) * kSheetWidth + sx] = best;
    }
  }

  DatFont font;
  font.id = wanted.id;
  // maxGlyphHeight is the planned line height, not the tallest padded bitmap.
  font.maxGlyphHeight = static_cast<uint32_t>(lineHeight);
  for (const Raster& r : rasters) {
    font.maxGlyphWidth = std::max<uint32_t>(font.maxGlyphWidth, r.glyph.width);
    font.glyphs.push_back(r.glyph);
  }
  font.baseline = static_cast<uint32_t>(baseline);
  font.glyphImageId = wanted.sheetId;
  font.outlineImageId = wanted.sheetId + 1;
  archives.addImage(font.glyphImageId, greyImage(kSheetWidth, sheetHeight, sheet));
  archives.addImage(font.outlineImageId, greyImage(kSheetWidth, sheetHeight, outline));
  // addImage ignores whether the id was new, so a sheet id stored earlier keeps its first image.
  archives.portal.add(font.id, test::fontRecord(font));
  return true;
}

}  // namespace ve::sample

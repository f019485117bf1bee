#include "ui/kit/dat_fonts.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>

#include "dat/dat_cache.hpp"
#include "dat/dat_file.hpp"
#include "dat/dat_set.hpp"
#include "render/imgui_bgfx.hpp"

namespace ve {
namespace {

std::optional<std::vector<uint8_t>> portalRecord(DatCache& cache, uint32_t id) {
  const DatSet* set = cache.datSet();
  if (!set || !set->portal) return std::nullopt;
  try {
    return set->portal->read(id);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

float bakedScale(const DatFontFace& face, float size) {
  return size / static_cast<float>(std::max<uint32_t>(face.font.maxGlyphHeight, 1));
}

// The neighbouring sheet rows one output row averages, counted from the glyph's first row; rows
// outside the glyph count as empty.
struct SheetRun {
  int32_t first = 0;
  int32_t count = 1;
};

// The sheet columns one output column reads, from the glyph's first column, with the share of each.
struct SheetSpan {
  int32_t first = 0;
  std::vector<float> weights;
};

uint32_t sheetAt(const DatFontFace& face, const std::vector<uint8_t>& sheet, int32_t c, int32_t r) {
  if (c < 0 || r < 0 || c >= face.sheetWidth || r >= face.sheetHeight) return 0;
  return sheet[static_cast<size_t>(r) * face.sheetWidth + c];
}

// How far, in output lines, a run may start from where an even split of the lines starts it.
constexpr float kRunSlack = 0.6f;

// Splits steps.size() + 1 neighbouring lines into `groups` runs, merging where neighbours differ
// least (steps[k]: how much line k + 1 differs from line k), but each run near its even place, so
// that every stretch of lines shrinks by the same factor, one line of rounding aside. Returns
// where each run starts, then the line count.
std::vector<int32_t> mergeLines(const std::vector<float>& steps, int32_t groups) {
  const auto n = static_cast<int32_t>(steps.size()) + 1;
  groups = std::clamp(groups, 1, n);
  const int32_t longest = (n + groups - 1) / groups + 1;
  const auto width = static_cast<size_t>(groups) + 1;
  // loss[i * width + g]: the least difference merged away covering the first i lines with g runs.
  std::vector<float> loss((static_cast<size_t>(n) + 1) * width, std::numeric_limits<float>::infinity());
  std::vector<int32_t> previous(loss.size(), 0);
  loss[0] = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t g = 0; g < groups; ++g) {
      const float base = loss[static_cast<size_t>(i) * width + g];
      // Run g starts at line i: even, it would start at line g x n / groups.
      if (std::isinf(base) ||
          std::abs(static_cast<float>(i * groups - g * n)) > kRunSlack * static_cast<float>(n))
        continue;
      float merged = 0.0f;
      for (int32_t k = 1; k <= longest && i + k <= n; ++k) {
        if (k > 1) merged += steps[static_cast<size_t>(i + k - 2)];
        const size_t next = static_cast<size_t>(i + k) * width + g + 1;
        if (base + merged < loss[next]) {
          loss[next] = base + merged;
          previous[next] = i;
        }
      }
    }
  }
  std::vector<int32_t> starts(width, n);
  for (int32_t i = n, g = groups; g > 0; --g)
    starts[static_cast<size_t>(g - 1)] = i = previous[static_cast<size_t>(i) * width + g];
  return starts;
}

// Rows of a glyph shrunk by s: the face's rows merged into round(rows x s) runs, alike in every
// glyph so that glyphs keep sharing their baseline and x-height, and each glyph keeps its height
// times s. Sets y0, the glyph's top in whole pixels.
std::vector<SheetRun> shrunkRows(const DatFontFace& face, const DatGlyph& g, float s, float& y0) {
  DatFaceRows measured;
  const DatFaceRows& lines = face.rows.steps.empty() ? (measured = measureDatFaceRows(face)) : face.rows;
  const auto count = static_cast<float>(lines.steps.size() + 1);
  const std::vector<int32_t> starts = mergeLines(lines.steps, static_cast<int32_t>(std::lround(count * s)));
  auto runOf = [&](int32_t row) {
    return std::upper_bound(starts.begin(), starts.end() - 1, row - lines.top) - starts.begin() - 1;
  };
  const auto first = runOf(g.offsetY), last = runOf(g.offsetY + g.height - 1);
  y0 = static_cast<float>(std::lround(static_cast<float>(lines.top) * s) + first);
  std::vector<SheetRun> rows;
  for (auto k = static_cast<size_t>(first); k <= static_cast<size_t>(last); ++k)
    rows.push_back({starts[k] + lines.top - g.offsetY, starts[k + 1] - starts[k]});
  return rows;
}

// Columns of a glyph shrunk by s, its ink moved right by `shift` pixels: each output column
// averages the sheet columns it covers. The render back end draws every glyph on whole pixels,
// so drawing does not filter the glyph a second time.
std::vector<SheetSpan> shrunkColumns(const DatGlyph& g, float s, float shift) {
  const auto end = static_cast<float>(g.width);
  std::vector<SheetSpan> columns(static_cast<size_t>(std::ceil(shift + end * s)));
  for (size_t k = 0; k < columns.size(); ++k) {
    const float from = std::clamp((static_cast<float>(k) - shift) / s, 0.0f, end);
    const float to = std::clamp((static_cast<float>(k) + 1.0f - shift) / s, 0.0f, end);
    SheetSpan& span = columns[k];
    span.first = std::min(static_cast<int32_t>(from), g.width - 1);
    for (int32_t c = span.first; static_cast<float>(c) < to; ++c)
      span.weights.push_back(
          (std::min(to, static_cast<float>(c + 1)) - std::max(from, static_cast<float>(c))) * s);
  }
  return columns;
}

// Columns of a glyph at or above its design size: each output column takes its nearest sheet
// column; moved right by `shift` pixels, a column straddling two pixels lends each its share.
std::vector<SheetSpan> grownColumns(const DatGlyph& g, float s, float shift) {
  const int32_t nearest = std::max(static_cast<int32_t>(std::lround(g.width * s)), 1);
  const float inverse = 1.0f / s;
  auto sheetColumn = [&](int32_t m) {
    return std::min(static_cast<int32_t>(static_cast<float>(m) * inverse), g.width - 1);
  };
  const auto whole = static_cast<int32_t>(std::floor(shift));
  const float part = shift - static_cast<float>(whole);
  std::vector<SheetSpan> columns(static_cast<size_t>(std::ceil(static_cast<float>(nearest) + shift)));
  for (size_t j = 0; j < columns.size(); ++j) {
    // Output column j shows the nearest columns m - 1 (share `part`) and m (the rest).
    const int32_t m = static_cast<int32_t>(j) - whole;
    SheetSpan& span = columns[j];
    if (part > 0.0f && m - 1 >= 0 && m - 1 < nearest) {
      span.first = sheetColumn(m - 1);
      span.weights.push_back(part);
    }
    if (m >= 0 && m < nearest) {
      if (span.weights.empty()) span.first = sheetColumn(m);
      const int32_t at = sheetColumn(m) - span.first;
      span.weights.resize(static_cast<size_t>(at) + 1, 0.0f);
      span.weights[static_cast<size_t>(at)] += 1.0f - part;
    }
  }
  return columns;
}

std::vector<SheetSpan> glyphColumns(const DatGlyph& g, float s, float shift) {
  return s < 1.0f ? shrunkColumns(g, s, shift) : grownColumns(g, s, shift);
}

// The advance, box and rows of a glyph at a pixel size, its bitmap not yet painted; null for a
// glyph that only advances (or none at all).
const DatGlyph* layOutGlyph(const DatFontFace& face, uint32_t glyphNumber, float size, bool advanceOnly,
                            DatGlyphBitmap& out, std::vector<SheetRun>& rows) {
  if (glyphNumber == 0 || glyphNumber > face.font.glyphs.size()) return nullptr;
  const DatGlyph& g = face.font.glyphs[glyphNumber - 1];
  const float s = bakedScale(face, size);
  out.advance = static_cast<float>(g.spaceBefore + g.width + g.spaceAfter) * s;
  if (advanceOnly || g.width == 0 || g.height == 0) return nullptr;
  out.x0 = static_cast<float>(g.spaceBefore) * s;
  // At or above the design size each output row takes its nearest sheet row. Below it, nearest
  // sampling would drop whole rows and columns, and with them the one-pixel strokes of small text.
  if (s < 1.0f) {
    rows = shrunkRows(face, g, s, out.y0);
  } else {
    // On a whole pixel, as below the design size: the render back end finds the rows of a glyph a
    // clip cut at both ends from the pixel grid its top stands on.
    out.y0 = std::round(static_cast<float>(g.offsetY) * s);
    const float inverse = 1.0f / s;
    for (int32_t i = 0; i < std::max(static_cast<int32_t>(std::lround(g.height * s)), 1); ++i)
      rows.push_back({std::min(static_cast<int32_t>(static_cast<float>(i) * inverse), g.height - 1), 1});
  }
  out.height = static_cast<int32_t>(rows.size());
  return &g;
}

// Paints the glyph's rows into out.rgba (out.width pixels a row): output row i goes to bitmap row
// firstRow + i x rowStep; columns past the glyph's stay empty.
void paintGlyph(const DatFontFace& face, const DatGlyph& g, const std::vector<SheetRun>& rows,
                const std::vector<SheetSpan>& columns, DatGlyphBitmap& out, int32_t firstRow,
                int32_t rowStep) {
  const bool outlined = !face.outline.empty();
  auto coverage = [&](const std::vector<uint8_t>& sheet, const SheetRun& row,
                      const SheetSpan& column) -> uint32_t {
    float sum = 0.0f;
    for (int32_t r = std::max(row.first, 0); r < std::min(row.first + row.count, int32_t(g.height)); ++r)
      for (size_t k = 0; k < column.weights.size(); ++k)
        sum += column.weights[k] *
               static_cast<float>(sheetAt(face, sheet, g.atlasX + column.first + int32_t(k), g.atlasY + r));
    return std::min<uint32_t>(static_cast<uint32_t>(std::lround(sum / static_cast<float>(row.count))), 255);
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const size_t line = static_cast<size_t>(firstRow) + i * static_cast<size_t>(rowStep);
    for (size_t j = 0; j < columns.size(); ++j) {
      const uint32_t f = coverage(face.foreground, rows[i], columns[j]);
      uint8_t* px = &out.rgba[(line * static_cast<size_t>(out.width) + j) * 4];
      if (outlined) {
        const uint32_t a = std::max(f, coverage(face.outline, rows[i], columns[j]));
        const uint32_t grey = a > 0 ? std::min<uint32_t>(f * 255 / a, 255) : 0;
        px[0] = px[1] = px[2] = static_cast<uint8_t>(grey);
        px[3] = static_cast<uint8_t>(a);
      } else if (f > 0) {
        px[0] = px[1] = px[2] = 255;
        px[3] = static_cast<uint8_t>(f);
      }
    }
  }
}

const DatFontFace& faceOf(const ImFontConfig* src) { return *static_cast<const DatFontFace*>(src->FontLoaderData); }

// The configuration carries a copy of the face's address (the atlas copies font data it does
// not own); the loader data points at the face itself.
bool sourceInit(ImFontAtlas*, ImFontConfig* src) {
  DatFontFace* face = nullptr;
  std::memcpy(&face, src->FontData, sizeof face);
  src->FontLoaderData = face;
  return true;
}

void sourceDestroy(ImFontAtlas*, ImFontConfig* src) { src->FontLoaderData = nullptr; }

bool glyphPresent(uint32_t glyphNumber) { return glyphNumber != 0; }

bool containsGlyph(ImFontAtlas*, ImFontConfig* src, ImWchar codePoint) {
  return glyphPresent(faceOf(src).glyphNumber(codePoint));
}

bool bakedInit(ImFontAtlas*, ImFontConfig* src, ImFontBaked* baked, void*) {
  baked->Ascent = datFontAscent(faceOf(src), baked->Size);
  baked->Descent = datFontDescent(faceOf(src), baked->Size);
  return true;
}

bool loadGlyph(ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked, void*, ImWchar codePoint,
               ImFontGlyph* outGlyph, float* outAdvanceX) {
  const DatFontFace& face = faceOf(src);
  const uint32_t number = face.glyphNumber(codePoint);
  if (!glyphPresent(number)) return false;
  if (outAdvanceX != nullptr) {
    *outAdvanceX = rasteriseDatGlyph(face, number, baked->Size, true).advance;
    return true;
  }
  // Baked at the framebuffer's density, so that one texel is one framebuffer pixel, which the
  // render back end's phases need; the box is in display pixels.
  const float density = baked->RasterizerDensity > 0.0f ? baked->RasterizerDensity : 1.0f;
  DatGlyphBitmap bitmap = rasteriseDatGlyphPhases(face, number, baked->Size * density);
  outGlyph->Codepoint = codePoint;
  outGlyph->AdvanceX = bitmap.advance / density;
  if (bitmap.width == 0) return true;  // a space: it only advances

  const int32_t rows = bitmap.height * kGlyphPhases;
  const ImFontAtlasRectId packId = ImFontAtlasPackAddRect(atlas, bitmap.width, rows);
  if (packId == ImFontAtlasRectId_Invalid) return false;
  ImTextureRect* rect = ImFontAtlasPackGetRect(atlas, packId);
  outGlyph->X0 = bitmap.x0 / density;
  outGlyph->Y0 = bitmap.y0 / density;
  outGlyph->X1 = (bitmap.x0 + static_cast<float>(bitmap.width)) / density;
  outGlyph->Y1 = (bitmap.y0 + static_cast<float>(bitmap.height)) / density;
  outGlyph->Visible = true;
  outGlyph->Colored = false;  // tinted by the text colour
  outGlyph->PackId = packId;
  ImFontAtlasBakedSetFontGlyphBitmap(atlas, baked, src, outGlyph, rect, bitmap.rgba.data(), ImTextureFormat_RGBA32,
                                     4 * bitmap.width);
  return true;
}

const ImFontLoader* datFontLoader() {
  static const ImFontLoader loader = [] {
    ImFontLoader l;
    l.Name = "ve-dat-font";
    l.FontSrcInit = sourceInit;
    l.FontSrcDestroy = sourceDestroy;
    l.FontSrcContainsGlyph = containsGlyph;
    l.FontBakedInit = bakedInit;
    l.FontBakedLoadGlyph = loadGlyph;
    l.FontBakedSrcLoaderDataSize = 0;
    return l;
  }();
  return &loader;
}

// Built at program start, so the list outlives every atlas that points into it.
std::vector<std::unique_ptr<DatFontFace>>& fontList() {
  static std::vector<std::unique_ptr<DatFontFace>> list;
  return list;
}
[[maybe_unused]] const bool kFontListBuilt = (fontList(), true);

}  // namespace

uint32_t DatFontFace::glyphNumber(uint32_t codePoint) const {
  if (codePoint > 0xFFFF) return 0;
  const auto it = glyphIndex.find(static_cast<uint16_t>(codePoint));
  return it == glyphIndex.end() ? 0 : it->second + 1;
}

std::vector<std::unique_ptr<DatFontFace>>& loadedDatFonts() { return fontList(); }

DatFaceRows measureDatFaceRows(const DatFontFace& face) {
  int32_t top = std::numeric_limits<int32_t>::max(), bottom = std::numeric_limits<int32_t>::min();
  for (const DatGlyph& g : face.font.glyphs) {
    if (g.width == 0 || g.height == 0) continue;
    top = std::min<int32_t>(top, g.offsetY);
    bottom = std::max<int32_t>(bottom, g.offsetY + g.height);
  }
  DatFaceRows rows;
  if (bottom <= top) return rows;
  rows.top = top;
  rows.steps.assign(static_cast<size_t>(bottom - top - 1), 0.0f);
  for (const DatGlyph& g : face.font.glyphs) {
    for (int32_t r = -1; r < g.height && g.width > 0; ++r) {
      const int32_t line = g.offsetY + r - top;
      if (line < 0 || line >= static_cast<int32_t>(rows.steps.size())) continue;
      for (int32_t c = 0; c < g.width; ++c) {
        const int32_t x = g.atlasX + c, y = g.atlasY + r;
        const uint32_t here = r < 0 ? 0 : sheetAt(face, face.foreground, x, y);
        const uint32_t below = r + 1 < g.height ? sheetAt(face, face.foreground, x, y + 1) : 0;
        rows.steps[static_cast<size_t>(line)] +=
            static_cast<float>(here > below ? here - below : below - here);
      }
    }
  }
  return rows;
}

float datFontAscent(const DatFontFace& face, float size) {
  return std::ceil(static_cast<float>(face.font.baseline) * bakedScale(face, size));
}

float datFontDescent(const DatFontFace& face, float size) {
  const float below = static_cast<float>(face.font.maxGlyphHeight) - static_cast<float>(face.font.baseline);
  return -std::ceil(below * bakedScale(face, size));
}

DatGlyphBitmap rasteriseDatGlyph(const DatFontFace& face, uint32_t glyphNumber, float size, bool advanceOnly) {
  DatGlyphBitmap out;
  std::vector<SheetRun> rows;
  const DatGlyph* g = layOutGlyph(face, glyphNumber, size, advanceOnly, out, rows);
  if (!g) return out;
  const std::vector<SheetSpan> columns = glyphColumns(*g, bakedScale(face, size), 0.0f);
  out.width = static_cast<int32_t>(columns.size());
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  paintGlyph(face, *g, rows, columns, out, 0, 1);
  return out;
}

DatGlyphBitmap rasteriseDatGlyphPhases(const DatFontFace& face, uint32_t glyphNumber, float size) {
  DatGlyphBitmap out;
  std::vector<SheetRun> rows;
  const DatGlyph* g = layOutGlyph(face, glyphNumber, size, false, out, rows);
  if (!g) return out;
  std::vector<SheetSpan> columns[kGlyphPhases];
  for (int32_t k = 0; k < kGlyphPhases; ++k) {
    columns[k] = glyphColumns(*g, bakedScale(face, size), static_cast<float>(k) / kGlyphPhases);
    out.width = std::max(out.width, static_cast<int32_t>(columns[k].size()));
  }
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * kGlyphPhases * 4, 0);
  for (int32_t k = 0; k < kGlyphPhases; ++k) paintGlyph(face, *g, rows, columns[k], out, k, kGlyphPhases);
  return out;
}

bool loadFontSurface(DatCache& cache, uint32_t imageId, std::vector<uint8_t>& pixels, int32_t& width,
                     int32_t& height) {
  const std::shared_ptr<TextureImage> image = cache.image(imageId);
  if (!image || image->rgba.width < 2 || image->rgba.height < 1) return false;
  const size_t count = static_cast<size_t>(image->rgba.width) * image->rgba.height;
  if (image->rgba.pixels.size() < count * 4) return false;
  width = image->rgba.width;
  height = image->rgba.height;
  pixels.resize(count);
  for (size_t i = 0; i < count; ++i) pixels[i] = image->rgba.pixels[i * 4];
  return true;
}

float datFontHeight(DatCache& cache, uint32_t fontId) {
  const auto bytes = portalRecord(cache, fontId);
  if (!bytes) return 0.0f;
  try {
    DatReader reader(*bytes);
    return static_cast<float>(readDatFont(reader).maxGlyphHeight);
  } catch (const std::exception&) {
    return 0.0f;
  }
}

std::unique_ptr<DatFontFace> readDatFontFace(DatCache& cache, uint32_t fontId, bool outline) {
  const auto bytes = portalRecord(cache, fontId);
  if (!bytes) return nullptr;
  auto face = std::make_unique<DatFontFace>();
  try {
    DatReader reader(*bytes);
    face->font = readDatFont(reader);
  } catch (const std::exception&) {
    return nullptr;
  }
  if (!loadFontSurface(cache, face->font.glyphImageId, face->foreground, face->sheetWidth, face->sheetHeight)) {
    return nullptr;
  }
  if (outline) {
    int32_t w = 0, h = 0;
    if (!loadFontSurface(cache, face->font.outlineImageId, face->outline, w, h) || w != face->sheetWidth ||
        h != face->sheetHeight) {
      face->outline.clear();
    }
  }
  for (uint32_t i = 0; i < face->font.glyphs.size(); ++i) face->glyphIndex.emplace(face->font.glyphs[i].codePoint, i);
  face->rows = measureDatFaceRows(*face);
  return face;
}

ImFont* loadDatFont(ImFontAtlas* atlas, DatCache& cache, uint32_t fontId, float sizePixels, bool outline) {
  if (!atlas) return nullptr;
  std::unique_ptr<DatFontFace> face = readDatFontFace(cache, fontId, outline);
  if (!face) return nullptr;

  DatFontFace* address = face.get();
  ImFontConfig config;
  config.FontLoader = datFontLoader();
  config.FontData = &address;
  config.FontDataSize = sizeof address;
  config.FontDataOwnedByAtlas = false;
  config.SizePixels = sizePixels;
  // Advances stay exact: rounding each one to a whole pixel at a fractional UI scale made whole
  // lines narrower or wider than the scale and ate the blanks between words. The render back
  // end puts each glyph on whole pixels in the phase nearest its pen's place instead.
  config.PixelSnapH = false;
  std::snprintf(config.Name, sizeof config.Name, "VE font %08X", fontId);
  ImFont* font = atlas->AddFont(&config);
  if (font) loadedDatFonts().push_back(std::move(face));
  return font;
}

}  // namespace ve

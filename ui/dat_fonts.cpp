/*
 * Turns bitmap fonts from the portal data into ImGui fonts through a custom font loader.
 * loadDatFont parses the font record and its glyph sheets into a heap DatFontFace, passes the
 * face's address to the atlas through the font config, and keeps the face in a process-wide list
 * once AddFont succeeds. The loader callbacks recover the face from the config and, per baked
 * size, scale metrics and resample the sheet into RGBA glyphs.
 */
#include "ui/dat_fonts.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>

#include "dat/dat_cache.hpp"
#include "dat/dat_file.hpp"
#include "dat/dat_set.hpp"

namespace ve {
namespace {

// A missing set or portal file, or any exception while reading, becomes nullopt, so callers only
// test for a value.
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
  // Maps the tallest glyph to the requested size: maxGlyphHeight 16 at size 24 gives 1.5; a height
  // of 0 is taken as 1 so the divisor is never zero.
  return size / static_cast<float>(std::max<uint32_t>(face.font.maxGlyphHeight, 1));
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

// Glyph numbers are one-based, so 0 means the face has no glyph for the code point.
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
  // A non-null outAdvanceX asks only for the advance, so nothing is rasterised and no atlas space
  // is taken.
  const bool advanceOnly = outAdvanceX != nullptr;
  DatGlyphBitmap bitmap = rasteriseDatGlyph(face, number, baked->Size, advanceOnly);
  if (advanceOnly) {
    *outAdvanceX = bitmap.advance;
    return true;
  }
  outGlyph->Codepoint = codePoint;
  outGlyph->AdvanceX = bitmap.advance;
  if (bitmap.width == 0) return true;  // a space: it only advances

  const ImFontAtlasRectId packId = ImFontAtlasPackAddRect(atlas, bitmap.width, bitmap.height);
  if (packId == ImFontAtlasRectId_Invalid) return false;
  ImTextureRect* rect = ImFontAtlasPackGetRect(atlas, packId);
  outGlyph->X0 = bitmap.x0;
  outGlyph->Y0 = bitmap.y0;
  outGlyph->X1 = bitmap.x0 + static_cast<float>(bitmap.width);
  outGlyph->Y1 = bitmap.y0 + static_cast<float>(bitmap.height);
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
  // The index holds 16-bit code points, so anything above 0xFFFF has no glyph; a hit returns the
  // table index plus one.
  if (codePoint > 0xFFFF) return 0;
  const auto it = glyphIndex.find(static_cast<uint16_t>(codePoint));
  return it == glyphIndex.end() ? 0 : it->second + 1;
}

std::vector<std::unique_ptr<DatFontFace>>& loadedDatFonts() { return fontList(); }

float datFontAscent(const DatFontFace& face, float size) {
  return std::ceil(static_cast<float>(face.font.baseline) * bakedScale(face, size));
}

float datFontDescent(const DatFontFace& face, float size) {
  // The part of the tallest glyph below the baseline, scaled, rounded up and negated: height 16,
  // baseline 12 and scale 1.5 give -6.
  const float below = static_cast<float>(face.font.maxGlyphHeight) - static_cast<float>(face.font.baseline);
  return -std::ceil(below * bakedScale(face, size));
}

DatGlyphBitmap rasteriseDatGlyph(const DatFontFace& face, uint32_t glyphNumber, float size, bool advanceOnly) {
  DatGlyphBitmap out;
  if (glyphNumber == 0 || glyphNumber > face.font.glyphs.size()) return out;
  const DatGlyph& g = face.font.glyphs[glyphNumber - 1];
  const float s = bakedScale(face, size);
  out.advance = static_cast<float>(g.spaceBefore + g.width + g.spaceAfter) * s;
  if (advanceOnly || g.width == 0 || g.height == 0) return out;

  // Sizes are rounded but kept at least 1 pixel: a width of 1 at scale 0.4 would otherwise round
  // to 0.
  const int32_t w = std::max(static_cast<int32_t>(std::lround(g.width * s)), 1);
  const int32_t h = std::max(static_cast<int32_t>(std::lround(g.height * s)), 1);
  out.width = w;
  out.height = h;
  out.x0 = static_cast<float>(g.spaceBefore) * s;
  out.y0 = static_cast<float>(g.offsetY) * s;
  out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  const float inverse = 1.0f / s;
  const bool outlined = !face.outline.empty();
  auto coverage = [&](const std::vector<uint8_t>& sheet, int32_t c, int32_t r) -> uint32_t {
    if (c >= face.sheetWidth || r >= face.sheetHeight) return 0;
    return sheet[static_cast<size_t>(r) * face.sheetWidth + c];
  };
  for (int32_t i = 0; i < h; ++i) {
    // Nearest-neighbour lookup: output row i reads glyph row i / s, clamped to the glyph's last
    // row, then offset by the glyph's place in the sheet; at scale 2 output rows 0 and 1 both read
    // glyph row 0.
    const int32_t r = std::min(static_cast<int32_t>(i * inverse), int32_t(g.height) - 1) + g.atlasY;
    for (int32_t j = 0; j < w; ++j) {
      const int32_t c = std::min(static_cast<int32_t>(j * inverse), int32_t(g.width) - 1) + g.atlasX;
      const uint32_t f = coverage(face.foreground, c, r);
      uint8_t* px = &out.rgba[(static_cast<size_t>(i) * w + j) * 4];
      if (outlined) {
        // Alpha is the larger of fill and outline coverage, and grey is fill over alpha: fill 128
        // under outline 255 gives alpha 255 and grey 128, a dark rim around white ink.
        const uint32_t a = std::max(f, coverage(face.outline, c, r));
        const uint32_t grey = a > 0 ? std::min<uint32_t>(f * 255 / a, 255) : 0;
        px[0] = px[1] = px[2] = static_cast<uint8_t>(grey);
        px[3] = static_cast<uint8_t>(a);
      } else if (f > 0) {
        // Without an outline the ink is white with the sheet value as alpha, so tinting yields the
        // text colour.
        px[0] = px[1] = px[2] = 255;
        px[3] = static_cast<uint8_t>(f);
      }
    }
  }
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
  // Only the first byte of each RGBA pixel is kept, as the coverage value.
  for (size_t i = 0; i < count; ++i) pixels[i] = image->rgba.pixels[i * 4];
  return true;
}

float datFontHeight(DatCache& cache, uint32_t fontId) {
  const auto bytes = portalRecord(cache, fontId);
  if (!bytes) return 0.0f;
  try {
    DatReader reader(*bytes);
    // The whole record is parsed only to read maxGlyphHeight; a parse failure gives 0, like a
    // missing record.
    return static_cast<float>(readDatFont(reader).maxGlyphHeight);
  } catch (const std::exception&) {
    return 0.0f;
  }
}

ImFont* loadDatFont(ImFontAtlas* atlas, DatCache& cache, uint32_t fontId, float sizePixels, bool outline) {
  if (!atlas) return nullptr;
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
    // An outline sheet that fails to load or differs in size from the glyph sheet is dropped, and
    // the font draws without an outline instead of failing.
    if (!loadFontSurface(cache, face->font.outlineImageId, face->outline, w, h) || w != face->sheetWidth ||
        h != face->sheetHeight) {
      face->outline.clear();
    }
  }
  for (uint32_t i = 0; i < face->font.glyphs.size(); ++i) face->glyphIndex.emplace(face->font.glyphs[i].codePoint, i);

  DatFontFace* address = face.get();
  ImFontConfig config;
  config.FontLoader = datFontLoader();
  // FontData points at the local pointer variable; the atlas copies those pointer-sized bytes, and
  // sourceInit reads the face's address back from them.
  config.FontData = &address;
  config.FontDataSize = sizeof address;
  config.FontDataOwnedByAtlas = false;
  config.SizePixels = sizePixels;
  std::snprintf(config.Name, sizeof config.Name, "VE font %08X", fontId);
  ImFont* font = atlas->AddFont(&config);
  // The face joins the list only when AddFont succeeds; on failure the unique_ptr frees it on
  // return.
  if (font) loadedDatFonts().push_back(std::move(face));
  return font;
}

}  // namespace ve

// Legacy bitmap fonts through the custom Dear ImGui font loader: metrics, glyph boxes, nearest
// sampling, outlines, and the failures that leave the atlas untouched.
#include "ui/kit/dat_fonts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "render/imgui_bgfx.hpp"
#include "tests/support/imgui_harness.hpp"
#include "tests/support/sample_archives.hpp"
#include "tests/ui/ui_fixture.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/ui_startup.hpp"

namespace ve {
namespace {

constexpr uint32_t kDatFontId = 0x40000009;
constexpr uint32_t kSheet = 0x06300000;
constexpr uint32_t kOutline = 0x06300001;

// A 8x4 sheet: 'A' is a 3x4 block of rising coverage at (0, 0); 'B' a 2x2 block at (4, 0).
std::vector<uint8_t> sheetPixels() {
  std::vector<uint8_t> px(8 * 4, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) px[y * 8 + x] = static_cast<uint8_t>(40 + 60 * x + 10 * y);
  for (int y = 0; y < 2; ++y)
    for (int x = 4; x < 6; ++x) px[y * 8 + x] = 200;
  return px;
}

// The outline covers the whole sheet at 90.
std::vector<uint8_t> outlinePixels() { return std::vector<uint8_t>(8 * 4, 90); }

DatFont testFont() {
  DatFont f;
  f.id = kDatFontId;
  f.maxGlyphHeight = 10;
  f.maxGlyphWidth = 3;
  f.baseline = 8;
  f.glyphImageId = kSheet;
  f.outlineImageId = kOutline;
  f.glyphs = {DatGlyph{'A', 0, 0, 3, 4, 1, 2, 3}, DatGlyph{'B', 4, 0, 2, 2, 0, 1, 0}, DatGlyph{' ', 0, 0, 0, 0, 2, 3, 0},
              DatGlyph{'A', 4, 0, 2, 2, 0, 0, 0}};
  return f;
}

DatFontFace faceOf(const DatFont& font, bool outline) {
  DatFontFace face;
  face.font = font;
  face.sheetWidth = 8;
  face.sheetHeight = 4;
  face.foreground = sheetPixels();
  if (outline) face.outline = outlinePixels();
  for (uint32_t i = 0; i < font.glyphs.size(); ++i) face.glyphIndex.emplace(font.glyphs[i].codePoint, i);
  return face;
}

TEST(DatFontMetrics, AtTwiceTheDesignHeightEverythingDoubles) {
  const DatFontFace face = faceOf(testFont(), false);
  EXPECT_FLOAT_EQ(datFontAscent(face, 20.0f), 16.0f);
  EXPECT_FLOAT_EQ(datFontDescent(face, 20.0f), -4.0f);
  const DatGlyphBitmap a = rasteriseDatGlyph(face, 1, 20.0f, false);
  EXPECT_FLOAT_EQ(a.advance, 12.0f);  // (1 + 3 + 2) x 2
  EXPECT_EQ(a.width, 6);
  EXPECT_EQ(a.height, 8);
  EXPECT_FLOAT_EQ(a.x0, 2.0f);
  EXPECT_FLOAT_EQ(a.y0, 6.0f);
  // Nearest sampling: output pixel (column j, row i) reads sheet (j / 2, i / 2).
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 6; ++j) {
      const uint8_t* px = &a.rgba[(i * 6 + j) * 4];
      const uint8_t expected = sheetPixels()[(i / 2) * 8 + j / 2];
      EXPECT_EQ(px[3], expected) << i << "," << j;
      EXPECT_EQ(px[0], 255);
    }
  }
  const DatGlyphBitmap advanceOnly = rasteriseDatGlyph(face, 1, 20.0f, true);
  EXPECT_FLOAT_EQ(advanceOnly.advance, 12.0f);
  EXPECT_TRUE(advanceOnly.rgba.empty());
}

// Below the design height every sheet pixel still counts: a one-pixel stroke on the last column
// and row of a 5x5 glyph survives a bake at 0.8, and a solid block stays solid.
TEST(DatFontMetrics, ThinStrokesSurviveASmallerSize) {
  DatFontFace face;
  face.font = testFont();
  face.font.glyphs = {DatGlyph{'L', 0, 0, 5, 5, 0, 0, 0}, DatGlyph{'M', 5, 0, 5, 5, 0, 0, 0}};
  face.sheetWidth = 10;
  face.sheetHeight = 5;
  face.foreground.assign(50, 0);
  for (int i = 0; i < 5; ++i) {
    face.foreground[static_cast<size_t>(i * 10 + 4)] = 255;
    face.foreground[static_cast<size_t>(4 * 10 + i)] = 255;
    for (int j = 5; j < 10; ++j) face.foreground[static_cast<size_t>(i * 10 + j)] = 255;
  }
  face.outline = face.foreground;
  for (const bool outlined : {false, true}) {
    if (!outlined) face.outline.clear();
    const DatGlyphBitmap stroke = rasteriseDatGlyph(face, 1, 8.0f, false);
    ASSERT_EQ(stroke.width, 4);
    ASSERT_EQ(stroke.height, 4);
    auto ink = [&](int32_t i, int32_t j) {
      const uint8_t* px = &stroke.rgba[static_cast<size_t>(i * 4 + j) * 4];
      return px[0] * px[3] / 255;
    };
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_GE(ink(k, 3), 128) << "column stroke, row " << k;
      EXPECT_GE(ink(3, k), 128) << "row stroke, column " << k;
    }
    EXPECT_EQ(ink(0, 0), 0);
    const DatGlyphBitmap solid = rasteriseDatGlyph(face, 2, 8.0f, false);
    for (size_t p = 0; p < solid.rgba.size(); p += 4) {
      EXPECT_EQ(solid.rgba[p], 255);
      EXPECT_EQ(solid.rgba[p + 3], 255);
    }
  }
}

// The phases of a glyph, as the atlas holds them: rows interleaved, each phase the glyph moved
// right by a quarter pixel more. Above the design size a moved column lends each pixel its share;
// below it the ink's centre moves by the quarter pixel.
TEST(DatFontMetrics, PhasesMoveTheGlyphByQuarterPixels) {
  const DatFontFace face = faceOf(testFont(), false);
  const DatGlyphBitmap plain = rasteriseDatGlyph(face, 1, 20.0f, false);
  const DatGlyphBitmap phases = rasteriseDatGlyphPhases(face, 1, 20.0f);
  ASSERT_EQ(phases.width, plain.width + 1);
  ASSERT_EQ(phases.height, plain.height);
  ASSERT_EQ(phases.rgba.size(), static_cast<size_t>(phases.width * phases.height * kGlyphPhases * 4));
  EXPECT_FLOAT_EQ(phases.x0, plain.x0);
  EXPECT_FLOAT_EQ(phases.y0, plain.y0);
  EXPECT_FLOAT_EQ(phases.advance, plain.advance);
  auto alpha = [&](const DatGlyphBitmap& b, int32_t phase, int32_t row, int32_t column) -> float {
    if (column < 0 || column >= b.width) return 0.0f;
    const int32_t line = &b == &plain ? row : row * kGlyphPhases + phase;
    return b.rgba[static_cast<size_t>(line * b.width + column) * 4 + 3];
  };
  for (int32_t phase = 0; phase < kGlyphPhases; ++phase) {
    const float shift = static_cast<float>(phase) / kGlyphPhases;
    for (int32_t i = 0; i < phases.height; ++i) {
      for (int32_t j = 0; j < phases.width; ++j) {
        const float expected = (1.0f - shift) * alpha(plain, 0, i, j) + shift * alpha(plain, 0, i, j - 1);
        EXPECT_NEAR(alpha(phases, phase, i, j), expected, 0.5f) << phase << ": " << i << "," << j;
      }
    }
  }
  // Below the design size: the centre of the ink of each row, phase by phase.
  const DatGlyphBitmap small = rasteriseDatGlyphPhases(face, 1, 7.0f);
  ASSERT_GT(small.width, 0);
  for (int32_t i = 0; i < small.height; ++i) {
    float first = 0.0f;
    for (int32_t phase = 0; phase < kGlyphPhases; ++phase) {
      float mass = 0.0f, moment = 0.0f;
      for (int32_t j = 0; j < small.width; ++j) {
        mass += alpha(small, phase, i, j);
        moment += alpha(small, phase, i, j) * (static_cast<float>(j) + 0.5f);
      }
      ASSERT_GT(mass, 0.0f);
      if (phase == 0) first = moment / mass;
      // Whole pixels of a two-pixel glyph hold its centre to within a few hundredths.
      EXPECT_NEAR(moment / mass - first, static_cast<float>(phase) / kGlyphPhases, 0.1f)
          << i << ": " << phase;
    }
  }
}

// A glyph's top is on a whole pixel at every size, as its offset x the scale lands nearest, so a
// line's glyphs stand on the pixel grid the render back end reads a cut glyph's rows from.
TEST(DatFontMetrics, AGlyphsTopIsOnAWholePixelAtEverySize) {
  const DatFontFace face = faceOf(testFont(), false);
  for (const float size : {7.0f, 10.0f, 12.0f, 13.3f, 15.0f, 20.0f}) {
    SCOPED_TRACE(size);
    const float offset = 3.0f * size / 10.0f;  // 'A' sits 3 rows down a 10-row face
    const DatGlyphBitmap plain = rasteriseDatGlyph(face, 1, size, false);
    const DatGlyphBitmap phases = rasteriseDatGlyphPhases(face, 1, size);
    EXPECT_EQ(plain.y0, std::floor(plain.y0));
    EXPECT_NEAR(plain.y0, offset, 0.5f);
    EXPECT_EQ(phases.y0, plain.y0);
  }
}

TEST(DatFontMetrics, OutlineBecomesDarkAroundAWhiteGlyph) {
  const DatFontFace face = faceOf(testFont(), true);
  const DatGlyphBitmap b = rasteriseDatGlyph(face, 2, 10.0f, false);
  ASSERT_EQ(b.width, 2);
  // Foreground 200 over outline 90: alpha 200, grey 200 x 255 / 200.
  EXPECT_EQ(b.rgba[0], 255);
  EXPECT_EQ(b.rgba[3], 200);
  const DatGlyphBitmap a = rasteriseDatGlyph(face, 1, 10.0f, false);
  // Column 0 row 0: foreground 40 under outline 90: alpha 90, grey 40 x 255 / 90 = 113.
  EXPECT_EQ(a.rgba[0], 113);
  EXPECT_EQ(a.rgba[3], 90);
  // Where only the outline covers, the pixel is black with the outline's coverage.
  DatFontFace blank = faceOf(testFont(), true);
  std::fill(blank.foreground.begin(), blank.foreground.end(), 0);
  const DatGlyphBitmap dark = rasteriseDatGlyph(blank, 1, 10.0f, false);
  EXPECT_EQ(dark.rgba[0], 0);
  EXPECT_EQ(dark.rgba[3], 90);
  // Without an outline an empty pixel stays fully transparent.
  DatFontFace plain = faceOf(testFont(), false);
  std::fill(plain.foreground.begin(), plain.foreground.end(), 0);
  const DatGlyphBitmap clear = rasteriseDatGlyph(plain, 1, 10.0f, false);
  EXPECT_EQ(clear.rgba[0], 0);
  EXPECT_EQ(clear.rgba[3], 0);
}

TEST(DatFontMetrics, SpacesOnlyAdvanceAndTinyGlyphsKeepOnePixel) {
  const DatFontFace face = faceOf(testFont(), false);
  const DatGlyphBitmap space = rasteriseDatGlyph(face, 3, 20.0f, false);
  EXPECT_FLOAT_EQ(space.advance, 10.0f);  // (2 + 3) x 2
  EXPECT_EQ(space.width, 0);
  EXPECT_TRUE(space.rgba.empty());
  const DatGlyphBitmap tiny = rasteriseDatGlyph(face, 1, 1.0f, false);
  EXPECT_EQ(tiny.width, 1);
  EXPECT_EQ(tiny.height, 1);
  DatFont flat = testFont();
  flat.maxGlyphHeight = 0;
  const DatFontFace flatFace = faceOf(flat, false);
  // A height of 0 scales as if it were 1.
  EXPECT_FLOAT_EQ(rasteriseDatGlyph(flatFace, 2, 3.0f, false).advance, 9.0f);
  EXPECT_EQ(rasteriseDatGlyph(flatFace, 2, 3.0f, false).width, 6);
}

class DatFontLoading : public test::UiFixture {
 protected:
  void addFont(const DatFont& font, int32_t outlineWidth = 8, int32_t sheetWidth = 8) {
    portal_.add(font.id, test::fontRecord(font));
    std::vector<uint8_t> sheet = sheetPixels();
    if (sheetWidth != 8) sheet.assign(static_cast<size_t>(sheetWidth) * 4, 255);
    portal_.add(font.glyphImageId, test::coverageImage(sheetWidth, 4, sheet));
    portal_.add(font.outlineImageId,
                test::coverageImage(outlineWidth, 4, std::vector<uint8_t>(static_cast<size_t>(outlineWidth) * 4, 90)));
  }
};

TEST_F(DatFontLoading, LoadsIntoTheAtlasAndDrawsText) {
  addFont(testFont());
  open();
  const size_t facesBefore = loadedDatFonts().size();
  ImFont* font = loadDatFont(ImGui::GetIO().Fonts, *cache_, kDatFontId, 20.0f, true);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(loadedDatFonts().size(), facesBefore + 1);
  const DatFontFace& face = *loadedDatFonts().back();
  EXPECT_FALSE(face.outline.empty());
  // Two glyphs for 'A': the first keeps the code point.
  EXPECT_EQ(face.glyphNumber('A'), 1u);
  EXPECT_EQ(face.glyphNumber('Z'), 0u);
  EXPECT_STREQ(font->Sources[0]->Name, "VE font 40000009");
  EXPECT_FLOAT_EQ(datFontHeight(*cache_, kDatFontId), 10.0f);

  imgui_->canvasFrame([&](ImDrawList* dl) { dl->AddText(font, 20.0f, ImVec2(100, 50), 0xFFFFFFFF, "AB A"); });
  EXPECT_EQ(test::drawnText(imgui_->lists()), "ABA");
  std::vector<test::DrawnQuad> glyphs;
  for (const test::DrawnQuad& q : test::quadsOf(imgui_->lists())) {
    if (q.fontAtlas && q.colour == 0xFFFFFFFFu) glyphs.push_back(q);
  }
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_FLOAT_EQ(glyphs[0].min.x, 102.0f);
  EXPECT_FLOAT_EQ(glyphs[0].min.y, 56.0f);
  // 6 pixels of glyph and a column for the later phases; the atlas holds the 8 rows of each phase.
  EXPECT_FLOAT_EQ(glyphs[0].max.x - glyphs[0].min.x, 7.0f);
  EXPECT_FLOAT_EQ(glyphs[0].max.y - glyphs[0].min.y, 8.0f);
  const ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
  EXPECT_FLOAT_EQ((glyphs[0].uvMax.x - glyphs[0].uvMin.x) * static_cast<float>(atlas->Width), 7.0f);
  EXPECT_FLOAT_EQ((glyphs[0].uvMax.y - glyphs[0].uvMin.y) * static_cast<float>(atlas->Height),
                  8.0f * kGlyphPhases);
  // B follows A's advance of 12; the second A follows B (6) and the space (10).
  EXPECT_FLOAT_EQ(glyphs[1].min.x, 112.0f);
  EXPECT_FLOAT_EQ(glyphs[2].min.x, 130.0f);
  EXPECT_FLOAT_EQ(font->GetFontBaked(20.0f)->Ascent, 16.0f);
}

// On a framebuffer of two pixels a display pixel the glyphs are baked at twice the size, one texel
// a framebuffer pixel, and keep their size and advance on the display.
TEST_F(DatFontLoading, GlyphsAreBakedAtTheFramebuffersDensity) {
  addFont(testFont());
  open();
  ImFont* font = loadDatFont(ImGui::GetIO().Fonts, *cache_, kDatFontId, 20.0f, false);
  ASSERT_NE(font, nullptr);
  ImGui::GetIO().DisplayFramebufferScale = ImVec2(2, 2);
  for (int frame = 0; frame < 2; ++frame) {
    imgui_->canvasFrame([&](ImDrawList* dl) { dl->AddText(font, 20.0f, ImVec2(100, 50), 0xFFFFFFFF, "AB"); });
  }
  std::vector<test::DrawnQuad> glyphs;
  for (const test::DrawnQuad& q : test::quadsOf(imgui_->lists())) {
    if (q.fontAtlas && q.colour == 0xFFFFFFFFu) glyphs.push_back(q);
  }
  ASSERT_EQ(glyphs.size(), 2u);
  const ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
  // A: 12 x 16 pixels at 40 and a column for the phases; 6.5 x 8 on the display.
  EXPECT_FLOAT_EQ(glyphs[0].min.x, 102.0f);
  EXPECT_FLOAT_EQ(glyphs[0].max.x - glyphs[0].min.x, 6.5f);
  EXPECT_FLOAT_EQ(glyphs[0].max.y - glyphs[0].min.y, 8.0f);
  EXPECT_FLOAT_EQ((glyphs[0].uvMax.x - glyphs[0].uvMin.x) * static_cast<float>(atlas->Width), 13.0f);
  EXPECT_FLOAT_EQ((glyphs[0].uvMax.y - glyphs[0].uvMin.y) * static_cast<float>(atlas->Height),
                  16.0f * kGlyphPhases);
  EXPECT_FLOAT_EQ(glyphs[1].min.x, 112.0f) << "B follows A's advance of 12";
}

TEST_F(DatFontLoading, AnOutlineOfAnotherSizeIsDroppedAndAThinSheetFails) {
  DatFont other = testFont();
  other.id = 0x4000000B;
  other.glyphImageId = 0x06300010;
  other.outlineImageId = 0x06300011;
  addFont(other, 6);
  DatFont thin = testFont();
  thin.id = 0x4000000C;
  thin.glyphImageId = 0x06300020;
  thin.outlineImageId = 0x06300021;
  addFont(thin, 1, 1);
  open();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ASSERT_NE(loadDatFont(atlas, *cache_, other.id, 16.0f, true), nullptr);
  EXPECT_TRUE(loadedDatFonts().back()->outline.empty());
  ASSERT_NE(loadDatFont(atlas, *cache_, other.id, 16.0f, false), nullptr);
  EXPECT_TRUE(loadedDatFonts().back()->outline.empty());

  const int fontsBefore = atlas->Fonts.Size;
  const size_t facesBefore = loadedDatFonts().size();
  EXPECT_EQ(loadDatFont(atlas, *cache_, thin.id, 16.0f, true), nullptr);
  EXPECT_EQ(loadDatFont(atlas, *cache_, 0x4000000D, 16.0f, true), nullptr) << "no such record";
  EXPECT_EQ(atlas->Fonts.Size, fontsBefore);
  EXPECT_EQ(loadedDatFonts().size(), facesBefore);
  EXPECT_FLOAT_EQ(datFontHeight(*cache_, 0x4000000D), 0.0f);
}

TEST_F(DatFontLoading, FontSurfacesAreTheRedByteOfEveryTexel) {
  portal_.add(kSheet, test::coverageImage(3, 2, {1, 2, 3, 4, 5, 6}));
  portal_.add(kOutline, test::coverageImage(1, 2, {7, 8}));
  open();
  std::vector<uint8_t> pixels;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(loadFontSurface(*cache_, kSheet, pixels, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(loadFontSurface(*cache_, kOutline, pixels, w, h));
  EXPECT_FALSE(loadFontSurface(*cache_, 0x06300099, pixels, w, h));
}

// The kit's fonts of the sample set at the UI scales of 1280x720, 1600x900 and 1920x1080: a line
// keeps the proportions it has at the design size, and the blanks between words and figures keep
// their share of it.
class DatFontScales : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    const std::filesystem::path folder = test::sampleArchives(VE_SAMPLE_EXE, &error);
    ASSERT_FALSE(folder.empty()) << error;
    set_ = std::make_unique<DatSet>(folder);
    cache_ = std::make_unique<DatCache>(set_.get());
    ASSERT_TRUE(loadUiFonts(ui_, *cache_));
  }

  struct FontCase {
    ImFont* font;
    float size;
    const char* name;
  };
  std::vector<FontCase> fonts() const {
    return {{ui_.bodyFont, ui_.bodySize, "body"},
            {ui_.smallFont, ui_.smallSize, "small"},
            {ui_.titleFont, ui_.titleSize, "title"}};
  }

  // The glyph quads of a text drawn at a size (from its second frame, when a new size shows), in
  // order. Outlined glyphs draw once: the white text colour marks them.
  std::vector<test::DrawnQuad> glyphQuads(ImFont* font, float size, const char* text, float x = 10.0f) {
    std::vector<test::DrawnQuad> glyphs;
    for (int frame = 0; frame < 2; ++frame) {
      harness_.canvasFrame(
          [&](ImDrawList* dl) { drawTextAt(dl, font, size, ImVec2(x, 10), 0xFFFFFFFF, text); });
    }
    for (const test::DrawnQuad& q : test::quadsOf(harness_.lists())) {
      if (q.fontAtlas && q.colour == 0xFFFFFFFFu) glyphs.push_back(q);
    }
    return glyphs;
  }

  // The left and right edges of drawn ink, to a fraction of a pixel: where the most ink of a
  // column crosses one half, read between the neighbouring columns' centres. None without ink.
  static std::optional<ImVec2> inkEdges(const test::InkImage& image) {
    std::vector<float> column(static_cast<size_t>(image.width) + 2, 0.0f);  // one empty column each side
    for (int x = 0; x < image.width; ++x)
      for (int y = 0; y < image.height; ++y)
        column[static_cast<size_t>(x) + 1] =
            std::max(column[static_cast<size_t>(x) + 1], image.at(image.left + x, image.top + y));
    std::optional<ImVec2> edges;
    for (size_t x = 1; x + 1 < column.size(); ++x) {
      if (column[x] < 0.5f) continue;
      const float at = static_cast<float>(image.left) + static_cast<float>(x) - 1.0f;
      if (!edges) edges = ImVec2(at - 0.5f + (0.5f - column[x - 1]) / (column[x] - column[x - 1]), 0.0f);
      if (column[x + 1] < 0.5f) edges->y = at + 0.5f + (column[x] - 0.5f) / (column[x] - column[x + 1]);
    }
    return edges;
  }

  // The drawn glyphs of a text at a size: the left edge of the first, the right edge of the last,
  // the widest blank between two neighbours, and the white ink's width and height.
  struct Drawn {
    float left = 0.0f;
    float right = 0.0f;
    float widestGap = 0.0f;
    ImVec2 ink;
  };
  Drawn drawn(ImFont* font, float size, const char* text) {
    std::vector<test::DrawnQuad> glyphs = glyphQuads(font, size, text);
    Drawn d;
    if (glyphs.empty()) return d;
    const std::optional<ImVec4> box = test::inkBox(glyphs);
    const std::optional<ImVec2> edges = inkEdges(test::drawnInk(glyphs));
    if (box && edges) d.ink = ImVec2(edges->y - edges->x, box->w - box->y);
    // Where the render back end draws each.
    glyphs = test::asDrawn(glyphs);
    d.left = glyphs.front().min.x;
    d.right = glyphs.back().max.x;
    for (size_t i = 1; i < glyphs.size(); ++i) d.widestGap = std::max(d.widestGap, glyphs[i].min.x - glyphs[i - 1].max.x);
    return d;
  }

  test::ImGuiHarness harness_;
  UiContext ui_;
  std::unique_ptr<DatSet> set_;
  std::unique_ptr<DatCache> cache_;
};

// Below and above the design size a glyph keeps its shape: its ink grows or shrinks by the scale
// in both directions, one pixel of rounding aside.
TEST_F(DatFontScales, TextKeepsItsProportionsAtEveryUiScale) {
  const char* texts[] = {"Runs 0   Victories 0   Bosses 0   Kills 12   Best 03:25", "Enter the Horde",
                         "Health 120 / 120", "Account name"};
  for (const FontCase& f : fonts()) {
    for (const char* text : texts) {
      const float designWidth = measureText(f.font, f.size, text).x;
      ASSERT_GT(designWidth, 0.0f);
      const Drawn design = drawn(f.font, f.size, text);
      ASSERT_GT(design.ink.y, 0.0f);
      for (const float scale : {0.8f, 1.2f}) {
        SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(scale) + ": " + text);
        EXPECT_NEAR(measureText(f.font, f.size * scale, text).x, designWidth * scale, 1.0f);
        const Drawn scaled = drawn(f.font, f.size * scale, text);
        EXPECT_NEAR(scaled.right - scaled.left, (design.right - design.left) * scale, 1.5f);
        // The blank run of three spaces, or the one space, keeps its width.
        EXPECT_NEAR(scaled.widestGap, design.widestGap * scale, 1.5f);
        // Ink at most a pixel from the scaled size: across, to a fraction of a pixel (glyphs stand
        // at quarter pixels); down, in whole rows, from the scaled size rounded.
        EXPECT_NEAR(scaled.ink.x, design.ink.x * scale, 1.0f);
        EXPECT_NEAR(scaled.ink.y, std::round(design.ink.y * scale), 1.0f);
      }
    }
  }
}

// The same letter stands the same distance from the last wherever the pen's fraction puts it: in
// a line of one letter at the UI scale of a 720-line window, the ink's centre moves by the exact
// advance from glyph to glyph, give or take the quarter pixels of the glyphs' phases.
TEST_F(DatFontScales, ALetterRepeatedStepsEvenlyAtAFractionalScale) {
  constexpr int kRepeats = 12;
  for (const FontCase& f : fonts()) {
    for (const char letter : {'n', 'i', 'o', 'm'}) {
      SCOPED_TRACE(std::string(f.name) + " '" + letter + "'");
      const std::string text(kRepeats, letter);
      const float size = f.size * 0.8f;
      const std::vector<test::DrawnQuad> glyphs = glyphQuads(f.font, size, text.c_str());
      ASSERT_EQ(glyphs.size(), static_cast<size_t>(kRepeats));
      std::vector<float> centres;
      for (const test::DrawnQuad& glyph : glyphs) {
        const test::InkImage ink = test::drawnInk({glyph});
        float mass = 0.0f, moment = 0.0f;
        for (int y = ink.top; y < ink.top + ink.height; ++y) {
          for (int x = ink.left; x < ink.left + ink.width; ++x) {
            mass += ink.at(x, y);
            moment += ink.at(x, y) * (static_cast<float>(x) + 0.5f);
          }
        }
        ASSERT_GT(mass, 0.0f);
        centres.push_back(moment / mass);
      }
      const float advance = measureText(f.font, size, text.c_str()).x / kRepeats;
      for (size_t i = 1; i < centres.size(); ++i)
        EXPECT_NEAR(centres[i] - centres[i - 1], advance, 0.3f) << i;
    }
  }
}

// Inside a word the letters keep narrow gaps and a blank between words stays clearly wider, at the
// UI scale of a 720-line window: the hub's account line, the Pit list's empty line, the developer
// window's title, the server settings hint and a title. Gaps are counted in whole columns without
// ink, as on a screenshot; the title font's letters stand further apart by design.
TEST_F(DatFontScales, GapsInsideWordsStayNarrowerThanTheBlanksBetweenThem) {
  struct Line {
    ImFont* font;
    float size;
    const char* text;
    int widestLetterGap;
  };
  const Line lines[] = {{ui_.smallFont, ui_.smallSize, "Offline test mode: nothing is saved", 2},
                        {ui_.bodyFont, ui_.bodySize, "No opponents are waiting", 2},
                        {ui_.bodyFont, ui_.bodySize, "Debug (F1)", 2},
                        {ui_.bodyFont, ui_.bodySize, "LAN address and certificate", 2},
                        {ui_.titleFont, ui_.titleSize, "Choose your stalwart", 4}};
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    // Each glyph's first and last column at least half inked.
    std::vector<std::pair<int, int>> columns;
    for (const test::DrawnQuad& glyph : glyphQuads(line.font, line.size * 0.8f, line.text)) {
      const test::InkImage ink = test::drawnInk({glyph});
      std::optional<std::pair<int, int>> inked;
      for (int x = ink.left; x < ink.left + ink.width; ++x) {
        for (int y = ink.top; y < ink.top + ink.height; ++y) {
          if (ink.at(x, y) < 0.5f) continue;
          inked = std::make_pair(inked ? inked->first : x, x);
          break;
        }
      }
      ASSERT_TRUE(inked);
      columns.push_back(*inked);
    }
    int widestLetterGap = -1000, narrowestBlank = 1000;
    size_t glyph = 0;
    bool blank = false;
    for (const char* c = line.text; *c; ++c) {
      if (*c == ' ') {
        blank = true;
        continue;
      }
      ASSERT_LT(glyph, columns.size());
      if (glyph > 0) {
        const int gap = columns[glyph].first - columns[glyph - 1].second - 1;
        if (blank)
          narrowestBlank = std::min(narrowestBlank, gap);
        else
          widestLetterGap = std::max(widestLetterGap, gap);
      }
      ++glyph;
      blank = false;
    }
    ASSERT_EQ(glyph, columns.size());
    EXPECT_LE(widestLetterGap, line.widestLetterGap);
    EXPECT_GE(narrowestBlank, widestLetterGap + 2);
  }
}

}  // namespace
}  // namespace ve

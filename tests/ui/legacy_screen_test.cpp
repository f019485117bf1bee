// The legacy screen frame: scale and origin of the 800x600 layouts, the fresh per-frame state,
// the black full-window backdrop and the legacy text operations with their font fallbacks.
#include "ui/legacy/legacy_screen.hpp"

#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.hpp"
#include "ui/legacy/char_screen_data.hpp"
#include "ui/kit/dat_fonts.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {
namespace {

// The scale is the smaller of width/800 and height/600, and the 800x600 layout is centred in the
// leftover space. For 1600x900, the scale is min(2, 1.5) = 1.5, the width used is 1200, and x =
// (1600 − 1200) / 2 = 200. For 1000x1000, the scale is 1.25, the height used is 750, and y = 125.
// The window position is added to the origin.
TEST(LegacyScreenFit, ScalesToTheSmallerRatioAndCentres) {
  struct Case {
    ImVec2 pos;
    ImVec2 size;
    float scale;
    float x;
    float y;
  };
  const Case cases[] = {{{0, 0}, {1600, 900}, 1.5f, 200, 0},   {{0, 0}, {800, 600}, 1.0f, 0, 0},
                        {{0, 0}, {1920, 1080}, 1.8f, 240, 0},  {{0, 0}, {1000, 1000}, 1.25f, 0, 125},
                        {{10, 20}, {800, 600}, 1.0f, 10, 20}};
  for (const Case& c : cases) {
    float scale = 0, x = 0, y = 0;
    legacyScreenFit(c.pos, c.size, scale, x, y);
    EXPECT_NEAR(scale, c.scale, 1e-5f) << c.size.x << "x" << c.size.y;
    EXPECT_NEAR(x, c.x, 1e-3f);
    EXPECT_NEAR(y, c.y, 1e-3f);
  }
}

// One legacy font whose only glyph is 'A', backed by fully covered 8x8 glyph and outline images.
// It is loaded at 10 pixels into the painter and at 16 pixels as the UI body font, in a 1600x900
// viewport.
class LegacyScreenTest : public test::UiFixture {
 protected:
  void SetUp() override {
    DatFont font;
    font.id = 0x4000000B;
    font.maxGlyphHeight = 10;
    font.baseline = 8;
    font.glyphImageId = 0x06300000;
    font.outlineImageId = 0x06300001;
    font.glyphs = {DatGlyph{'A', 0, 0, 4, 8, 0, 0, 0}};
    portal_.add(font.id, test::fontRecord(font));
    portal_.add(font.glyphImageId, test::coverageImage(8, 8, std::vector<uint8_t>(64, 255)));
    portal_.add(font.outlineImageId, test::coverageImage(8, 8, std::vector<uint8_t>(64, 255)));
    open(ImVec2(1600, 900));
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    painter_ = std::make_unique<UiPainter>(nullptr, &ui_);
    painter_->fonts[0x4000000B] = UiPainterFont{loadDatFont(atlas, *cache_, 0x4000000B, 10, true), 10};
    ui_.bodyFont = loadDatFont(atlas, *cache_, 0x4000000B, 16, true);
    data_.painter = painter_.get();
    data_.ui = &ui_;
  }

  // Keeps only quads drawn from a font atlas in 0xFF77A1B1, the colour every text call in these
  // tests uses, so other drawing does not count.
  std::vector<test::DrawnQuad> glyphs() {
    std::vector<test::DrawnQuad> out;
    for (const test::DrawnQuad& q : test::quadsOf(imgui_->lists())) {
      if (q.fontAtlas && q.colour == 0xFF77A1B1u) out.push_back(q);
    }
    return out;
  }

  std::unique_ptr<UiPainter> painter_;
  CharScreenData data_;
  UiScreenState screen_;
};

// Fills every per-frame map and the default colour so that the frame shows which are cleared. Only
// visualStates survives. The scale and origin come from the 1600x900 viewport, and the text
// defaults are reset to the body font at 16.
TEST_F(LegacyScreenTest, BeginFrameKeepsOnlyTheVisualStates) {
  screen_.visualStates[uiKey(0, 5)] = 3;
  screen_.hidden.insert(uiKey(0, 6));
  screen_.textOverrides[uiKey(0, 7)] = "x";
  screen_.rects[uiKey(0, 8)] = UiRect{};
  screen_.defaultColour = 0x12345678;
  imgui_->frame([&] { screen_.beginFrame(data_); });
  EXPECT_FLOAT_EQ(screen_.scale, 1.5f);
  EXPECT_FLOAT_EQ(screen_.originX, 200.0f);
  EXPECT_FLOAT_EQ(screen_.originY, 0.0f);
  EXPECT_EQ(screen_.visualStates.at(uiKey(0, 5)), 3u);
  EXPECT_TRUE(screen_.hidden.empty());
  EXPECT_TRUE(screen_.textOverrides.empty());
  EXPECT_TRUE(screen_.rects.empty());
  EXPECT_EQ(screen_.defaultColour, 0xFFAAE6FFu);
  EXPECT_EQ(screen_.defaultFont, ui_.bodyFont);
  EXPECT_FLOAT_EQ(screen_.defaultSize, 16.0f);
}

TEST_F(LegacyScreenTest, TheScreenWindowIsBlackAndCoversTheViewport) {
  // Draws the same window over two frames, and the check reads the draw lists of the second.
  const auto draw = [&] {
    beginLegacyScreen("##legacy");
    ImGui::End();
  };
  imgui_->frame(draw);
  imgui_->frame(draw);
  bool black = false;
  for (const test::DrawnQuad& q : test::quadsOf(imgui_->lists())) {
    black |= q.colour == 0xFF000000u && q.min.x == 0 && q.min.y == 0 && q.max.x == 1600 && q.max.y == 900;
  }
  EXPECT_TRUE(black);
}

// Screen scale 2 applies to glyph sizes only. Positions are passed in window pixels and floored,
// so 10.9, 20.7 lands at 10, 20.
TEST_F(LegacyScreenTest, TextsUseThePainterFontElseTheBodyFontAndFloorTheirPosition) {
  imgui_->canvasFrame([&](ImDrawList* dl) {
    screen_.scale = 2;
    const LegacyTextContext context{&data_, dl, &screen_};
    drawLegacyText(context, 0x4000000B, ImVec2(10.9f, 20.7f), 0xFF77A1B1, "A");
    // Never loaded: the body font at 16 x scale.
    drawLegacyText(context, 0x4000000D, ImVec2(50, 20), 0xFF77A1B1, "A");
    drawLegacyTextRight(context, 0x4000000B, ImVec2(200, 20), 0xFF77A1B1, "AA");
    // Two advances of 8 at scale 2 give 16 wide, and the font's 10-pixel maximum glyph height at
    // scale 2 gives 20 high.
    const ImVec2 extent = measureLegacyText(context, 0x4000000B, "AA");
    EXPECT_FLOAT_EQ(extent.x, 16.0f);
    EXPECT_FLOAT_EQ(extent.y, 20.0f);
  });
  const auto g = glyphs();
  ASSERT_EQ(g.size(), 4u);
  EXPECT_FLOAT_EQ(g[0].min.x, 10.0f);
  EXPECT_FLOAT_EQ(g[0].min.y, 20.0f);
  EXPECT_FLOAT_EQ(g[0].max.y - g[0].min.y, 16.0f) << "10-pixel font at scale 2";
  EXPECT_FLOAT_EQ(g[1].max.y - g[1].min.y, 26.0f) << "body font at 32 pixels";
  // Right-aligned "AA": 8 pixels of advance each, the second ending at 200.
  EXPECT_FLOAT_EQ(g[2].min.x, 184.0f);
  EXPECT_FLOAT_EQ(g[3].min.x, 192.0f);
}

}  // namespace
}  // namespace ve

// The UI's start-up fonts and the per-frame scale.
#include "ui/legacy/ui_startup.hpp"

#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.hpp"
#include "ui/kit/dat_fonts.hpp"

namespace ve {
namespace {

class UiStartupTest : public test::UiFixture {
 protected:
  // Registers a font record with one glyph and two 8x8 sheets, whose ids come from the font id's
  // low byte: 0x40000009 uses 0x06300012 and 0x06300013. The outline sheet is only half covered.
  void addFont(uint32_t id) {
    DatFont font;
    font.id = id;
    font.maxGlyphHeight = 10;
    font.baseline = 8;
    font.glyphImageId = 0x06300000 + (id & 0xFF) * 2;
    font.outlineImageId = font.glyphImageId + 1;
    font.glyphs = {DatGlyph{'A', 0, 0, 4, 8, 0, 0, 0}};
    portal_.add(id, test::fontRecord(font));
    portal_.add(font.glyphImageId, test::coverageImage(8, 8, std::vector<uint8_t>(64, 255)));
    portal_.add(font.outlineImageId, test::coverageImage(8, 8, std::vector<uint8_t>(64, 128)));
  }
};

TEST_F(UiStartupTest, TheLegacyFontsFillEverySlot) {
  for (const uint32_t id : {0x40000008u, 0x40000009u, 0x4000000Fu}) addFont(id);
  open();
  // With all three records present, loadUiFonts returns true and fills every slot. The title slot
  // holds the font from 0x4000000F, and the body font becomes ImGui's default at a base size of
  // 16.
  EXPECT_TRUE(loadUiFonts(ui_, *cache_));
  for (ImFont* font : {ui_.bodyFont, ui_.smallFont, ui_.titleFont, ui_.plainFont}) ASSERT_NE(font, nullptr);
  EXPECT_NE(ui_.bodyFont, ui_.plainFont);
  EXPECT_STREQ(ui_.titleFont->Sources[0]->Name, "VE font 4000000F");
  EXPECT_EQ(ImGui::GetIO().FontDefault, ui_.bodyFont);
  EXPECT_FLOAT_EQ(ImGui::GetStyle().FontSizeBase, 16.0f);
}

TEST_F(UiStartupTest, AMissingFontIsReplacedByTheDefaultFontOnce) {
  addFont(0x40000009);
  open();
  // Only 0x40000009 exists, so loadUiFonts returns false. The small and title slots share one
  // default font, body and plain differ from it, and the atlas holds three fonts.
  EXPECT_FALSE(loadUiFonts(ui_, *cache_));
  ASSERT_NE(ui_.smallFont, nullptr);
  EXPECT_EQ(ui_.smallFont, ui_.titleFont);
  EXPECT_NE(ui_.bodyFont, ui_.smallFont);
  EXPECT_NE(ui_.plainFont, ui_.smallFont);
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 3) << "body, plain and one default font";
}

TEST_F(UiStartupTest, TheScaleFollowsTheViewportHeight) {
  open(ImVec2(1920, 1080));
  ImGui::GetStyle().FontSizeBase = 13.0f;
  // A 1080-pixel-high viewport gives a scale of 1.2, which is also set as the main font scale, and
  // the base size is reset from 13 to 16.
  applyUiScale(ui_);
  imgui_->frame([] {});
  EXPECT_FLOAT_EQ(ui_.scale, 1.2f);
  EXPECT_FLOAT_EQ(ImGui::GetStyle().FontScaleMain, 1.2f);
  EXPECT_FLOAT_EQ(ImGui::GetStyle().FontSizeBase, 16.0f);
  // A font pushed at a pixel size shows at that size whatever the main font scale.
  imgui_->frame([&] {
    pushFontPixels(nullptr, 24.0f);
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 24.0f);
    ImGui::PopFont();
  });
}

}  // namespace
}  // namespace ve

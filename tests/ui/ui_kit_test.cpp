// The legacy-look kit drawn into a headless Dear ImGui frame: theme, tiling, panels, capped and
// vital bars, item slots, three-slice buttons and framed windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tests/ui/ui_fixture.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {
namespace {

using test::DrawnQuad;

// A 10x8 image used for tiling and as an item icon.
constexpr uint32_t kTile = 0x06000100;

class UiKitTest : public test::UiFixture {
 protected:
  // Every piece of art must be added before open(), which writes the archives. The panel loop
  // assumes the panel ids run without gaps from kPanelTop to kPanelBottomRight.
  void SetUp() override {
    portal_.add(kTile, test::solidImage(10, 8, 0xFF808080));
    // Vital bar art: 6x16 caps, 16x16 middles, 12x12 icons.
    for (int k = 0; k < 3; ++k) {
      for (const auto* triple : {uiart::kVitalBackground[k], uiart::kVitalFill[k]}) {
        portal_.add(triple[0], test::solidImage(6, 16, 0xFF202020));
        portal_.add(triple[1], test::solidImage(16, 16, 0xFF404040));
        portal_.add(triple[2], test::solidImage(6, 16, 0xFF202020));
      }
      portal_.add(uiart::kVitalIcon[k], test::solidImage(12, 12, 0xFFFFFFFF));
    }
    for (uint32_t id = uiart::kPanelTop; id <= uiart::kPanelBottomRight; ++id) {
      portal_.add(id, test::solidImage(5, 5, 0xFFC0A050));
    }
    portal_.add(uiart::kButtonNormal, test::solidImage(64, 24, 0xFF602010));
    portal_.add(uiart::kButtonHovered, test::solidImage(64, 24, 0xFF803020));
    portal_.add(uiart::kButtonPressed, test::solidImage(64, 24, 0xFF401008));
    portal_.add(uiart::kItemSlot, test::solidImage(32, 32, 0xFF202020));
    open();
  }

  // `drawn` collects every quad in the last frame's draw lists. `images` keeps only the quads that
  // use the texture of one image id.
  std::vector<DrawnQuad> drawn() { return test::quadsOf(imgui_->lists()); }
  std::vector<DrawnQuad> images(uint32_t id) { return test::imageQuads(drawn(), textureOf(id)); }
};

TEST_F(UiKitTest, ThemeWritesTheLegacyColoursOverTheDarkStyle) {
  ImGuiStyle style;
  ImGui::StyleColorsDark(&style);
  const ImVec4 grip = style.Colors[ImGuiCol_ResizeGrip];
  applyUiTheme(style);
  // Window and child rounding are zero, and frame rounding and border are set to small fixed
  // values.
  EXPECT_EQ(style.WindowRounding, 0.0f);
  EXPECT_EQ(style.ChildRounding, 0.0f);
  EXPECT_EQ(style.FrameRounding, 2.0f);
  EXPECT_EQ(style.FrameBorderSize, 1.0f);
  struct Case {
    ImGuiCol colour;
    ImVec4 value;
  };
  const Case cases[] = {{ImGuiCol_Text, {0.94f, 0.89f, 0.76f, 1.0f}},       {ImGuiCol_WindowBg, {0.07f, 0.05f, 0.04f, 0.92f}},
                        {ImGuiCol_Border, {0.62f, 0.48f, 0.22f, 0.70f}},    {ImGuiCol_Button, {0.38f, 0.10f, 0.07f, 1.0f}},
                        {ImGuiCol_TabSelected, {0.46f, 0.30f, 0.11f, 1.0f}}, {ImGuiCol_PlotHistogram, {0.86f, 0.64f, 0.22f, 1.0f}},
                        {ImGuiCol_CheckMark, {1.0f, 0.82f, 0.36f, 1.0f}},    {ImGuiCol_ChildBg, {0.0f, 0.0f, 0.0f, 0.25f}}};
  for (const Case& c : cases) {
    const ImVec4& v = style.Colors[c.colour];
    EXPECT_FLOAT_EQ(v.x, c.value.x) << ImGui::GetStyleColorName(c.colour);
    EXPECT_FLOAT_EQ(v.y, c.value.y) << ImGui::GetStyleColorName(c.colour);
    EXPECT_FLOAT_EQ(v.z, c.value.z) << ImGui::GetStyleColorName(c.colour);
    EXPECT_FLOAT_EQ(v.w, c.value.w) << ImGui::GetStyleColorName(c.colour);
  }
  // An entry the theme does not name keeps its dark-style value.
  EXPECT_EQ(style.Colors[ImGuiCol_ResizeGrip].x, grip.x);
  EXPECT_EQ(style.Colors[ImGuiCol_ResizeGrip].w, grip.w);
}

TEST_F(UiKitTest, TilesRepeatAtTheirScaledSizeAndCutTheLastTile) {
  struct Case {
    float scale;
    ImVec2 max;
    int tiles;
    float lastU;
    float lastV;
  };
  // At scale 2 the tile becomes 20x16. A 50x20 area then needs 3 columns × 2 rows = 6 tiles, and
  // the last tile shows 10/20 = 0.5 of u and 4/16 = 0.25 of v. The third case fits exactly and
  // keeps full UVs.
  for (const Case c : {Case{1.0f, {25, 8}, 3, 0.5f, 1.0f}, Case{2.0f, {50, 20}, 6, 0.5f, 0.25f},
                       Case{1.0f, {20, 16}, 4, 1.0f, 1.0f}}) {
    ui_.scale = c.scale;
    imgui_->canvasFrame([&](ImDrawList* dl) { ui_.drawTiled(dl, kTile, ImVec2(0, 0), c.max, 0xFFFFFFFF); });
    const auto tiles = images(kTile);
    ASSERT_EQ(tiles.size(), static_cast<size_t>(c.tiles)) << c.scale;
    const DrawnQuad& first = tiles.front();
    EXPECT_FLOAT_EQ(first.max.x - first.min.x, 10 * c.scale);
    EXPECT_FLOAT_EQ(first.uvMax.x, 1.0f);
    const DrawnQuad& last = tiles.back();
    EXPECT_FLOAT_EQ(last.max.x, c.max.x);
    EXPECT_FLOAT_EQ(last.max.y, c.max.y);
    EXPECT_FLOAT_EQ(last.uvMax.x, c.lastU);
    EXPECT_FLOAT_EQ(last.uvMax.y, c.lastV);
  }
}

TEST_F(UiKitTest, VitalBarFillIsClippedToTheFractionNotSqueezed) {
  struct Case {
    float fraction;
    bool fill;
    float clipRight;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The bar spans x 100 to 300. A fraction of 0.25 clips at 100 + 50 = 150. A fraction of 3 is
  // held at 300. Zero, negative and NaN fractions draw no fill, but the background is always
  // drawn.
  for (const Case c : {Case{0.0f, false, 0}, Case{-0.5f, false, 0}, Case{nan, false, 0}, Case{0.25f, true, 150},
                       Case{1.0f, true, 300}, Case{3.0f, true, 300}}) {
    imgui_->canvasFrame([&](ImDrawList* dl) { ui_.drawVitalBar(dl, 0, ImVec2(100, 50), 200, c.fraction, nullptr); });
    const auto background = images(uiart::kVitalBackground[0][0]);
    EXPECT_EQ(background.size(), 1u) << c.fraction;
    const auto fillMiddle = images(uiart::kVitalFill[0][1]);
    EXPECT_EQ(!fillMiddle.empty(), c.fill) << c.fraction;
    if (!c.fill) continue;
    const auto fillCap = images(uiart::kVitalFill[0][0]);
    ASSERT_EQ(fillCap.size(), 1u);
    // The caps keep their aspect at the bar's height: 6x16 images on a 16-pixel bar.
    EXPECT_FLOAT_EQ(fillCap[0].max.x - fillCap[0].min.x, 6.0f);
    // The middle runs to 294, which is 300 minus the 6-pixel right cap. Its full length is drawn,
    // and the clip rectangle limits it rather than squeezing it.
    EXPECT_FLOAT_EQ(fillMiddle.back().max.x, 294.0f) << "the fill is drawn over the whole bar";
    EXPECT_FLOAT_EQ(fillMiddle.back().clip.z, std::min(c.clipRight, 300.0f)) << c.fraction;
  }
}

TEST_F(UiKitTest, VitalBarKindsPickTheirArtAndCentreTheIcon) {
  struct Case {
    uint8_t kind;
    int art;
  };
  ui_.scale = 2.0f;
  // Kind 7 is outside 0–2 and is expected to use art 2.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 2}}) {
    imgui_->canvasFrame([&](ImDrawList* dl) { ui_.drawVitalBar(dl, c.kind, ImVec2(0, 0), 200, 0.5f, "5 / 10"); });
    EXPECT_EQ(images(uiart::kVitalBackground[c.art][1]).empty(), false) << int(c.kind);
    const auto icon = images(uiart::kVitalIcon[c.art]);
    ASSERT_EQ(icon.size(), 1u) << int(c.kind);
    EXPECT_EQ(icon[0].colour, 0x96FFFFFFu);
    // At scale 2 the bar is 32 high and the 12-pixel icon is 24. Centring it gives x (200 − 24) /
    // 2 = 88 and y 4. Its colour has alpha 0x96, not full.
    EXPECT_FLOAT_EQ(icon[0].min.x, (200 - 24) / 2.0f);
    EXPECT_FLOAT_EQ(icon[0].min.y, (32 - 24) / 2.0f);
    // The label "5 / 10" is drawn, and drawnText drops its spaces.
    EXPECT_EQ(test::drawnText(imgui_->lists()), "5/10");
  }
}

// A width of 10 is less than the two 6-pixel caps together, so no middle is drawn.
TEST_F(UiKitTest, ANarrowBarStillDrawsBothCapsAndNoMiddle) {
  imgui_->canvasFrame(
      [&](ImDrawList* dl) { ui_.drawBar(dl, uiart::kVitalBackground[1], ImVec2(0, 0), ImVec2(10, 16), 0xFFFFFFFF); });
  EXPECT_EQ(images(uiart::kVitalBackground[1][0]).size(), 1u);
  EXPECT_EQ(images(uiart::kVitalBackground[1][2]).size(), 1u);
  EXPECT_TRUE(images(uiart::kVitalBackground[1][1]).empty());
}

TEST_F(UiKitTest, ExperienceBarTintsItsFillAndHasNoIcon) {
  imgui_->canvasFrame([&](ImDrawList* dl) { ui_.drawXpBar(dl, ImVec2(0, 0), 300, 0.5f); });
  const auto fill = images(uiart::kVitalFill[2][1]);
  ASSERT_FALSE(fill.empty());
  // The experience bar reuses art set 2 with a tint. Half of 300 clips at 150.
  EXPECT_EQ(fill[0].colour, 0xFFFF8CC8u);
  EXPECT_FLOAT_EQ(fill[0].clip.z, 150.0f);
  EXPECT_TRUE(images(uiart::kVitalIcon[2]).empty());
  imgui_->canvasFrame([&](ImDrawList* dl) { ui_.drawXpBar(dl, ImVec2(0, 0), 300, 0.0f); });
  EXPECT_TRUE(images(uiart::kVitalFill[2][1]).empty());
}

TEST_F(UiKitTest, PanelFillsOnlyWithAColourAndFramesWithTiledEdges) {
  ui_.scale = 2.0f;
  for (const ImU32 fill : {0u, 0xE40A0C10u}) {
    // At scale 2 the 5-pixel corners become 10, so the top-left corner ends at 10 + 10 = 20. A
    // fill of 0 draws no fill quad.
    imgui_->canvasFrame([&](ImDrawList* dl) { ui_.drawPanel(dl, ImVec2(10, 10), ImVec2(110, 60), fill); });
    const auto quads = drawn();
    const auto filled =
        std::count_if(quads.begin(), quads.end(), [](const DrawnQuad& q) { return q.colour == 0xE40A0C10u; });
    EXPECT_EQ(filled, fill ? 1 : 0);
    const auto topLeft = images(uiart::kPanelTopLeft);
    ASSERT_EQ(topLeft.size(), 1u);
    EXPECT_FLOAT_EQ(topLeft[0].max.x, 20.0f);
    // The top edge spans L..R in 10-pixel tiles: (100 - 20) / 10.
    EXPECT_EQ(images(uiart::kPanelTop).size(), 8u);
  }
}

TEST_F(UiKitTest, ItemSlotDrawsUnderlayIconAndHighlight) {
  // A 40-pixel slot at (5,5), drawn highlighted, with kTile as the icon tinted by the last
  // argument.
  imgui_->canvasFrame([&](ImDrawList* dl) { ui_.drawItemSlot(dl, ImVec2(5, 5), 40, kTile, true, 0xFF0000FF); });
  ASSERT_EQ(images(uiart::kItemSlot).size(), 1u);
  const auto icon = images(kTile);
  ASSERT_EQ(icon.size(), 1u);
  EXPECT_EQ(icon[0].colour, 0xFF0000FFu);
  bool outline = false;
  for (const ImDrawList* list : imgui_->lists()) {
    // The highlight is found by vertex colour, because the outline is not an image quad.
    for (const ImDrawVert& v : list->VtxBuffer) outline |= v.col == 0xFF5AD6FFu;
  }
  EXPECT_TRUE(outline);
}

TEST_F(UiKitTest, ButtonsSliceTheirArtAndGreyOutWhenDisabled) {
  const auto draw = [&](bool enabled, bool* clicked) {
    return [=, this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::Begin("##buttons", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ImGui::SetCursorScreenPos(ImVec2(100, 100));
      if (ui_.button("##ok", "OK", ImVec2(120, 30), enabled)) *clicked = true;
      ImGui::End();
    };
  };
  for (const bool enabled : {true, false}) {
    bool clicked = false;
    // The first frame gives the window its place, and the second presses at (150,110), inside the
    // 120x30 button at (100,100). Only the enabled button reports the click.
    imgui_->frame(draw(enabled, &clicked));
    imgui_->click(ImVec2(150, 110), draw(enabled, &clicked));
    EXPECT_EQ(clicked, enabled);
    // Under the mouse, the enabled button shows its hovered art. The disabled one keeps the normal
    // art and is tinted grey.
    const auto slices = images(enabled ? uiart::kButtonHovered : uiart::kButtonNormal);
    ASSERT_EQ(slices.size(), 3u) << enabled;
    // Caps of 8 image pixels: u = 8 / 64, width 30 x 8 / 24 on screen.
    EXPECT_FLOAT_EQ(slices[0].uvMax.x, 0.125f);
    EXPECT_FLOAT_EQ(slices[0].max.x - slices[0].min.x, 10.0f);
    EXPECT_FLOAT_EQ(slices[1].uvMin.x, 0.125f);
    EXPECT_FLOAT_EQ(slices[2].uvMin.x, 0.875f);
    EXPECT_EQ(slices[0].colour, enabled ? 0xFFFFFFFFu : 0xFF787878u);
    ImU32 labelColour = 0;
    for (const DrawnQuad& q : drawn()) {
      if (q.fontAtlas) labelColour = q.colour;
    }
    EXPECT_EQ(labelColour, enabled ? 0xFFBEECFFu : 0xFF788C96u);
    EXPECT_EQ(test::drawnText(imgui_->lists()), "OK");
  }
}

TEST_F(UiKitTest, HeadingsShowTheirTextAsItIsInGold) {
  const auto draw = [&] {
    ImGui::Begin("##heading", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    // The string contains % signs and must be drawn literally. drawnText then shows it without
    // spaces.
    ui_.heading("50% of %s and %d");  // a name from outside is never a format
    ImGui::End();
  };
  imgui_->frame(draw);  // a new window shows from its second frame
  imgui_->frame(draw);
  EXPECT_EQ(test::drawnText(imgui_->lists()), "50%of%sand%d");
  ImU32 colour = 0;
  for (const DrawnQuad& q : drawn()) {
    if (q.fontAtlas) colour = q.colour;
  }
  EXPECT_EQ(colour, ImGui::GetColorU32(ImVec4(1.0f, 0.86f, 0.45f, 1.0f)));
}

TEST_F(UiKitTest, FramedWindowOfAutomaticSizeIsFramedAtTheSizeImGuiGives) {
  ImVec2 size;
  const auto draw = [&] {
    // Size 0 means the window sizes itself. A pivot of 0.5 centres it on (400,300).
    ui_.beginPanel("##panel", ImVec2(400, 300), ImVec2(0, 0), ImVec2(0.5f, 0.5f), 0);
    ImGui::Dummy(ImVec2(200, 100));
    size = ImGui::GetWindowSize();
    ImGui::End();
  };
  imgui_->frame(draw);
  imgui_->frame(draw);
  // Padding 14 x 12 around the content.
  EXPECT_FLOAT_EQ(size.x, 228.0f);
  EXPECT_FLOAT_EQ(size.y, 124.0f);
  const auto corner = images(uiart::kPanelBottomRight);
  ASSERT_EQ(corner.size(), 1u);
  // 228 / 2 = 114 and 124 / 2 = 62, so the bottom-right corner art ends at the window's own
  // corner.
  EXPECT_FLOAT_EQ(corner[0].max.x, 400 + 114.0f);
  EXPECT_FLOAT_EQ(corner[0].max.y, 300 + 62.0f);
}

TEST(UiKitGrid, ColumnsAreTheWholeCellsThatFitTheWidth) {
  struct Case {
    float width, cell, gap;
    int32_t columns;
  };
  // The expected counts agree with floor((width + gap) / (cell + gap)) with a floor of 1. For
  // example, 460 gives 464.8 / 40 = 11.62, so 11. Widths that are NaN or not positive, or a cell
  // of zero, give 1, and an infinite width gives 65536.
  const Case cases[] = {
      {460.0f, 35.2f, 4.8f, 11},  // 11 x 35.2 + 10 x 4.8 = 435.2
      {435.2f, 35.2f, 4.8f, 11},  // an exact fit
      {435.1f, 35.2f, 4.8f, 10},
      {574.0f, 44.0f, 6.0f, 11},
      {44.0f, 44.0f, 6.0f, 1},
      {10.0f, 44.0f, 6.0f, 1},  // narrower than a cell: still one
      {0.0f, 44.0f, 6.0f, 1},
      {-50.0f, 44.0f, 6.0f, 1},
      {500.0f, 0.0f, 0.0f, 1},
      {std::numeric_limits<float>::quiet_NaN(), 44.0f, 6.0f, 1},
      {std::numeric_limits<float>::infinity(), 44.0f, 6.0f, 65536},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gridColumns(c.width, c.cell, c.gap), c.columns) << c.width << " " << c.cell << " " << c.gap;
}

}  // namespace
}  // namespace ve

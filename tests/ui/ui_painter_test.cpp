// Painting element trees: media by visual state, sizes from images, tiling, recorded rectangles,
// overrides by scoped and bare keys, text placement, wrapping and colours, and legacy buttons.
#include "ui/legacy/ui_painter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/ui/ui_fixture.hpp"
#include "ui/kit/dat_fonts.hpp"

namespace ve {
namespace {

using test::DrawnQuad;

constexpr uint32_t kPainterFontId = 0x40000009;
// Image ids for media. SetUp backs kOwn, kNormal, kHover and kOther with 20x10 white images, so an
// element without a size of its own takes 20x10 from them.
constexpr uint32_t kOwn = 0x06000001;
constexpr uint32_t kNormal = 0x06000002;
constexpr uint32_t kHover = 0x06000003;
constexpr uint32_t kOther = 0x06000004;
constexpr uint32_t kSmall = 0x06000005;  // 10x10

// A media description with type 5, the image in value and the drawing mode in value2. Mode 2 is
// the tiling mode used by the tiling tests.
UiMediaDesc media(uint32_t image, uint32_t mode = 0) {
  UiMediaDesc m;
  m.type = 5;
  m.value = image;
  m.value2 = mode;
  return m;
}

// An element with its box relative to its parent. A zero width or height lets the first image
// supply the size, as the sizing test checks.
UiElement element(uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  UiElement e;
  e.id = id;
  e.x = x;
  e.y = y;
  e.width = w;
  e.height = h;
  return e;
}

class UiPainterTest : public test::UiFixture {
 protected:
  void SetUp() override {
    for (const uint32_t id : {kOwn, kNormal, kHover, kOther}) portal_.add(id, test::solidImage(20, 10, 0xFFFFFFFF));
    portal_.add(kSmall, test::solidImage(10, 10, 0xFFFFFFFF));
    // 'A': 4x8 at (0, 0), advance 4, one row below the cell's top; design height 10.
    DatFont font;
    font.id = kPainterFontId;
    font.maxGlyphHeight = 10;
    font.baseline = 8;
    font.glyphImageId = 0x06300000;
    font.outlineImageId = 0x06300001;
    // The space glyph has no pixels, only spacing.
    font.glyphs = {DatGlyph{'A', 0, 0, 4, 8, 0, 0, 1}, DatGlyph{' ', 0, 0, 0, 0, 2, 2, 0}};
    portal_.add(kPainterFontId, test::fontRecord(font));
    // Fully covered 8x8 sheets for glyphs and outline, so every glyph quad samples solid coverage.
    portal_.add(font.glyphImageId, test::coverageImage(8, 8, std::vector<uint8_t>(64, 255)));
    portal_.add(font.outlineImageId, test::coverageImage(8, 8, std::vector<uint8_t>(64, 255)));
    open();
    painter_ = std::make_unique<UiPainter>(nullptr, &ui_);
    // The font is loaded and registered at 10 pixels, its design height, so glyph geometry in the
    // text tests is one to one: ten A's measure 40 pixels.
    font_ = loadDatFont(ImGui::GetIO().Fonts, *cache_, kPainterFontId, 10.0f, false);
    ASSERT_NE(font_, nullptr);
    painter_->fonts[kPainterFontId] = UiPainterFont{font_, 10.0f};
  }

  // One frame drawing the root's children with the given state.
  void paint(const UiElement& root) {
    // drawChildren records rectangles into state_ as it paints, so later findRect calls read this
    // frame's results.
    imgui_->canvasFrame([&](ImDrawList* dl) { painter_->drawChildren(dl, root, state_); });
  }
  // Quads drawn with the texture of one image id, in draw order.
  std::vector<DrawnQuad> images(uint32_t id) { return test::imageQuads(test::quadsOf(imgui_->lists()), textureOf(id)); }
  std::vector<DrawnQuad> glyphs() {
    std::vector<DrawnQuad> out;
    for (const DrawnQuad& q : test::quadsOf(imgui_->lists())) {
      // Glyphs are the quads drawn from the font atlas, whatever their colour or clip.
      if (q.fontAtlas) out.push_back(q);
    }
    return out;
  }

  std::unique_ptr<UiPainter> painter_;
  ImFont* font_ = nullptr;
  // Screen state the painter reads (visual states, hidden keys, offsets, overrides, origin, scale,
  // default font) and writes (rectangles). Tests reset it with UiScreenState{} between cases.
  UiScreenState state_;
};

TEST_F(UiPainterTest, MediaFollowTheVisualStateWithTheirFallbacks) {
  UiElement withOwn = element(1, 0, 0, 20, 10);
  withOwn.media = {media(kOwn)};
  withOwn.states = {{kUiStateNormal, {media(kNormal)}}, {kUiStateHovered, {}}, {7, {media(kOther)}}};
  UiElement bare = element(2, 0, 20, 20, 10);
  bare.states = {{kUiStateNormal, {media(kNormal)}}, {7, {media(kOther)}}};
  UiElement firstOnly = element(3, 0, 40, 20, 10);
  firstOnly.states = {{5, {media(kHover)}}};
  UiElement root;
  root.children = {withOwn, bare, firstOnly};

  struct Case {
    uint32_t element;
    uint32_t visual;
    uint32_t image;  // 0: nothing drawn
  };
  // Element 1 shows its state image in state 7, and its own media in the empty hovered state or in
  // state 0. Element 2 shows the normal image when hovered or in 0, its state image in 7, and
  // nothing in the unlisted state 13. Element 3 shows its only state's image in 0 and nothing in
  // 13.
  const Case cases[] = {{1, 7, kOther},  {1, kUiStateHovered, kOwn}, {1, 0, kOwn},    {2, kUiStateHovered, kNormal},
                        {2, 13, 0},      {2, 7, kOther},             {2, 0, kNormal}, {3, 0, kHover},
                        {3, 13, 0}};
  for (const Case& c : cases) {
    state_ = UiScreenState{};
    // Visual states are keyed by the bare key uiKey(0, id), since these elements sit directly
    // under the root.
    state_.visualStates[uiKey(0, c.element)] = c.visual;
    paint(root);
    // Elements are stacked 20 pixels apart, so element 3's quads start at y 40. Only quads on that
    // row belong to the case.
    const float top = static_cast<float>((c.element - 1) * 20);
    int found = 0;
    for (const uint32_t image : {kOwn, kNormal, kHover, kOther}) {
      for (const DrawnQuad& q : images(image)) {
        if (q.min.y == top) {
          ++found;
          EXPECT_EQ(image, c.image) << c.element << " in " << c.visual;
        }
      }
    }
    // There must be exactly one quad on the row when an image is expected, and none when the case
    // expects 0.
    EXPECT_EQ(found, c.image ? 1 : 0) << c.element << " in " << c.visual;
  }
}

TEST_F(UiPainterTest, SizesComeFromTheFirstImageAndRectanglesAreRecordedTwice) {
  UiElement parent = element(0x100, 10, 20, 0, 0);
  parent.media = {media(kOwn)};
  UiElement child = element(0x200, 5, 5, 0, 0);
  parent.children = {child};
  UiElement root;
  root.children = {parent};
  // With origin (100, 50) and scale 2, the parent at (10, 20) lands at x 120. Its 20x10 image then
  // spans x 120 to 160 and ends at y 50 + 20*2 + 10*2 = 110.
  state_.originX = 100;
  state_.originY = 50;
  state_.scale = 2;
  paint(root);
  const auto own = images(kOwn);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_FLOAT_EQ(own[0].min.x, 120);
  EXPECT_FLOAT_EQ(own[0].max.x, 160);
  EXPECT_FLOAT_EQ(own[0].max.y, 110);
  // The parent's rectangle is recorded under its bare key, with the same right edge as its image.
  const auto rect = state_.findRect(uiKey(0, 0x100));
  ASSERT_TRUE(rect);
  EXPECT_FLOAT_EQ(rect->x1, 160);
  // A child without a size or image is recorded with size 0 under both keys.
  const auto scoped = state_.findRect(uiKey(0x100, 0x200));
  const auto bare = state_.findRect(uiKey(0, 0x200));
  ASSERT_TRUE(scoped && bare);
  // The child's position adds to the parent's: 100 + (10 + 5) * 2 = 130.
  EXPECT_FLOAT_EQ(scoped->x0, 100 + 15 * 2);
  EXPECT_FLOAT_EQ(scoped->x1, scoped->x0);
  // A scoped key is recorded only for the element's actual parent.
  EXPECT_FALSE(state_.findRect(uiKey(0x999, 0x200)));
}

TEST_F(UiPainterTest, TilingModeRepeatsSmallImagesInsideAClip) {
  // 25 wide with a 10x10 tile gives copies at x 0, 10 and 20; the third is drawn whole and clipped
  // at 25. The 8x8 element is smaller than the tile, so it gets one stretched quad, four quads in
  // all.
  UiElement tiled = element(1, 0, 0, 25, 10);
  tiled.media = {media(kSmall, 2)};
  UiElement stretched = element(2, 0, 20, 8, 8);
  stretched.media = {media(kSmall, 2)};
  UiElement root;
  root.children = {tiled, stretched};
  paint(root);
  const auto quads = images(kSmall);
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_FLOAT_EQ(quads[2].min.x, 20);
  EXPECT_FLOAT_EQ(quads[2].max.x, 30) << "a whole copy, cut by the clip";
  EXPECT_FLOAT_EQ(quads[2].clip.z, 25);
  EXPECT_FLOAT_EQ(quads[3].max.x - quads[3].min.x, 8) << "larger than the target: stretched";
}

TEST_F(UiPainterTest, TilingDrawsOnlyTheCopiesThatShowOnScreen) {
  // 100 x 100 copies, of which only the last reaches the screen's top-left corner.
  UiElement offScreen = element(1, -990, -990, 1000, 1000);
  offScreen.media = {media(kSmall, 2)};
  UiElement root;
  root.children = {offScreen};
  paint(root);
  auto quads = images(kSmall);
  // Copy 99 starts at -990 + 99*10 = 0. Every earlier copy ends left of or above the screen.
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].min.x, 0);
  EXPECT_FLOAT_EQ(quads[0].min.y, 0);
  EXPECT_FLOAT_EQ(quads[0].max.x, 10);
  EXPECT_FLOAT_EQ(quads[0].max.y, 10);

  // A layout record may make an element as wide as it likes: the copies stop at the screen's edge.
  UiElement endless = element(2, 0, 0, INT32_MAX, 10);
  endless.media = {media(kSmall, 2)};
  root.children = {endless};
  paint(root);
  quads = images(kSmall);
  // 1600 / 10 = 160 copies, the last one starting at 1590.
  ASSERT_EQ(quads.size(), 160u) << "a 1600 pixel wide screen";
  EXPECT_FLOAT_EQ(quads.back().min.x, 1590);
}

TEST_F(UiPainterTest, HiddenElementsTakeTheirChildrenAndBareKeysReachNestedElements) {
  UiElement parent = element(0x100, 0, 0, 20, 10);
  parent.media = {media(kOwn)};
  UiElement child = element(0x200, 0, 20, 20, 10);
  child.media = {media(kNormal)};
  parent.children = {child};
  UiElement root;
  root.children = {parent};

  // Hiding the parent by its bare key skips its whole subtree. Neither image is drawn and no
  // rectangle is recorded for the child.
  state_.hidden.insert(uiKey(0, 0x100));
  paint(root);
  EXPECT_TRUE(images(kOwn).empty());
  EXPECT_TRUE(images(kNormal).empty());
  EXPECT_FALSE(state_.findRect(uiKey(0, 0x200)));

  // An offset under either the child's bare key or its key scoped to its real parent moves it by
  // (3, 4), from (0, 20) to (3, 24).
  for (const uint64_t key : {uiKey(0, 0x200), uiKey(0x100, 0x200)}) {
    state_ = UiScreenState{};
    state_.offsets[key] = UiOffset{3, 4};
    paint(root);
    ASSERT_EQ(images(kNormal).size(), 1u);
    EXPECT_FLOAT_EQ(images(kNormal)[0].min.x, 3);
    EXPECT_FLOAT_EQ(images(kNormal)[0].min.y, 24);
  }
  state_ = UiScreenState{};
  state_.offsets[uiKey(0x300, 0x200)] = UiOffset{3, 4};  // under another parent
  paint(root);
  // The offset under another parent's scoped key is ignored, so the child stays at x 0.
  EXPECT_FLOAT_EQ(images(kNormal)[0].min.x, 0);
}

TEST_F(UiPainterTest, TextWrapsOnlyWhenWiderByMoreThanOnePixel) {
  // Ten A's are 40 pixels wide at the font's own height.
  for (const int32_t width : {39, 38}) {
    // At 39 the 40-pixel text is one pixel too wide and still stays on one line. At 38 it is two
    // pixels too wide and wraps.
    UiElement box = element(1, 100, 100, width, 40);
    box.fontId = kPainterFontId;
    UiElement root;
    root.children = {box};
    state_ = UiScreenState{};
    // The text comes from an override keyed by the element's bare key, since the element has no
    // text of its own here.
    state_.textOverrides[uiKey(0, 1)] = "AAAAAAAAAA";
    paint(root);
    const auto g = glyphs();
    ASSERT_EQ(g.size(), 10u) << width;
    if (width == 39) {
      // A single line is centred: floor(100 + (39 - 40) / 2) = floor(99.5) = 99.
      EXPECT_FLOAT_EQ(g[0].min.x, std::floor(100 + (width - 40) / 2.0f));
      EXPECT_FLOAT_EQ(g[9].min.y, g[0].min.y) << "one line";
    } else {
      EXPECT_FLOAT_EQ(g[0].min.x, 108) << "8 x 6 inset";
      // Wrapped text starts at the top inset of 6 plus the glyph's one-row offset. The clip's
      // right edge is the element's right edge, 100 + 38 = 138.
      EXPECT_FLOAT_EQ(g[0].min.y, 100 + 6 + 1);
      EXPECT_FLOAT_EQ(g[0].clip.z, 138);
    }
  }
}

TEST_F(UiPainterTest, TextIsPlacedByJustificationAndColouredByPrecedence) {
  struct Case {
    uint8_t h;
    uint8_t v;
    bool icon;
    bool textX;
    float x;
    float y;
  };
  // A 100x40 element at (0, 0); "AA" is 8 wide and 10 high.
  const Case cases[] = {{0, 0, false, false, 46, 15}, {2, 2, false, false, 4, 0},  {2, 3, true, false, 24, 30},
                        {3, 0, false, false, 88, 15}, {3, 0, false, true, 12, 15}};
  // Centred in both axes gives (100 - 8) / 2 = 46 and (40 - 10) / 2 = 15. Justification 2 gives a
  // 4-pixel inset at the left and 0 at the top. Justification 3 across gives 100 - 8 - 4 = 88, and
  // down gives 40 - 10 = 30. An icon child pushes left-justified text to 24, and a textX entry of
  // 12 replaces the computed x.
  for (const Case& c : cases) {
    UiElement box = element(1, 0, 0, 100, 40);
    box.fontId = kPainterFontId;
    box.hJustify = c.h;
    box.vJustify = c.v;
    if (c.icon) box.children = {element(2, 0, 0, 10, 10)};
    UiElement root;
    root.children = {box};
    state_ = UiScreenState{};
    state_.textOverrides[uiKey(0, 1)] = "AA";
    if (c.textX) state_.textX[uiKey(0, 1)] = 12;
    paint(root);
    const auto g = glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[0].min.x, c.x) << int(c.h) << "/" << int(c.v);
    // Each glyph sits one row below its cell, hence the + 1.
    EXPECT_FLOAT_EQ(g[0].min.y, c.y + 1) << int(c.h) << "/" << int(c.v);
  }

  struct Colour {
    uint32_t own;
    bool override;
    uint32_t visual;
    ImU32 shown;
  };
  // With no own colour the text gets 0xFFAAE6FF. An own colour of 0xFF102030 shows as 0xFF302010,
  // with its lowest and third bytes exchanged. A colour override shows unchanged and beats the own
  // colour, and visual state 13 beats both with 0xFF647078.
  for (const Colour c : {Colour{0, false, 0, 0xFFAAE6FF}, Colour{0xFF102030, false, 0, 0xFF302010},
                         Colour{0xFF102030, true, 0, 0xFF00FF00}, Colour{0xFF102030, true, 13, 0xFF647078}}) {
    UiElement box = element(1, 0, 0, 100, 40);
    box.fontId = kPainterFontId;
    box.colour = c.own;
    UiElement root;
    root.children = {box};
    state_ = UiScreenState{};
    state_.textOverrides[uiKey(0, 1)] = "A";
    if (c.override) state_.colourOverrides[uiKey(0, 1)] = 0xFF00FF00;
    if (c.visual) state_.visualStates[uiKey(0, 1)] = c.visual;
    paint(root);
    ASSERT_EQ(glyphs().size(), 1u);
    EXPECT_EQ(glyphs()[0].colour, c.shown);
  }
}

TEST_F(UiPainterTest, ElementsOfAnySizeFromALayoutPlaceTheirText) {
  // Left-justified past an icon in an element as wide as a layout record may ask for.
  UiElement wide = element(1, 0, 0, INT32_MAX, 40);
  wide.fontId = kPainterFontId;
  wide.hJustify = 2;
  wide.children = {element(2, 0, 0, 10, 10)};
  UiElement root;
  root.children = {wide};
  state_.textOverrides[uiKey(0, 1)] = "AA";
  // Even at a width of INT32_MAX, left-justified text lands at the same 24 as in a 100-pixel
  // element.
  paint(root);
  ASSERT_EQ(glyphs().size(), 2u);
  EXPECT_FLOAT_EQ(glyphs()[0].min.x, 24) << "10 + 14 past the icon";

  // A width below zero takes its image's; a scroll bar child far right of it reserves nothing odd.
  UiElement narrow = element(1, 0, 0, INT32_MIN, 0);
  narrow.fontId = kPainterFontId;
  narrow.media = {media(kOwn)};
  UiElement bar = element(3, 1, 0, 4, 10);
  bar.type = 11;
  narrow.children = {bar};
  root.children = {narrow};
  state_ = UiScreenState{};
  state_.textOverrides[uiKey(0, 1)] = "AAAAAAAAAA";
  paint(root);
  ASSERT_FALSE(glyphs().empty());
  EXPECT_FLOAT_EQ(glyphs()[0].clip.z, 20) << "wrapped inside the 20 pixel image";
}

TEST_F(UiPainterTest, AFontThatDidNotLoadFallsBackToTheScreenDefault) {
  UiElement box = element(1, 0, 0, 200, 60);
  box.fontId = 0x4000000B;  // never loaded
  UiElement root;
  root.children = {box};
  state_.scale = 2;
  // The id has no registered font, so the screen's default font and size are used, and the size is
  // multiplied by the scale.
  state_.defaultFont = font_;
  state_.defaultSize = 16;
  state_.textOverrides[uiKey(0, 1)] = "A";
  paint(root);
  ASSERT_EQ(glyphs().size(), 1u);
  // Drawn at 16 x 2 pixels: the 8-row glyph of a 10-pixel font becomes 26 rows.
  EXPECT_FLOAT_EQ(glyphs()[0].max.y - glyphs()[0].min.y, 26);
  // Cleared state has no default font either, so nothing can be drawn.
  state_ = UiScreenState{};
  state_.textOverrides[uiKey(0, 1)] = "A";
  paint(root);
  EXPECT_TRUE(glyphs().empty()) << "no font at all draws no text";
}

TEST_F(UiPainterTest, LegacyButtonsWriteTheStateShownFromTheNextFrame) {
  UiElement box = element(1, 100, 100, 50, 20);
  box.media = {media(kOwn)};
  box.states = {{kUiStateNormal, {media(kNormal)}}, {kUiStateHovered, {media(kHover)}}};
  UiElement root;
  root.children = {box};
  bool clicked = false;
  // Each frame paints first and runs legacyButton afterwards, so the visual state the button
  // writes is painted only in the next frame. Rects are cleared first so the button sees this
  // frame's rectangle.
  auto frame = [&](bool enabled) {
    return [&, enabled] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(800, 600));
      ImGui::Begin("##screen", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      state_.rects.clear();
      painter_->drawChildren(ImGui::GetWindowDrawList(), root, state_);
      clicked |= legacyButton("##b", uiKey(0, 1), state_, enabled, false);
      ImGui::End();
    };
  };
  // A key with no recorded rectangle gives no click and writes no visual state.
  EXPECT_FALSE(legacyButton("##none", uiKey(0, 42), state_, true, false));
  EXPECT_TRUE(state_.visualStates.empty());

  imgui_->frame(frame(true));
  EXPECT_EQ(state_.visualStates.at(uiKey(0, 1)), kUiStateNormal);
  // (120, 110) lies inside the 50x20 box at (100, 100).
  imgui_->mouseTo(ImVec2(120, 110));
  imgui_->frame(frame(true));
  EXPECT_EQ(state_.visualStates.at(uiKey(0, 1)), kUiStateHovered);
  imgui_->frame(frame(true));
  // The hovered state written in the previous frame is painted now.
  EXPECT_EQ(images(kHover).size(), 1u) << "the hovered look, one frame later";
  imgui_->mouseButton(true);
  imgui_->frame(frame(true));
  EXPECT_EQ(state_.visualStates.at(uiKey(0, 1)), kUiStatePressed);
  imgui_->mouseButton(false);
  imgui_->frame(frame(true));
  // The click is reported once the button is released over the box.
  EXPECT_TRUE(clicked);

  clicked = false;
  // A disabled button reports no click and shows the disabled state.
  imgui_->click(ImVec2(120, 110), frame(false));
  EXPECT_FALSE(clicked);
  EXPECT_EQ(state_.visualStates.at(uiKey(0, 1)), kUiStateDisabled);

  // Selected shows pressed even without the pointer.
  imgui_->mouseTo(ImVec2(700, 500));
  imgui_->frame([&] {
    ImGui::Begin("##screen");
    state_.rects.clear();
    painter_->drawChildren(ImGui::GetWindowDrawList(), root, state_);
    // The last argument selects the button. With the pointer at (700, 500), outside the box, it
    // still shows pressed.
    legacyButton("##b", uiKey(0, 1), state_, true, true);
    ImGui::End();
  });
  EXPECT_EQ(state_.visualStates.at(uiKey(0, 1)), kUiStatePressed);
}

}  // namespace
}  // namespace ve

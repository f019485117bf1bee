// Text placement helpers, drawn in the headless Dear ImGui harness.
#include "ui/kit/ui_context.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/imgui_harness.hpp"

namespace ve {
namespace {

// The box starts inverted, so the first glyph quad sets all four sides. `glyphs` counts the quads
// that were used.
struct Extent {
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  size_t glyphs = 0;
};

Extent glyphExtent(const test::ImGuiHarness& harness) {
  Extent e;
  for (const test::DrawnQuad& q : test::quadsOf(harness.lists())) {
    // Only font-atlas quads whose u range is not empty count as glyphs. Other quads drawn in the
    // frame are left out.
    if (!q.fontAtlas || q.uvMin.x == q.uvMax.x) continue;
    ++e.glyphs;
    e.left = std::min(e.left, q.min.x);
    e.right = std::max(e.right, q.max.x);
    e.top = std::min(e.top, q.min.y);
    e.bottom = std::max(e.bottom, q.max.y);
  }
  return e;
}

// With a 180 wrap width centred on x 400, glyphs must fall between 310 and 490, with one pixel of
// slack on each side.
TEST(CentredWrappedText, StaysInsideItsWidthAroundTheCentre) {
  test::ImGuiHarness harness;
  const ImVec2 centre(400, 300);
  const float size = 16.0f;
  const float wrap = 180.0f;
  struct Case {
    const char* text;
    int lines;
  };
  const Case cases[] = {{"15% less damage taken for the rest of the run", 2},
                        {"Restore all health and mana and then some more of both", 2},
                        {"Short", 1}};
  for (const Case& c : cases) {
    harness.canvasFrame([&](ImDrawList* dl) {
      drawTextCenteredWrapped(dl, nullptr, size, centre, wrap, 0xFFFFFFFF, c.text);
    });
    const Extent e = glyphExtent(harness);
    ASSERT_GT(e.glyphs, 0u) << c.text;
    EXPECT_GE(e.left, centre.x - wrap / 2.0f - 1.0f) << c.text;
    EXPECT_LE(e.right, centre.x + wrap / 2.0f + 1.0f) << c.text;
    // The block is centred on the point and has as many lines as the text needs.
    EXPECT_NEAR((e.left + e.right) / 2.0f, centre.x, 8.0f) << c.text;
    EXPECT_GT(e.top, centre.y - size * static_cast<float>(c.lines) / 2.0f - size) << c.text;
    EXPECT_LT(e.bottom, centre.y + size * static_cast<float>(c.lines) / 2.0f + size / 2.0f) << c.text;
    EXPECT_GT(e.bottom - e.top, size * static_cast<float>(c.lines - 1)) << c.text;
    // drawnText leaves out spaces, so the expected string is the input with its spaces removed.
    EXPECT_EQ(test::drawnText(harness.lists()), [&] {
      std::string s = c.text;
      s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
      return s;
    }()) << "every character is drawn";
  }
}

// The text fits inside 272, so the wrapped call must give the same glyph count and exactly the
// same left and top as the plain centred call. The odd fractional centre makes any difference in
// rounding show up.
TEST(CentredWrappedText, ALineThatFitsIsDrawnAsCentredTextIs) {
  test::ImGuiHarness harness;
  const ImVec2 centre(321.5f, 207.25f);
  harness.canvasFrame([&](ImDrawList* dl) { drawTextCentered(dl, nullptr, 16.0f, centre, 0xFFFFFFFF, "+10 Focus"); });
  const Extent plain = glyphExtent(harness);
  harness.canvasFrame(
      [&](ImDrawList* dl) { drawTextCenteredWrapped(dl, nullptr, 16.0f, centre, 272.0f, 0xFFFFFFFF, "+10 Focus"); });
  const Extent wrapped = glyphExtent(harness);
  ASSERT_GT(plain.glyphs, 0u);
  EXPECT_EQ(wrapped.glyphs, plain.glyphs);
  EXPECT_EQ(wrapped.left, plain.left);
  EXPECT_EQ(wrapped.top, plain.top);
}

}  // namespace
}  // namespace ve

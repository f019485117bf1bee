// Name labels over other players: projected with the frame's camera, kept only in view.
#include "ui/pit/name_label.hpp"

#include <gtest/gtest.h>

#include "platform/gfx_math.hpp"

namespace ve {
namespace {

class NameLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Looking along +x from the origin, z up, 90 degrees of view on a square area.
    const float eye[3] = {0, 0, 0};
    const float at[3] = {1, 0, 0};
    const float up[3] = {0, 0, 1};
    float view[16];
    float proj[16];
    gfx::mtxLookAt(view, eye, at, up);
    gfx::mtxProj(proj, 90.0f, 1.0f, 0.1f, 100.0f, true);
    gfx::mtxMul(viewProj, view, proj);
  }

  bool at(float x, float y, float z) { return nameLabelPosition(viewProj, x, y, z, area, sx, sy); }

  float viewProj[16];
  ScreenArea area{100.0f, 50.0f, 800.0f, 800.0f};
  float sx = -1.0f, sy = -1.0f;
};

TEST_F(NameLabelTest, AheadIsOnScreen) {
  ASSERT_TRUE(at(10, 0, 0));
  EXPECT_NEAR(sx, 500.0f, 1e-3f);
  EXPECT_NEAR(sy, 450.0f, 1e-3f);
  // Up is up on screen (smaller y).
  ASSERT_TRUE(at(10, 0, 5));
  EXPECT_NEAR(sy, 450.0f - 200.0f, 1e-2f);
}

TEST_F(NameLabelTest, BehindOrFarOffScreenGetsNoLabel) {
  EXPECT_FALSE(at(-10, 0, 0));     // behind the camera
  EXPECT_FALSE(at(0.05f, 0, 0));   // w not above 0.1
  EXPECT_FALSE(at(10, 0, 12));     // above the area
  // Up to 100 px beyond the sides still counts: at the edge + 60 px, yes; + 140 px, no.
  EXPECT_TRUE(at(10, 11.5f, 0));  // 0.5 + 0.5 * 1.15: 60 px past the right side
  EXPECT_NEAR(sx, 960.0f, 1e-2f);
  EXPECT_FALSE(at(10, 13.5f, 0));
}

}  // namespace
}  // namespace ve

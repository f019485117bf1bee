/*
 * Checks the 4x4 matrix helpers by pushing known points through each matrix with vec3MulMtxH and
 * comparing the transformed coordinates. Matrices are flat arrays of 16 floats. The multiply test
 * puts the translation in elements 12 to 14 and shows that mtxMul(out, a, b) applies a before b.
 */
#include "platform/gfx_math.hpp"

#include <gtest/gtest.h>

namespace ve::gfx {
namespace {

// World up is +z here; the left-handed test passes its own +y up instead.
constexpr float kUp[3] = {0.0f, 0.0f, 1.0f};

TEST(GfxMath, RightHandedLookAtPutsTheTargetAheadOnMinusZ) {
  // The eye sits 5 units behind the target along -y at the same height, so the target lies 5 units
  // straight ahead.
  const float eye[3] = {0.0f, -5.0f, 2.0f};
  const float at[3] = {0.0f, 0.0f, 2.0f};
  float view[16];
  mtxLookAt(view, eye, at, kUp, Handedness::Right);
  float out[3];
  // The eye itself must land on the view-space origin.
  vec3MulMtxH(out, eye, view);
  EXPECT_NEAR(out[0], 0.0f, 1e-5f);
  EXPECT_NEAR(out[1], 0.0f, 1e-5f);
  EXPECT_NEAR(out[2], 0.0f, 1e-5f);
  vec3MulMtxH(out, at, view);
  // A right-handed view looks down -z, so a target 5 units ahead ends up at z = -5.
  EXPECT_NEAR(out[2], -5.0f, 1e-5f);
  const float above[3] = {0.0f, 0.0f, 3.0f};  // one metre above the target is up on screen
  vec3MulMtxH(out, above, view);
  EXPECT_NEAR(out[1], 1.0f, 1e-5f);
  const float right[3] = {1.0f, 0.0f, 2.0f};  // looking along +y with z up, +x is to the right
  vec3MulMtxH(out, right, view);
  EXPECT_NEAR(out[0], 1.0f, 1e-5f);
}

TEST(GfxMath, LeftHandedLookAtPutsTheTargetOnPlusZ) {
  const float eye[3] = {0.0f, 0.0f, -4.0f};
  const float at[3] = {0.0f, 0.0f, 0.0f};
  const float up[3] = {0.0f, 1.0f, 0.0f};
  float view[16];
  // No handedness is passed; the expected +4 shows the default puts the target on +z at its
  // distance of 4.
  mtxLookAt(view, eye, at, up);
  float out[3];
  vec3MulMtxH(out, at, view);
  EXPECT_NEAR(out[2], 4.0f, 1e-5f);
}

TEST(GfxMath, PerspectiveMapsNearAndFarToTheClipDepthRange) {
  struct Case {
    bool homogeneous;
    float nearDepth;
  };
  // Homogeneous clip space maps the near plane to -1, the other depth range maps it to 0; both
  // send the far plane to 1.
  for (const Case c : {Case{true, -1.0f}, Case{false, 0.0f}}) {
    float proj[16];
    mtxProj(proj, 50.0f, 16.0f / 9.0f, 0.03f, 400.0f, c.homogeneous, Handedness::Right);
    float out[3];
    // Right-handed views look down -z, so the near and far planes are at negative z.
    const float nearPoint[3] = {0.0f, 0.0f, -0.03f};
    const float farPoint[3] = {0.0f, 0.0f, -400.0f};
    vec3MulMtxH(out, nearPoint, proj);
    EXPECT_NEAR(out[2], c.nearDepth, 1e-4f);
    vec3MulMtxH(out, farPoint, proj);
    EXPECT_NEAR(out[2], 1.0f, 1e-4f);
    // Element 11 carries view z into w: -z for right-handed and +z for left-handed, as checked on
    // the last line.
    EXPECT_FLOAT_EQ(proj[11], -1.0f);
  }
  float proj[16];
  mtxProj(proj, 90.0f, 2.0f, 1.0f, 10.0f, true, Handedness::Left);
  EXPECT_NEAR(proj[5], 1.0f, 1e-6f);  // tan(45 degrees) = 1
  EXPECT_NEAR(proj[0], 0.5f, 1e-6f);  // divided by the aspect
  EXPECT_FLOAT_EQ(proj[11], 1.0f);
}

TEST(GfxMath, OrthographicWithTopAboveBottomMapsTheTopLeftCornerUp) {
  float ortho[16];
  // Bottom is 600 and top is 0, so pixel rows counted downward map y = 0 to +1 and y = 600 to -1,
  // and depth 0..1000 maps to -1..1.
  mtxOrtho(ortho, 0.0f, 800.0f, 600.0f, 0.0f, 0.0f, 1000.0f, 0.0f, true);
  float out[3];
  const float topLeft[3] = {0.0f, 0.0f, 0.0f};
  const float bottomRight[3] = {800.0f, 600.0f, 1000.0f};
  vec3MulMtxH(out, topLeft, ortho);
  EXPECT_NEAR(out[0], -1.0f, 1e-6f);
  EXPECT_NEAR(out[1], 1.0f, 1e-6f);
  EXPECT_NEAR(out[2], -1.0f, 1e-6f);
  vec3MulMtxH(out, bottomRight, ortho);
  EXPECT_NEAR(out[0], 1.0f, 1e-6f);
  EXPECT_NEAR(out[1], -1.0f, 1e-6f);
  EXPECT_NEAR(out[2], 1.0f, 1e-5f);
}

TEST(GfxMath, MultiplyAppliesTheFirstMatrixFirst) {
  const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
  const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  float both[16];
  mtxMul(both, translate, scale);
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  float out[3];
  vec3MulMtxH(out, origin, both);
  EXPECT_FLOAT_EQ(out[0], 6.0f);  // moved to 3, then doubled
  // In the reverse order the origin is scaled first, which leaves it at 0, and only then moved to
  // 3.
  mtxMul(both, scale, translate);
  vec3MulMtxH(out, origin, both);
  EXPECT_FLOAT_EQ(out[0], 3.0f);
}

}  // namespace
}  // namespace ve::gfx

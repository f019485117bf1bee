// Culling planes from a real camera and the sphere test that uses them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx_math.hpp"
#include "render/frustum_planes.hpp"
#include "render/renderer.hpp"

namespace ve {
namespace {

TEST(SphereInFrustum, OutsideOnlyWhenPastAPlaneByMoreThanTheRadius) {
  // The box -1..1 on every axis.
  const FrustumPlanes box{
      {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}}};
  struct Case {
    float x, y, z, r;
    bool inside;
  };
  const Case cases[] = {
      {0, 0, 0, 0, true},        {1, 1, 1, 0, true},      {1.5f, 0, 0, 0.5f, true},  // touching counts
      {1.5f, 0, 0, 0.4f, false}, {0, -3, 0, 1.9f, false}, {0, 0, 2.9f, 2, true},    {0, 0, -1.01f, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sphereInFrustum(box, c.x, c.y, c.z, c.r), c.inside)
        << c.x << " " << c.y << " " << c.z << " " << c.r;
}

TEST(FrustumPlanes, CullAroundAnOrbitCamera) {
  // Eye at (5, 0, 0) looking at the origin, 50 degrees vertically, near 0.05, far 600.
  const CameraRig rig{.distance = 5, .yaw = 0, .pitch = 0};
  for (bool homogeneous : {true, false}) {
    float view[16], proj[16], eye[3], viewProj[16];
    cameraMatrices(rig, 1.5f, homogeneous, view, proj, eye);
    gfx::mtxMul(viewProj, view, proj);
    const FrustumPlanes planes = frustumPlanes(viewProj, homogeneous);
    for (const FrustumPlane& p : planes) EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), 1.0f, 1e-5f);

    EXPECT_TRUE(sphereInFrustum(planes, 0, 0, 0, 0)) << homogeneous;
    EXPECT_FALSE(sphereInFrustum(planes, 6, 0, 0, 0.5f)) << "behind the eye " << homogeneous;
    EXPECT_TRUE(sphereInFrustum(planes, 6, 0, 0, 1.5f)) << homogeneous;
    EXPECT_FALSE(sphereInFrustum(planes, -700, 0, 0, 1)) << "past the far plane " << homogeneous;
    // Half the view is 5 tan 25 = 2.33 m tall at the target; (0, 0, 10) is 6.95 m past the top plane.
    EXPECT_FALSE(sphereInFrustum(planes, 0, 0, 10, 6.5f)) << homogeneous;
    EXPECT_TRUE(sphereInFrustum(planes, 0, 0, 10, 7.5f)) << homogeneous;
    EXPECT_FALSE(sphereInFrustum(planes, 0, 12, 0, 1)) << "far to the side " << homogeneous;
  }
}

}  // namespace
}  // namespace ve

#pragma once
// Frustum planes that accept everything, for drawing without culling.
#include "render/frustum_planes.hpp"

namespace ve::test {

inline FrustumPlanes openPlanes() {
  FrustumPlanes planes{};
  for (FrustumPlane& p : planes) p = {0.0f, 0.0f, 0.0f, 1.0f};
  return planes;
}

}  // namespace ve::test

#pragma once
// View-frustum culling of spheres: six planes (a, b, c, d) with unit normals pointing inwards.
#include <array>

namespace ve {

using FrustumPlane = std::array<float, 4>;
using FrustumPlanes = std::array<FrustumPlane, 6>;

// False when the sphere lies wholly outside one of the planes; touching counts as inside.
inline bool sphereInFrustum(const FrustumPlanes& planes, float x, float y, float z, float r) {
  for (const FrustumPlane& p : planes)
    if (p[0] * x + p[1] * y + p[2] * z + p[3] < -r) return false;
  return true;
}

}  // namespace ve

/*
 * Extracts the six clip planes of a column-major view-projection matrix: each is row 3 plus or
 * minus row 0, 1 or 2.
 */
#include "render/frustum_planes.hpp"

#include <cmath>

namespace ve {

FrustumPlanes frustumPlanes(const float* m, bool homogeneousDepth) {
  auto row = [m](int j) { return FrustumPlane{m[j], m[4 + j], m[8 + j], m[12 + j]}; };
  const FrustumPlane r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto add = [](const FrustumPlane& a, const FrustumPlane& b, float sign) {
    return FrustumPlane{a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2], a[3] + sign * b[3]};
  };
  // With depth in [0, 1] (not homogeneous) the near plane is row 2 alone; with [-1, 1] it is row 3
  // + row 2.
  FrustumPlanes planes{add(r3, r0, 1.0f),
                       add(r3, r0, -1.0f),
                       add(r3, r1, 1.0f),
                       add(r3, r1, -1.0f),
                       homogeneousDepth ? add(r3, r2, 1.0f) : r2,
                       add(r3, r2, -1.0f)};
  for (FrustumPlane& p : planes) {
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    // A plane whose normal has zero length is left unscaled rather than divided by zero.
    if (length > 0.0f)
      for (float& v : p) v /= length;
  }
  return planes;
}

}  // namespace ve

#pragma once
// The six culling planes of a view-projection matrix, for sphereInFrustum.
#include "run/frustum.hpp"

namespace ve {

// m is stored column by column (element 4c + j in column c, row j). Planes in the order left,
// right, bottom, top, near, far, each normalised by the length of its normal.
FrustumPlanes frustumPlanes(const float* m, bool homogeneousDepth);

}  // namespace ve

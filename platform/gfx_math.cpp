/*
 * Column-major-looking 4x4 helpers that build view, perspective and orthographic matrices and
 * transform points. Every function writes 16 floats (or 3 for a point) through `out`. The private
 * Vec3 helpers exist only to build the look-at basis. mtxLookAt and the two projections are meant
 * to be chained with mtxMul, view first, then projection, and then applied to points with
 * vec3MulMtxH.
 */
#include "platform/gfx_math.hpp"

#include <cmath>
#include <cstring>

namespace ve::gfx {
namespace {

struct Vec3 {
  float x, y, z;
};

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalize(Vec3 a) {
  const float length = std::sqrt(dot(a, a));
  return length > 0.0f ? Vec3{a.x / length, a.y / length, a.z / length} : a;
}

}  // namespace

void mtxMul(float* out, const float* a, const float* b) {
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      float sum = 0.0f;
      // Element (row, col) is row `row` of a dotted with column `col` of b. `out` is written while
      // a and b are still being read, so it must be separate storage.
      for (int k = 0; k < 4; ++k) sum += a[row * 4 + k] * b[k * 4 + col];
      out[row * 4 + col] = sum;
    }
  }
}

void mtxLookAt(float* out, const float* eyeIn, const float* atIn, const float* upIn, Handedness handedness) {
  const Vec3 eye{eyeIn[0], eyeIn[1], eyeIn[2]};
  const Vec3 at{atIn[0], atIn[1], atIn[2]};
  const Vec3 up{upIn[0], upIn[1], upIn[2]};
  // The third axis points from the eye to the target (left-handed) or back at the eye (right).
  const Vec3 view = normalize(handedness == Handedness::Right ? sub(eye, at) : sub(at, eye));
  const Vec3 side = cross(up, view);
  // If up is parallel to the view axis, the cross product is zero and normalising it would leave a
  // zero axis.
  const Vec3 right = dot(side, side) == 0.0f ? Vec3{-1.0f, 0.0f, 0.0f} : normalize(side);
  // When side is non-zero, right is a unit vector perpendicular to view, so their cross product is
  // already unit length.
  const Vec3 upward = cross(view, right);
  // The axes fill the columns, so a row vector dotted with them gives its camera coordinates. The
  // last row holds -dot(axis, eye), which puts the eye at the origin.
  const float m[16] = {
      right.x, upward.x, view.x, 0.0f, right.y,          upward.y,          view.y,          0.0f,
      right.z, upward.z, view.z, 0.0f, -dot(right, eye), -dot(upward, eye), -dot(view, eye), 1.0f};
  std::memcpy(out, m, sizeof(m));
}

void mtxProj(float* out, float fovyDegrees, float aspect, float nearPlane, float farPlane,
             bool homogeneousDepth, Handedness handedness) {
  // height is cot(fovy / 2). For example, 90 degrees gives tan 45° = 1, so height is 1; with
  // aspect 2, width is 0.5.
  const float height = 1.0f / std::tan(fovyDegrees * 3.14159265358979f / 180.0f * 0.5f);
  const float width = height / aspect;
  const float diff = farPlane - nearPlane;
  // With near 1 and far 3, homogeneous depth gives aa = 2 and bb = 3: depth 1 maps to -1/1 and
  // depth 3 to 3/3. Otherwise aa = bb = 1.5, so the same depths map to 0 and 1.
  const float aa = homogeneousDepth ? (farPlane + nearPlane) / diff : farPlane / diff;
  const float bb = homogeneousDepth ? (2.0f * farPlane * nearPlane) / diff : nearPlane * aa;
  const bool right = handedness == Handedness::Right;
  std::memset(out, 0, sizeof(float) * 16);
  out[0] = width;
  out[5] = height;
  // Right-handed flips the sign of both the z scale and w, so a point at depth -n lands where +n
  // does in the left-handed case.
  out[10] = right ? -aa : aa;
  out[11] = right ? -1.0f : 1.0f;
  out[14] = -bb;
}

void mtxOrtho(float* out, float left, float right, float bottom, float top, float nearPlane, float farPlane,
              float offset, bool homogeneousDepth, Handedness handedness) {
  const float aa = 2.0f / (right - left);
  const float bb = 2.0f / (top - bottom);
  const float cc = (homogeneousDepth ? 2.0f : 1.0f) / (farPlane - nearPlane);
  // With left 0 and right 4, aa is 0.5 and dd is -1, so x = 0 maps to -1 and x = 4 maps to 1.
  // `offset` only shifts x.
  const float dd = (left + right) / (left - right);
  const float ee = (top + bottom) / (bottom - top);
  // ff brings near to -1 (homogeneous) or 0. Handedness flips only cc, so ff serves both cases.
  const float ff =
      homogeneousDepth ? (nearPlane + farPlane) / (nearPlane - farPlane) : nearPlane / (nearPlane - farPlane);
  std::memset(out, 0, sizeof(float) * 16);
  out[0] = aa;
  out[5] = bb;
  out[10] = handedness == Handedness::Right ? -cc : cc;
  out[12] = dd + offset;
  out[13] = ee;
  out[14] = ff;
  out[15] = 1.0f;
}

void vec3MulMtxH(float* out, const float* p, const float* m) {
  const float x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
  const float y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
  const float z = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
  const float w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
  // When w is 0 the point is returned undivided rather than dividing by zero.
  const float inv = w != 0.0f ? 1.0f / w : 1.0f;
  out[0] = x * inv;
  out[1] = y * inv;
  out[2] = z * inv;
}

}  // namespace ve::gfx

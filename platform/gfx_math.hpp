#pragma once
// Matrix helpers with bx's conventions: 16 floats with the translation in elements 12 to 14,
// points as row vectors (a transform by a then b is mtxMul(a, b)), which a shader reads as the
// usual column-vector matrix; handedness chosen per call; homogeneous depth is -1..1 clip depth.
namespace ve::gfx {

enum class Handedness { Left, Right };

// out = a then b (out may alias neither).
void mtxMul(float* out, const float* a, const float* b);

// View matrix from eye towards at. A degenerate up falls back to an x-axis right vector.
void mtxLookAt(float* out, const float* eye, const float* at, const float* up,
               Handedness handedness = Handedness::Left);

// Vertical field of view in degrees.
void mtxProj(float* out, float fovyDegrees, float aspect, float nearPlane, float farPlane,
             bool homogeneousDepth, Handedness handedness = Handedness::Left);

void mtxOrtho(float* out, float left, float right, float bottom, float top, float nearPlane, float farPlane,
              float offset, bool homogeneousDepth, Handedness handedness = Handedness::Left);

// Row vector (x, y, z, 1) times the matrix, divided by w.
void vec3MulMtxH(float* out, const float* point, const float* matrix);

}  // namespace ve::gfx

/*
 * Reads a part's rest transform out of the baked animation table, tests whether a point lies in a
 * placed, turned and scaled instance, and frees a model's GPU objects. The point test rejects by a
 * bounding sphere first, then moves the point into the model's own frame and checks each part box.
 */
#include "render/baked_model.hpp"

#include <algorithm>
#include <cmath>

namespace ve {

bool reportBakeError(const std::string& name, const std::string& message, std::string* error) {
  if (error) *error = name + ": " + message;
  return false;
}

std::array<float, 16> BakedAnimation::restMatrix(uint32_t part) const {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The rest row is the first clip's first row; with no clips it is row 0 of the table.
  const size_t row = clips.empty() ? 0 : clips.front().firstRow;
  const size_t first = (row * partCount + part) * kFloatsPerPartRow;
  // Example: partCount 3, row 2, part 1 gives first = (2 * 3 + 1) * 12 = 84, needing at least 96
  // floats; a part past partCount or a shorter table returns the identity.
  if (part >= partCount || first + kFloatsPerPartRow > rows.size()) return m;
  // Stored as three rows of four; the matrix is column by column.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m[c * 4 + r] = rows[first + r * 4 + c];
  return m;
}

bool BakedModel::containsPoint(float x, float y, float z, float yaw, float scale, float px, float py,
                               float pz, float margin) const {
  // The scale is floored at 1e-4 so the divisions below never divide by zero or by a negative.
  const float s = scale > 1e-4f ? scale : 1e-4f;
  const float dx = px - x, dy = py - y, dz = pz - z;
  // The larger of radius and height plus one, scaled, plus margin; a point beyond that distance
  // cannot be in any box.
  const float reach = s * (std::max(radius, height) + 1.0f) + margin;
  if (dx * dx + dy * dy + dz * dz > reach * reach) return false;
  // Rotates the offset by -yaw about +Z, undoing the instance's turn, then divides by the scale;
  // the margin is scaled the same way.
  const float c = std::cos(yaw), n = std::sin(yaw);
  const float lx = (dx * c + dy * n) / s;
  const float ly = (dy * c - dx * n) / s;
  const float lz = dz / s;
  const float g = margin / s;
  for (const std::array<float, 6>& b : partBoxes) {
    if (b[0] - g < lx && lx < b[3] + g && b[1] - g < ly && ly < b[4] + g && b[2] - g < lz && lz < b[5] + g)
      return true;
  }
  return false;
}

void releaseModelGpu(BakedModel& model) {
  // Each handle is destroyed only while valid and then reset, so a second call destroys nothing.
  if (gfx::isValid(model.vertexBuffer)) gfx::destroy(gfx::VertexBufferHandle(model.vertexBuffer));
  if (gfx::isValid(model.indexBuffer)) gfx::destroy(gfx::IndexBufferHandle(model.indexBuffer));
  if (gfx::isValid(model.layerTexture)) gfx::destroy(gfx::TextureHandle(model.layerTexture));
  if (gfx::isValid(model.animTexture)) gfx::destroy(gfx::TextureHandle(model.animTexture));
  model.vertexBuffer = gfx::VertexBufferHandle{};
  model.indexBuffer = gfx::IndexBufferHandle{};
  model.layerTexture = gfx::TextureHandle{};
  model.animTexture = gfx::TextureHandle{};
}

}  // namespace ve

/*
 * Builds flat-shaded GfxObj meshes from convex faces. face is the only method that appends
 * vertices and polygons; box, prism, diamond, pyramid and card just call it with corner lists
 * whose order makes each normal point outward. Each face gets its own vertices, all carrying that
 * face's normal, so neighbouring faces never share a vertex or smooth across an edge. Texture
 * coordinates come from the corner positions themselves, except for card, which replaces them
 * afterwards.
 */
#include "tools/sample_meshes.hpp"

#include <cmath>
#include <numbers>
#include <utility>

namespace ve::sample {
namespace {

// Component-wise difference a - b.
Vec3 sub(Vec3 a, Vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Uses only the first three corners, so the face must be planar and those three must not be
// collinear; if they are, the zero vector is returned unnormalised.
Vec3 normalOf(const std::vector<Vec3>& c) {
  const Vec3 u = sub(c[1], c[0]), v = sub(c[2], c[0]);
  Vec3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length > 0.0f) {
    for (float& x : n) x /= length;
  }
  return n;
}

}  // namespace

MeshBuilder::MeshBuilder(uint32_t id, std::vector<uint32_t> surfaces) {
  obj_.id = id;
  obj_.flags = 2;  // drawing polygons only: the game takes footprints from the drawn shape
  obj_.surfaces = std::move(surfaces);
}

// Polygon keys follow the order of the polygon list; vertex ids follow the vertex list.
void MeshBuilder::face(const std::vector<Vec3>& corners, int16_t surface) {
  const Vec3 n = normalOf(corners);
  // Project on the plane the normal points away from most.
  int axis = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::abs(n[i]) > std::abs(n[axis])) axis = i;
  }
  // Picks the two remaining axes in order: a face mostly facing x maps (y, z), one facing y maps
  // (x, z), one facing z maps (x, y).
  const int ua = axis == 0 ? 1 : 0, va = axis == 2 ? 1 : 2;
  GfxPolygon polygon;
  polygon.key = static_cast<uint16_t>(obj_.polygons.size());
  polygon.posSurface = surface;
  polygon.negSurface = -1;
  for (const Vec3& c : corners) {
    const auto index = static_cast<uint16_t>(obj_.vertices.size());
    GfxVertex v;
    v.position = c;
    v.normal = n;
    // Positions in metres become texture coordinates, so the texture repeats once per metre; v is
    // flipped so that up on the face is up in the image.
    v.uvs = {{c[ua], 1.0f - c[va]}};
    obj_.vertices.push_back(v);
    obj_.vertexIds.push_back(index);
    polygon.vertexIndices.push_back(static_cast<int16_t>(index));
    // Every vertex has a single uv set, so index 0 always applies.
    polygon.posUvIndices.push_back(0);
  }
  obj_.polygons.push_back(std::move(polygon));
}

// The corners run -x bottom, +x bottom, +x top, -x top. The cross product of the first two edges
// is (0, -4wh, 0), so the card faces -y.
void MeshBuilder::card(Vec3 c, float w, float h, int16_t surface) {
  const size_t first = obj_.vertices.size();
  face({{c[0] - w, c[1], c[2] - h},
        {c[0] + w, c[1], c[2] - h},
        {c[0] + w, c[1], c[2] + h},
        {c[0] - w, c[1], c[2] + h}},
       surface);
  const std::pair<float, float> corners[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  // Replaces the per-metre projection so that the texture covers the card exactly once, with the
  // bottom-left corner mapped to (0, 1).
  for (size_t k = 0; k < 4; ++k) obj_.vertices[first + k].uvs = {corners[k]};
}

// a must be the minimum corner and b the maximum; if they are swapped, the windings turn inward.
void MeshBuilder::box(Vec3 a, Vec3 b, int16_t surface) {
  const float x0 = a[0], y0 = a[1], z0 = a[2], x1 = b[0], y1 = b[1], z1 = b[2];
  face({{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, surface);  // top
  face({{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}}, surface);  // bottom
  face({{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, surface);  // -y
  face({{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}, surface);  // +y
  face({{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}, surface);  // -x
  face({{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, surface);  // +x
}

// The ring is laid out in the xy plane around the centre's x and y; the centre's z is not used,
// and the heights come from z0 and z1.
void MeshBuilder::prism(Vec3 c, float radius, float z0, float z1, int sides, int16_t surface) {
  std::vector<Vec3> ring;
  for (int i = 0; i < sides; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
    ring.push_back({c[0] + radius * std::cos(a), c[1] + radius * std::sin(a), 0.0f});
  }
  std::vector<Vec3> top, bottom;
  for (int i = 0; i < sides; ++i) {
    const Vec3 p = ring[i], q = ring[(i + 1) % sides];
    face({{p[0], p[1], z0}, {q[0], q[1], z0}, {q[0], q[1], z1}, {p[0], p[1], z1}}, surface);
    top.push_back({p[0], p[1], z1});
    // Inserting at the front reverses the ring, so the bottom face winds the other way and its
    // normal points down.
    bottom.insert(bottom.begin(), {p[0], p[1], z0});
  }
  face(top, surface);
  face(bottom, surface);
}

void MeshBuilder::diamond(Vec3 c, float radius, float height, int16_t surface) {
  const Vec3 up{c[0], c[1], c[2] + height / 2}, down{c[0], c[1], c[2] - height / 2};
  const Vec3 waist[4] = {{c[0] + radius, c[1], c[2]}, {c[0], c[1] + radius, c[2]},
                         {c[0] - radius, c[1], c[2]}, {c[0], c[1] - radius, c[2]}};
  // The waist runs counter-clockwise from +x. Each upper triangle (p, q, up) faces outward and up;
  // each lower one swaps p and q so it faces outward and down.
  for (int i = 0; i < 4; ++i) {
    const Vec3 p = waist[i], q = waist[(i + 1) % 4];
    face({p, q, up}, surface);
    face({q, p, down}, surface);
  }
}

void MeshBuilder::pyramid(Vec3 c, float radius, float height, int16_t surface) {
  const Vec3 tip{c[0], c[1], c[2] + height};
  const Vec3 base[4] = {{c[0] - radius, c[1] - radius, c[2]}, {c[0] + radius, c[1] - radius, c[2]},
                        {c[0] + radius, c[1] + radius, c[2]}, {c[0] - radius, c[1] + radius, c[2]}};
  for (int i = 0; i < 4; ++i) face({base[i], base[(i + 1) % 4], tip}, surface);
  // The base goes in reverse order, so its normal points down.
  face({base[3], base[2], base[1], base[0]}, surface);
}

}  // namespace ve::sample

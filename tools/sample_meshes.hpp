#pragma once
// Low-poly shapes for the sample models: each call appends flat-shaded faces to one GfxObj,
// with texture coordinates projected on the face's main plane (one texture repeat per metre).
#include <array>
#include <cstdint>
#include <vector>

#include "dat/gfx_obj.hpp"

namespace ve::sample {

using Vec3 = std::array<float, 3>;

class MeshBuilder {
 public:
  MeshBuilder(uint32_t id, std::vector<uint32_t> surfaces);

  // Corners counter-clockwise seen from outside; the face uses surface index surface.
  void face(const std::vector<Vec3>& corners, int16_t surface);
  void box(Vec3 min, Vec3 max, int16_t surface);
  // An upright prism of sides around the z axis at centre, from z0 to z1 (sides >= 3).
  void prism(Vec3 centre, float radius, float z0, float z1, int sides, int16_t surface);
  // A double pyramid: a square waist of half-width radius at centre, tips height / 2 above and below.
  void diamond(Vec3 centre, float radius, float height, int16_t surface);
  // An upright card in the x-z plane facing -y, its texture spread once over it.
  void card(Vec3 centre, float halfWidth, float halfHeight, int16_t surface);
  // A four-sided pyramid standing on a square of half-width radius at centre.
  void pyramid(Vec3 centre, float radius, float height, int16_t surface);

  const GfxObj& obj() const { return obj_; }

 private:
  GfxObj obj_;
};

}  // namespace ve::sample

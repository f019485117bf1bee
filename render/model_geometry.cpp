/*
 * Turns a list of part objects into one merged triangle mesh and its texture layers. bakeGeometry
 * walks each part's polygons, resolves their corners and hands each kept side to GeometryBuilder.
 * The builder appends vertices tagged with their part and layer, plus fan indices. A layer is a
 * distinct pair of surface and replacement texture, numbered by first use. Every layer is then
 * resampled to kLayerSize square; a layer without an image becomes solid magenta.
 */
#include "render/model_geometry.hpp"

#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dat/dat_cache.hpp"
#include "render/baked_model.hpp"
#include "render/model_overrides.hpp"

namespace ve {
namespace {

using TextureMap = std::unordered_map<uint32_t, uint32_t>;
using LayerKey = std::pair<uint32_t, uint32_t>;  // surface id, replacement texture id (0 none)

// One face of a polygon: its UV index list, its surface, and whether it is the back face, whose
// normals and winding are flipped.
struct Side {
  const std::vector<uint8_t>* uvIndices;
  int16_t surfaceIndex;
  bool back;
};

// One bake's state: the model being filled and the layers met so far, in order of first use.
struct GeometryBuilder {
  DatCache& cache;
  BakedModel& model;
  // The index is the map size at insertion, so indices run from 0 in order of first use, while the
  // map itself iterates by key.
  std::map<LayerKey, uint32_t> layers;

  // corners: the vertex list position of each of the polygon's corners.
  void addPolygonSide(const GfxObj& obj, const std::vector<size_t>& corners, const Side& side,
                      const TextureMap* textures, uint32_t part);
};

void GeometryBuilder::addPolygonSide(const GfxObj& obj, const std::vector<size_t>& corners, const Side& side,
                                     const TextureMap* textures, uint32_t part) {
  // A negative or out-of-range surface index gives surface 0, which later becomes the magenta
  // layer.
  const uint32_t surfaceId =
      side.surfaceIndex >= 0 && static_cast<size_t>(side.surfaceIndex) < obj.surfaces.size()
          ? obj.surfaces[static_cast<size_t>(side.surfaceIndex)]
          : 0;
  uint32_t replacement = 0;
  // The replacement is looked up by the surface's texture id in this part's texture map; no entry
  // leaves it at 0.
  if (textures && surfaceId != 0) {
    if (const auto surface = cache.surface(surfaceId)) {
      if (const auto it = textures->find(surface->textureId); it != textures->end()) replacement = it->second;
    }
  }
  // try_emplace keeps an existing entry, so a repeated pair reuses its index.
  const auto entry = layers.try_emplace({surfaceId, replacement}, static_cast<uint32_t>(layers.size())).first;
  const float layer = static_cast<float>(entry->second);

  const uint32_t base = static_cast<uint32_t>(model.vertices.size());
  for (size_t c = 0; c < corners.size(); ++c) {
    const GfxVertex& v = obj.vertices[corners[c]];
    ModelVertex out;
    out.position = v.position;
    out.normal = v.normal;
    if (side.back) {
      for (float& n : out.normal) n = -n;
    }
    // A corner without a UV index, or one past the vertex's UV list, keeps the default uv.
    if (c < side.uvIndices->size()) {
      const size_t pair = (*side.uvIndices)[c];
      if (pair < v.uvs.size()) out.uv = {v.uvs[pair].first, v.uvs[pair].second};
    }
    out.part = static_cast<float>(part);
    out.layer = layer;
    model.vertices.push_back(out);
  }
  // A fan; the back side winds the other way round.
  for (uint32_t i = 1; i + 1 < corners.size(); ++i) {
    model.indices.push_back(base);
    // Example: four corners at base 10 give the front triangles 10 11 12 and 10 12 13, and the
    // back 10 12 11 and 10 13 12.
    model.indices.push_back(side.back ? base + i + 1 : base + i);
    model.indices.push_back(side.back ? base + i : base + i + 1);
  }
}

// The vertex list position of a polygon's vertex index, usually the index itself.
std::optional<size_t> vertexPosition(const GfxObj& obj, int16_t v) {
  const auto& ids = obj.vertexIds;
  size_t found = ids.size();
  // The id usually equals its list position; otherwise a linear search takes the first match.
  if (v >= 0 && static_cast<size_t>(v) < ids.size() && ids[static_cast<size_t>(v)] == v) {
    found = static_cast<size_t>(v);
  } else {
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] == v) {
        found = i;
        break;
      }
    }
  }
  // An unknown id, or a position past the vertex list, yields nullopt.
  if (found >= ids.size() || found >= obj.vertices.size()) return std::nullopt;
  return found;
}

RgbaImage solidImage(int32_t n, std::array<uint8_t, 4> rgba) {
  RgbaImage image;
  image.width = n;
  image.height = n;
  image.pixels.resize(static_cast<size_t>(n) * static_cast<size_t>(n) * 4);
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    for (size_t c = 0; c < 4; ++c) image.pixels[i + c] = rgba[c];
  }
  return image;
}

uint8_t toByte(float v) {
  // Rounds to nearest and clamps to 0..255.
  if (v + 0.5f > 255.0f) return 255;
  if (v < -0.5f) return 0;
  return static_cast<uint8_t>(v + 0.5f);
}

// The two source samples (wrapped into [0, size)) and the weight of the second for output i of n.
struct Taps {
  int32_t first, second;
  float weight;
};

Taps taps(int32_t i, int32_t size, int32_t n) {
  // Output pixel i samples source coordinate (i + 0.5) * size / n - 0.5. Example: size 4, n 8, i 0
  // gives -0.25, so taps 3 and 0 with weight 0.75.
  const float s = (static_cast<float>(i) + 0.5f) * static_cast<float>(size) / static_cast<float>(n) - 0.5f;
  const float base = std::floor(s);
  // Double modulo keeps negative indices in range, so the edges blend with the opposite edge.
  const auto wrap = [size](int32_t k) { return ((k % size) + size) % size; };
  return {wrap(static_cast<int32_t>(base)), wrap(static_cast<int32_t>(base) + 1), s - base};
}

}  // namespace

bool bakeGeometry(DatCache& cache, std::span<const uint32_t> parts, BakedModel& model,
                  const ModelOverrides* overrides) {
  // Clears the mesh and layers so a model can be baked again; the GPU handles are not touched
  // here.
  model.vertices.clear();
  model.indices.clear();
  model.layers.clear();
  GeometryBuilder builder{cache, model, {}};
  std::vector<size_t> corners;

  for (size_t a = 0; a < parts.size(); ++a) {
    uint32_t gfxObjId = parts[a];
    const TextureMap* textures = nullptr;
    // Overrides name parts by a byte: parts from 256 on keep their own look.
    if (overrides && a <= 0xFF) {
      const auto key = static_cast<uint8_t>(a);
      // A part map entry swaps the part's object; a texture map entry applies to that part's
      // surfaces.
      if (const auto it = overrides->partMap.find(key); it != overrides->partMap.end()) gfxObjId = it->second;
      if (const auto it = overrides->textureMap.find(key); it != overrides->textureMap.end()) {
        textures = &it->second;
      }
    }
    const auto obj = cache.gfxObj(gfxObjId);
    // A missing object skips the part, but its index still serves as the part number.
    if (!obj) continue;

    for (const GfxPolygon& polygon : obj->polygons) {
      if (polygon.vertexIndices.size() < 3) continue;
      corners.clear();
      for (const int16_t v : polygon.vertexIndices) {
        const auto position = vertexPosition(*obj, v);
        // One unresolved corner drops the whole polygon through the size check below.
        if (!position) break;
        corners.push_back(*position);
      }
      if (corners.size() != polygon.vertexIndices.size()) continue;

      const auto part = static_cast<uint32_t>(a);
      // The front side is added unless stippling bit 0x4 is set; the back side is added when
      // sidesType is 1, or 2 with bit 0x8 clear.
      if (!(polygon.stippling & 0x4)) {
        builder.addPolygonSide(*obj, corners, {&polygon.posUvIndices, polygon.posSurface, false}, textures,
                               part);
      }
      if (polygon.sidesType == 1 || (polygon.sidesType == 2 && !(polygon.stippling & 0x8))) {
        builder.addPolygonSide(*obj, corners, {&polygon.negUvIndices, polygon.negSurface, true}, textures,
                               part);
      }
    }
  }
  // With no triangles the bake fails, leaving empty vertices and layers.
  if (model.indices.empty()) return false;

  model.layers.resize(builder.layers.size());
  for (const auto& [key, index] : builder.layers) {
    const auto [surfaceId, texture] = key;
    std::shared_ptr<TextureImage> image;
    if (surfaceId != 0) {
      // With overrides, the surface's image is taken in the override palette with the replacement
      // texture, 0 included.
      image = overrides ? cache.surfaceImageVariant(surfaceId, overrides->paletteId, texture)
                        : cache.surfaceImage(surfaceId);
    }
    model.layers[index] =
        image ? resampleImage(image->rgba, kLayerSize) : solidImage(kLayerSize, {255, 0, 255, 255});
  }
  return true;
}

RgbaImage resampleImage(const RgbaImage& image, int32_t n) {
  const int32_t w = image.width;
  const int32_t h = image.height;
  // An n below 1 gives an empty image; a source with no pixels or short pixel data gives opaque
  // white.
  if (n < 1) return {};
  if (w < 1 || h < 1 || image.pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
    return solidImage(n, {255, 255, 255, 255});
  }
  RgbaImage out = solidImage(n, {0, 0, 0, 0});
  const auto at = [&](int32_t x, int32_t y, int c) {
    return static_cast<float>(
        image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 +
                     static_cast<size_t>(c)]);
  };
  for (int32_t y = 0; y < n; ++y) {
    const auto [y0, y1, fy] = taps(y, h, n);
    for (int32_t x = 0; x < n; ++x) {
      const auto [x0, x1, fx] = taps(x, w, n);
      uint8_t* pixel =
          &out.pixels[(static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)) * 4];
      for (int c = 0; c < 4; ++c) {
        const float top = at(x0, y0, c) + fx * (at(x1, y0, c) - at(x0, y0, c));
        const float bottom = at(x0, y1, c) + fx * (at(x1, y1, c) - at(x0, y1, c));
        pixel[c] = toByte(top + fy * (bottom - top));
      }
    }
  }
  // Cleared whatever the source image said.
  out.hasAlpha = false;
  return out;
}

}  // namespace ve

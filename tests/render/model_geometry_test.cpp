// Merging part meshes into one model mesh over real archives: sides, fans, texture layers and
// appearance overrides; and the layer resampler.
#include "render/model_geometry.hpp"

#include <gtest/gtest.h>

#include "render/baked_model.hpp"
#include "render/model_overrides.hpp"
#include "tests/support/portal_fixture.hpp"
#include "tests/support/record_writers.hpp"

namespace ve {
namespace {

constexpr uint32_t kRedSurface = 0x08000001;  // textured: SurfaceTexture kRedTexture
constexpr uint32_t kRedTexture = 0x05000001;
constexpr uint32_t kBlueTexture = 0x05000002;
// No record is added under this id, so a polygon using it has a surface that fails to load.
constexpr uint32_t kMissingSurface = 0x08000099;

using Rgba = std::array<uint8_t, 4>;

// A unit quad; corner c has the texture-coordinate pairs (c, 0) and (c, 1).
GfxObj quad(uint32_t id, std::vector<uint32_t> surfaces, GfxPolygon polygon) {
  GfxObj g;
  g.id = id;
  g.flags = 2;
  g.surfaces = std::move(surfaces);
  const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (uint16_t c = 0; c < 4; ++c) {
    GfxVertex v;
    v.position = {corners[c][0], corners[c][1], 0.0f};
    v.normal = {0.0f, 0.0f, 1.0f};
    v.uvs = {{static_cast<float>(c), 0.0f}, {static_cast<float>(c), 1.0f}};
    g.vertices.push_back(v);
    g.vertexIds.push_back(c);
  }
  // A polygon given no corners uses all four in order, which the bake fans into the triangles 0,
  // 1, 2 and 0, 2, 3.
  if (polygon.vertexIndices.empty()) polygon.vertexIndices = {0, 1, 2, 3};
  g.polygons.push_back(polygon);
  return g;
}

// Stippling bit 4 hides the front and bit 8 the back; sidesType 0 draws the front, 1 adds a back
// that reuses the front's texture pairs, and 2 adds a back with its own. The surface index
// defaults to 0, the part's first surface.
GfxPolygon side(uint8_t stippling, int32_t sidesType, int16_t surface = 0) {
  GfxPolygon p;
  p.stippling = stippling;
  p.sidesType = sidesType;
  p.posSurface = surface;
  p.negSurface = surface;
  // Front pairs are set only when the front is drawn, so a hidden front carries none.
  if (!(stippling & 4)) p.posUvIndices = {1, 0, 1, 5};  // corner 3 names a pair it lacks
  // Only a drawn sidesType 2 back gets pairs of its own; a sidesType 1 back repeats the front's.
  if (sidesType == 2 && !(stippling & 8)) p.negUvIndices = {0, 0, 0, 0};
  return p;
}

// True only when the image is kLayerSize square and every texel holds exactly rgba.
bool uniform(const RgbaImage& image, Rgba rgba) {
  if (image.width != kLayerSize || image.height != kLayerSize) return false;
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    if (!std::equal(rgba.begin(), rgba.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(i)))
      return false;
  }
  return true;
}

// Each test adds its records to portal_, then calls open(), then bakes through cache_.
class ModelGeometryTest : public test::PortalFixture {
 protected:
  void addGfxObj(const GfxObj& g) { portal_.add(g.id, test::gfxObjRecord(g)); }
  // A SurfaceTexture showing one 1x1 RenderSurface of that colour.
  void addTexture(uint32_t textureId, uint32_t renderSurfaceId, Rgba rgba) {
    RenderSurface rs;
    rs.width = 1;
    rs.height = 1;
    rs.format = PixelFormat::kA8R8G8B8;
    // The bytes are written in the order B, G, R, A for kA8R8G8B8, and the test below reads a red
    // input back as RGBA red in the baked layer.
    rs.data = {rgba[2], rgba[1], rgba[0], rgba[3]};
    portal_.add(renderSurfaceId, test::renderSurfaceRecord(rs));
    SurfaceTexture t;
    t.id = textureId;
    t.renderSurfaces = {renderSurfaceId};
    portal_.add(textureId, test::surfaceTextureRecord(t));
  }
  // Each call rebuilds model_; the result is false when no vertex was drawn.
  bool bake(std::vector<uint32_t> parts, const ModelOverrides* overrides = nullptr) {
    return bakeGeometry(*cache_, parts, model_, overrides);
  }
  BakedModel model_;
};

TEST_F(ModelGeometryTest, QuadOnBothSidesFansFrontAndBackWithNegatedBackNormals) {
  addGfxObj(quad(0x01000001, {kMissingSurface}, side(0, 1)));
  open();
  ASSERT_TRUE(bake({0x01000001}));
  // The back side's vertices 4 to 7 are wound in reverse: 4, 6, 5 and 4, 7, 6.
  EXPECT_EQ(model_.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6}));
  ASSERT_EQ(model_.vertices.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const ModelVertex& v = model_.vertices[i];
    const size_t corner = i % 4;
    EXPECT_EQ(v.position[0], corner == 1 || corner == 2 ? 1.0f : 0.0f);
    EXPECT_EQ(v.position[1], corner >= 2 ? 1.0f : 0.0f);
    EXPECT_EQ(v.normal[2], i < 4 ? 1.0f : -1.0f);
    // Pairs 1, 0, 1, then none for corner 3; the back repeats the front's indices.
    const std::array<float, 2> uv =
        corner == 3 ? std::array<float, 2>{0, 0}
                    : std::array<float, 2>{static_cast<float>(corner), corner == 1 ? 0.0f : 1.0f};
    // Corner 0 takes pair 1, (0, 1); corner 1 pair 0, (1, 0); corner 2 pair 1, (2, 1); corner 3
    // names pair 5, which it lacks, and gets (0, 0).
    EXPECT_EQ(v.uv, uv);
    EXPECT_EQ(v.part, 0.0f);
    EXPECT_EQ(v.layer, 0.0f);
  }
}

TEST_F(ModelGeometryTest, StipplingAndSidesTypeChooseTheSides) {
  struct Case {
    uint8_t stippling;
    int32_t sidesType;
    size_t vertices;  // 4 per side drawn
  };
  // For example {8, 2, 4}: sidesType 2 would draw both sides, bit 8 hides the back, and 4 front
  // vertices remain.
  const std::vector<Case> cases = {{0, 0, 4}, {4, 0, 0}, {0, 1, 8}, {4, 1, 4},
                                   {0, 2, 8}, {8, 2, 4}, {12, 2, 0}};
  for (size_t i = 0; i < cases.size(); ++i) {
    addGfxObj(quad(0x01000010 + static_cast<uint32_t>(i), {}, side(cases[i].stippling, cases[i].sidesType)));
  }
  open();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bake({0x01000010 + static_cast<uint32_t>(i)}), cases[i].vertices > 0);
    EXPECT_EQ(model_.vertices.size(), cases[i].vertices);
    // Each drawn side is one quad: 4 vertices and two triangles, so 6 indices.
    EXPECT_EQ(model_.indices.size(), cases[i].vertices / 4 * 6);
  }
}

TEST_F(ModelGeometryTest, VertexIndicesNameVertexIdsAndUnknownOnesDropThePolygon) {
  GfxObj g = quad(0x01000001, {}, side(0, 0));
  // Ids 7, 3, 5 and 0 sit at positions 0 to 3, so the first polygon's corners 3, 5, 7 are the
  // vertices at positions 1, 2 and 0.
  g.vertexIds = {7, 3, 5, 0};
  g.polygons.clear();
  // The polygon with two corners, the one naming the unknown id 9 and the one with index -1 are
  // all dropped.
  for (std::vector<int16_t> corners : {std::vector<int16_t>{3, 5, 7}, {3, 5}, {3, 5, 9}, {-1, 3, 5}}) {
    GfxPolygon p = side(4, 1);
    p.vertexIndices = corners;
    g.polygons.push_back(p);
  }
  addGfxObj(g);
  open();
  ASSERT_TRUE(bake({0x01000001}));
  ASSERT_EQ(model_.vertices.size(), 3u);  // only the first polygon, its back side
  EXPECT_EQ(model_.vertices[0].position, g.vertices[1].position);
  EXPECT_EQ(model_.vertices[1].position, g.vertices[2].position);
  EXPECT_EQ(model_.vertices[2].position, g.vertices[0].position);
}

TEST_F(ModelGeometryTest, LayersAreSharedPerSurfaceAndTextureReplacementAndFollowFirstUse) {
  Surface red;
  red.type = 2;
  red.textureId = kRedTexture;
  portal_.add(kRedSurface, test::surfaceRecord(red));
  addTexture(kRedTexture, 0x06000001, {255, 0, 0, 255});
  addTexture(kBlueTexture, 0x06000002, {0, 0, 255, 255});
  addGfxObj(quad(0x01000001, {kRedSurface}, side(0, 0)));
  addGfxObj(quad(0x01000002, {kRedSurface}, side(0, 0, -1)));  // no surface
  addGfxObj(quad(0x01000003, {kMissingSurface}, side(0, 0)));  // a surface that does not load
  open();

  // Both parts use the red surface with no replacement, so they share a single layer.
  ASSERT_TRUE(bake({0x01000001, 0x01000001}));
  ASSERT_EQ(model_.layers.size(), 1u);
  EXPECT_TRUE(uniform(model_.layers[0], {255, 0, 0, 255}));

  ModelOverrides overrides;
  overrides.partMap[1] = 0x01000002;
  overrides.textureMap[2][kRedTexture] = kBlueTexture;
  overrides.textureMap[3][0x05000077] = kBlueTexture;  // a texture the part does not use
  ASSERT_TRUE(bake({0x01000001, 0x01000001, 0x01000001, 0x01000001, 0x01000003}, &overrides));
  // Part 3's replacement names a texture it does not use, so it shares layer 0. Parts 1 and 4 are
  // both magenta yet get separate layers: part 1 has no surface and part 4's surface fails to
  // load.
  ASSERT_EQ(model_.layers.size(), 4u);
  EXPECT_TRUE(uniform(model_.layers[0], {255, 0, 0, 255}));
  EXPECT_TRUE(uniform(model_.layers[1], {255, 0, 255, 255}));
  EXPECT_TRUE(uniform(model_.layers[2], {0, 0, 255, 255}));
  EXPECT_TRUE(uniform(model_.layers[3], {255, 0, 255, 255}));
  ASSERT_EQ(model_.vertices.size(), 20u);
  const float layerOfPart[] = {0, 1, 2, 0, 3};
  for (size_t i = 0; i < model_.vertices.size(); ++i) {
    // Each part draws only its front, so vertices 4 i to 4 i + 3 belong to part i.
    EXPECT_EQ(model_.vertices[i].part, static_cast<float>(i / 4)) << i;
    EXPECT_EQ(model_.vertices[i].layer, layerOfPart[i / 4]) << i;
  }
}

TEST_F(ModelGeometryTest, MissingPartsGiveNothingAndABakeReplacesTheMesh) {
  addGfxObj(quad(0x01000001, {}, side(0, 0)));
  open();
  // The unknown first part adds nothing, but the bake still succeeds through the second.
  ASSERT_TRUE(bake({0x01000099, 0x01000001}));
  ASSERT_EQ(model_.vertices.size(), 4u);
  EXPECT_EQ(model_.vertices[0].part, 1.0f);  // parts keep their index
  EXPECT_EQ(model_.indices.front(), 0u);

  // With nothing drawn the bake fails and leaves no vertices or layers from the previous bake.
  EXPECT_FALSE(bake({0x01000099}));
  EXPECT_TRUE(model_.vertices.empty());
  EXPECT_TRUE(model_.layers.empty());
}

RgbaImage image(int32_t w, int32_t h, std::vector<uint8_t> pixels) {
  RgbaImage i;
  i.width = w;
  i.height = h;
  i.pixels = std::move(pixels);
  // hasAlpha starts true so the test can see the resampled output report false.
  i.hasAlpha = true;
  return i;
}

TEST(ResampleImage, BlendsAcrossTheWrap) {
  const RgbaImage out = resampleImage(image(2, 1, {255, 0, 0, 255, 0, 0, 255, 255}), 4);
  ASSERT_EQ(out.width, 4);
  ASSERT_EQ(out.height, 4);
  EXPECT_FALSE(out.hasAlpha);
  // The columns are 3:1 mixes. The first two are 0.75 red and 0.25 blue, 191.25 and 63.75, rounded
  // to 191 and 64; the last two are the reverse. The one-pixel height repeats down every row.
  const std::vector<uint8_t> row = {191, 0, 64, 255, 191, 0, 64, 255, 64, 0, 191, 255, 64, 0, 191, 255};
  for (size_t y = 0; y < 4; ++y) {
    EXPECT_TRUE(std::equal(row.begin(), row.end(), out.pixels.begin() + static_cast<std::ptrdiff_t>(y * 16)))
        << y;
  }
}

TEST(ResampleImage, OnePixelIsUniformAndNoPixelsAreOpaqueWhite) {
  struct Case {
    RgbaImage in;
    Rgba expected;
  };
  for (const Case& c :
       {Case{image(1, 1, {10, 20, 30, 40}), {10, 20, 30, 40}}, Case{image(0, 5, {}), {255, 255, 255, 255}},
        Case{image(2, 2, {1, 2, 3}), {255, 255, 255, 255}}}) {  // fewer bytes than pixels
    // A 3x3 output of 4-byte texels is 36 bytes; the 2x2 input's 3 bytes fall short of its 16, so
    // it falls back to white like the empty one.
    const RgbaImage out = resampleImage(c.in, 3);
    ASSERT_EQ(out.pixels.size(), 36u);
    for (size_t i = 0; i < out.pixels.size(); ++i) EXPECT_EQ(out.pixels[i], c.expected[i % 4]) << i;
  }
}

}  // namespace
}  // namespace ve

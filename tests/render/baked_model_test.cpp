// BakedModel itself: the rest matrix of a part, the point-inside test against placed part boxes,
// and moves that take the GPU handles along.
#include "render/baked_model.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <utility>
#include <vector>

namespace ve {
namespace {

TEST(RestMatrix, TheFirstRowOfTheFirstClipColumnByColumn) {
  BakedAnimation a;
  a.partCount = 2;
  a.rowCount = 2;
  // Row 0 (all 9) is not the rest row: the first clip starts at row 1.
  a.rows = std::vector<float>(24, 9.0f);
  // restMatrix reads a part's twelve floats as three rows of four, a 3x4 transform. It returns
  // that transform column by column as a 4x4, adding 0, 0, 0, 1 as the last row. For example,
  // 1..12 gives the first column (1, 5, 9, 0).
  const std::vector<float> part0 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<float> part1 = {0, -1, 0, 0.5f, 1, 0, 0, 0, 0, 0, 1, 2};
  a.rows.insert(a.rows.end(), part0.begin(), part0.end());
  a.rows.insert(a.rows.end(), part1.begin(), part1.end());
  a.clips.push_back(AnimClip{.name = "rest", .firstRow = 1, .frameCount = 1, .duration = 1.0f});
  EXPECT_EQ(a.restMatrix(0), (std::array<float, 16>{1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 4, 8, 12, 1}));
  EXPECT_EQ(a.restMatrix(1), (std::array<float, 16>{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.5f, 0, 2, 1}));
  const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(a.restMatrix(2), identity) << "no such part";
  a.clips[0].firstRow = 5;
  EXPECT_EQ(a.restMatrix(0), identity) << "the row is past the table";
}

TEST(ContainsPoint, InsideAPlacedBoxGrownByTheMargin) {
  BakedModel m;
  m.height = 2;
  m.radius = 1;
  // The single box runs from (-1, -0.5, 0) to (1, 0.5, 2): 2 m along x, 1 m along y and 2 m tall.
  m.partBoxes = {{-1, -0.5f, 0, 1, 0.5f, 2}};
  constexpr float kQuarter = std::numbers::pi_v<float> / 2;
  struct Case {
    const char* what;
    float x, y, z, yaw, scale;
    float px, py, pz, margin;
    bool inside;
  };
  // Points on a face count as outside, and the margin grows every side. A zero scale acts as 1e-4,
  // shrinking the box to 2e-4 by 1e-4 by 2e-4 m, so a point at z 0.0001 is inside and one at x
  // 0.001 is not. A quarter turn of yaw swings the 2 m side from x onto y.
  const Case cases[] = {
      {"centre", 0, 0, 0, 0, 1, 0, 0, 1, 0, true},
      {"on a face", 0, 0, 0, 0, 1, 1, 0, 1, 0, false},
      {"on the grown face", 0, 0, 0, 0, 1, 1.1f, 0, 1, 0.1f, false},
      {"within the margin", 0, 0, 0, 0, 1, 1.05f, 0, 1, 0.1f, true},
      {"below the ground", 0, 0, 0, 0, 1, 0, 0, -0.05f, 0, false},
      {"moved", 10, 5, 1, 0, 1, 10.9f, 5, 2.9f, 0, true},
      {"turned a quarter: y is the long side", 0, 0, 0, kQuarter, 1, 0, 0.9f, 1, 0, true},
      {"turned a quarter: x is the short side", 0, 0, 0, kQuarter, 1, 0.9f, 0, 1, 0, false},
      {"scaled up", 0, 0, 0, 0, 2, 1.9f, 0, 3.9f, 0, true},
      {"scaled down", 0, 0, 0, 0, 0.5f, 0.6f, 0, 0.5f, 0, false},
      {"scale 0 as 1e-4", 0, 0, 0, 0, 0, 0, 0, 0.0001f, 0, true},
      {"scale 0 elsewhere", 0, 0, 0, 0, 0, 0.001f, 0, 0.0001f, 0, false},
      {"far away", 0, 0, 0, 0, 1, 50, 0, 1, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m.containsPoint(c.x, c.y, c.z, c.yaw, c.scale, c.px, c.py, c.pz, c.margin), c.inside) << c.what;
  m.partBoxes.clear();
  EXPECT_FALSE(m.containsPoint(0, 0, 0, 0, 1, 0, 0, 1, 0)) << "no boxes";
}

TEST(BakedModel, AMoveTakesTheGpuHandlesAlong) {
  BakedModel a;
  a.vertexBuffer = gfx::VertexBufferHandle{3};
  a.indexBuffer = gfx::IndexBufferHandle{4};
  a.layerTexture = gfx::TextureHandle{5};
  a.animTexture = gfx::TextureHandle{6};
  a.name = "A";
  BakedModel b = std::move(a);
  EXPECT_EQ(b.vertexBuffer.idx, 3);
  EXPECT_EQ(b.animTexture.idx, 6);
  // All four handles of the moved-from model read as invalid after move construction.
  EXPECT_FALSE(gfx::isValid(a.vertexBuffer));
  EXPECT_FALSE(gfx::isValid(a.indexBuffer));
  EXPECT_FALSE(gfx::isValid(a.layerTexture));
  EXPECT_FALSE(gfx::isValid(a.animTexture));
  BakedModel c;
  // Move assignment also clears the source's handles and carries the other fields, such as the
  // name.
  c = std::move(b);
  EXPECT_EQ(c.layerTexture.idx, 5);
  EXPECT_FALSE(gfx::isValid(b.layerTexture));
  EXPECT_EQ(c.name, "A");
  // Releasing the moved-from models touches nothing (no graphics layer is even running).
  releaseModelGpu(a);
  releaseModelGpu(b);
  EXPECT_EQ(c.vertexBuffer.idx, 3);
}

}  // namespace
}  // namespace ve

// Element trees: re-anchoring children after a resize and the depth-first search.
#include "ui/legacy/ui_element.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace ve {
namespace {

// Every child starts at y 10 with height 20, so the horizontal cases can also check that the
// vertical values are left alone.
UiElement child(uint32_t id, int32_t x, int32_t w, uint8_t left, uint8_t right) {
  UiElement e;
  e.id = id;
  e.x = x;
  e.y = 10;
  e.width = w;
  e.height = 20;
  e.leftEdge = left;
  e.rightEdge = right;
  return e;
}

// The parent already holds its new size of 140 wide, and reanchor receives the old size of 100, a
// growth of 40. In the cases, leftEdge 2 moves x by 40 whatever rightEdge says. rightEdge 1 with
// leftEdge 0 or 1 stretches the width from 30 to 70. Every other pairing leaves the child
// unchanged.
TEST(UiElementReanchor, EdgeModesMoveStretchOrKeepChildren) {
  struct Case {
    uint8_t left;
    uint8_t right;
    int32_t x;
    int32_t width;
  };
  // The parent grows from 100 to 140 wide; each child starts at x 10, 30 wide.
  const Case cases[] = {{2, 0, 50, 30}, {2, 2, 50, 30}, {2, 1, 50, 30}, {0, 1, 10, 70},
                        {0, 2, 10, 30}, {0, 0, 10, 30}, {1, 1, 10, 70}, {1, 2, 10, 30}};
  for (const Case& c : cases) {
    UiElement parent;
    parent.width = 140;
    parent.height = 50;
    parent.children.push_back(child(1, 10, 30, c.left, c.right));
    parent.reanchor(100, 50);
    const UiElement& k = parent.children[0];
    EXPECT_EQ(k.x, c.x) << int(c.left) << "/" << int(c.right);
    EXPECT_EQ(k.width, c.width) << int(c.left) << "/" << int(c.right);
    EXPECT_EQ(k.y, 10);
    EXPECT_EQ(k.height, 20);
  }
}

TEST(UiElementReanchor, ShrinkingNeverGivesANegativeSizeAndGrandchildrenFollow) {
  UiElement parent;
  parent.width = 50;
  parent.height = 100;
  UiElement stretched = child(1, 10, 30, 0, 1);
  UiElement grandchild = child(2, 20, 5, 2, 0);
  stretched.children.push_back(grandchild);
  parent.children.push_back(stretched);
  // The parent loses 50 in width. The stretched child's width would be 30 − 50, which is clamped
  // to 0.
  parent.reanchor(100, 100);  // 50 narrower
  EXPECT_EQ(parent.children[0].width, 0);
  // The child shrank from 30 to 0: its anchored child moves left by 30.
  EXPECT_EQ(parent.children[0].children[0].x, -10);

  UiElement tall;
  tall.width = 10;
  tall.height = 60;
  UiElement bottom;
  bottom.y = 5;
  bottom.height = 10;
  bottom.topEdge = 2;
  tall.children.push_back(bottom);
  tall.reanchor(10, 40);
  // topEdge 2 moves y by the height change: 5 + (60 − 40) = 25. The height stays 10.
  EXPECT_EQ(tall.children[0].y, 25);
  EXPECT_EQ(tall.children[0].height, 10);
  tall.reanchor(10, 60);  // no change in size: nothing moves
  EXPECT_EQ(tall.children[0].y, 25);
}

TEST(UiElementReanchor, PositionsAndSizesAtTheEdgesOfTheRangeStayInRange) {
  // Layout records are outside input: positions and sizes near the 32-bit limits must not wrap.
  struct Case {
    int32_t x;
    int32_t width;
    uint8_t left;
    uint8_t right;
    int32_t newX;
    int32_t newWidth;
  };
  constexpr int32_t kMax = INT32_MAX;
  constexpr int32_t kMin = INT32_MIN;
  // The parent grows by 40.
  const Case cases[] = {{kMax - 10, 0, 2, 0, kMax, 0},  {kMax - 5, 10, 0, 1, kMax - 5, 50},
                        {kMax, kMax, 0, 0, kMax, kMax}, {kMax - 20, kMax, 2, 2, kMax, kMax},
                        {kMin, kMax, 0, 1, kMin, kMax}, {10, kMax, 0, 1, 10, kMax}};
  for (const Case& c : cases) {
    UiElement parent;
    parent.width = 140;
    parent.height = 50;
    parent.children.push_back(child(1, c.x, c.width, c.left, c.right));
    parent.reanchor(100, 50);
    const UiElement& k = parent.children[0];
    EXPECT_EQ(k.x, c.newX) << c.x << " " << c.width;
    EXPECT_EQ(k.width, c.newWidth) << c.x << " " << c.width;
  }
}

// Id 3 appears both deep under `a` (type 7) and as the later sibling `b` (type 9). Finding type 7
// shows the search goes down a branch before moving on to siblings.
TEST(UiElementFind, DepthFirstWithTheElementItselfFirst) {
  UiElement root;
  root.id = 1;
  UiElement a;
  a.id = 2;
  UiElement deep;
  deep.id = 3;
  deep.type = 7;
  a.children.push_back(deep);
  UiElement b;
  b.id = 3;
  b.type = 9;
  root.children = {a, b};
  EXPECT_EQ(root.find(1), &root);
  ASSERT_NE(root.find(3), nullptr);
  EXPECT_EQ(root.find(3)->type, 7u);
  EXPECT_EQ(root.find(4), nullptr);
  const UiElement& constRoot = root;
  // The const overload returns the same address as the non-const one.
  EXPECT_EQ(constRoot.find(2), &root.children[0]);
}

}  // namespace
}  // namespace ve

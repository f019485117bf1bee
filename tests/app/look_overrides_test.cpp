// The look steps creatures and characters share: garment swaps for one Setup and palette ranges
// copied with ends that cannot wrap.
#include "app/look_overrides.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace ve {
namespace {

TEST(CopyColourRange, StopsAtTheEndOfEitherListAndNeverWraps) {
  const std::vector<uint32_t> source = {10, 11, 12, 13, 14, 15};
  struct Case {
    uint64_t offset, count;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {1, 2, {0, 11, 12, 0, 0}},
      {3, 10, {0, 0, 0, 13, 14}},  // the shorter list ends it
      {0, 0, {0, 0, 0, 0, 0}},
      {7, 1, {0, 0, 0, 0, 0}},  // past both lists
      {0xFFFFFFFFu, 0xFFFFFFFFu, {0, 0, 0, 0, 0}},
      {2, 0xFFFFFFFFu, {0, 0, 12, 13, 14}},  // a 32-bit end would wrap to 1 and copy nothing
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> colours(5, 0);
    copyColourRange(colours, source, c.offset, c.count);
    EXPECT_EQ(colours, c.expected) << c.offset << " " << c.count;
  }
}

TEST(ApplyClothingParts, TheSetupsPartsAndTexturesWithLaterOnesWinning) {
  ClothingTable table;
  table.partChanges[0x02000001] = {ClothingPart{3, 0x01000010, {{0x05000001, 0x05000002}}},
                                   ClothingPart{3, 0x01000011, {{0x05000001, 0x05000003}}},
                                   ClothingPart{300, 0x01000012, {{0x05000004, 0x05000005}}}};
  table.partChanges[0x02000002] = {ClothingPart{1, 0x01000020, {}}};
  ModelOverrides overrides;
  overrides.partMap[7] = 0x01000077;
  applyClothingParts(table, 0x02000001, overrides);
  EXPECT_EQ(overrides.partMap.size(), 2u) << "part 300 cannot be named by a byte";
  EXPECT_EQ(overrides.partMap.at(3), 0x01000011u);
  EXPECT_EQ(overrides.partMap.at(7), 0x01000077u);
  EXPECT_EQ(overrides.textureMap.at(3).at(0x05000001), 0x05000003u);
  EXPECT_EQ(overrides.textureMap.size(), 1u);
  applyClothingParts(table, 0x02000099, overrides);  // no entry for that Setup
  EXPECT_EQ(overrides.partMap.size(), 2u);
}

}  // namespace
}  // namespace ve

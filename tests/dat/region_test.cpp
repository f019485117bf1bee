/*
 * Round-trips Region records. regionRecord writes a Region with options for the part mask, day
 * groups, land surface type and trailer length, and readRegion parses it back. The tests check
 * which blocks the mask brings in, that each oversized count fails with its own message, and how
 * many trailer bytes mask 0x200 needs.
 */
#include "dat/region.hpp"

#include <gtest/gtest.h>

#include "dat/dat_error.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::thrownMessage;

Region sampleRegion() {
  Region r;
  r.id = kRegionId;
  r.name = "Velmora";
  r.landConstant = 24.0f;
  // Only the last of the 256 heights is non-zero, and the test reads that entry back.
  r.heights.assign(256, 0.0f);
  r.heights[255] = 7.5f;
  r.skyTimes = {SkyTime{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
  r.sceneTypes = {{1, 2}, {}};
  r.terrainTypes = {{"Grassland", 3, {0, 1}}, {"Dirt", 4, {}}};
  r.landSurfaceWord = 11;
  r.alphaMaps[2] = {{5, 0x06000005}};
  r.terrainTextures = {{0, 0x05000010, 1, 2, 3}, {1, 0x05000011, 0, 0, 0}, {0, 0x05000012, 0, 0, 0}};
  return r;
}

TEST(ReadRegion, ReadsKeptFieldsWithEveryBlock) {
  const Region in = sampleRegion();
  // Mask 0x213 with two day groups brings in the sky and scene blocks, which mask 0 omits in the
  // next test.
  const Region out = readRegion(test::regionRecord(in, {.partMask = 0x213, .dayGroups = 2}));
  EXPECT_EQ(out.name, "Velmora");
  EXPECT_EQ(out.landConstant, 24.0f);
  EXPECT_EQ(out.heights[255], 7.5f);
  EXPECT_EQ(out.skyTimes, in.skyTimes);  // the second group's differ and are dropped
  EXPECT_EQ(out.sceneTypes, in.sceneTypes);
  ASSERT_EQ(out.terrainTypes.size(), 2u);
  EXPECT_EQ(out.terrainTypes[0].name, "Grassland");
  EXPECT_EQ(out.terrainTypes[0].sceneTypeIndices, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(out.landSurfaceWord, 11u);
  EXPECT_EQ(out.alphaMaps[2], in.alphaMaps[2]);
  ASSERT_EQ(out.terrainTextures.size(), 3u);
  EXPECT_EQ(out.terrainTextures[0].value4, 3u);
  EXPECT_EQ(out.terrainTextures[2].textureId, 0x05000012u);
}

TEST(ReadRegion, MaskZeroSkipsStraightToTerrain) {
  const Region out = readRegion(test::regionRecord(sampleRegion()));
  EXPECT_TRUE(out.skyTimes.empty());
  EXPECT_TRUE(out.sceneTypes.empty());
  EXPECT_EQ(out.terrainTypes.size(), 2u);
}

TEST(ReadRegion, FailuresAndTrailer) {
  // Land surface type 1 is refused with its own message.
  EXPECT_EQ(thrownMessage<DatError>([] { readRegion(test::regionRecord(sampleRegion(), {.landSurfaceType = 1})); }),
            "unsupported land surface type");
  Region many = sampleRegion();
  // Each limit fails one past its bound: 256 terrain types, 256 terrain textures, and 4096 alpha
  // maps in one slot.
  many.terrainTypes.resize(257);
  EXPECT_EQ(thrownMessage<DatError>([&] { readRegion(test::regionRecord(many)); }),
            "implausible terrain type count 257");
  many = sampleRegion();
  many.terrainTextures.resize(257);
  EXPECT_EQ(thrownMessage<DatError>([&] { readRegion(test::regionRecord(many)); }),
            "implausible terrain texture count 257");
  many = sampleRegion();
  many.alphaMaps[1].resize(4097);
  EXPECT_EQ(thrownMessage<DatError>([&] { readRegion(test::regionRecord(many)); }), "implausible alpha map count 4097");
  // With mask 0x200 the record needs 24 trailer bytes: 23 runs short, and 24 parses without error.
  EXPECT_EQ(thrownMessage<DatError>(
                [] { readRegion(test::regionRecord(sampleRegion(), {.partMask = 0x200, .trailerBytes = 23})); })
                .rfind("read past end", 0),
            0u);
  EXPECT_EQ(thrownMessage<DatError>(
                [] { readRegion(test::regionRecord(sampleRegion(), {.partMask = 0x200, .trailerBytes = 24})); }),
            test::kNothingThrown);
}

}  // namespace
}  // namespace ve

// A creature's look: garment swaps for its model and a palette recoloured by template and shade.
#include "app/creature_look.hpp"

#include <gtest/gtest.h>

#include "tests/support/portal_fixture.hpp"
#include "tests/support/record_writers.hpp"

namespace ve {
namespace {

constexpr uint32_t kSetup = 0x02000C0A;
constexpr uint32_t kBasePalette = 0x04000A01;
constexpr uint32_t kClothing = 0x10000A01;
constexpr uint32_t kUnreadableClothing = 0x10000A02;  // its directory size runs past the archive

// Colours count up from `first`, so an entry's low bits give its index and its high bits show
// which palette it came from. The expected colours below rely on this.
Palette palette(uint32_t id, uint32_t first, size_t count) {
  Palette p;
  p.id = id;
  for (size_t i = 0; i < count; ++i) p.colours.push_back(first + static_cast<uint32_t>(i));
  return p;
}

class CreatureLook : public test::PortalFixture {
 protected:
  CreatureLook() {
    portal_.add(kBasePalette, test::paletteRecord(palette(kBasePalette, 0xFF000000, 8)));
    portal_.add(0x04000A02, test::paletteRecord(palette(0x04000A02, 0xFF100000, 8)));
    portal_.add(0x04000A03, test::paletteRecord(palette(0x04000A03, 0xFF200000, 6)));
    // The palette set offers an 8-colour and a 6-colour palette for the shade to choose between.
    portal_.add(0x0F000A01, test::paletteSetRecord({0x04000A02, 0x04000A03}));
    ClothingTable table;
    table.partChanges[kSetup] = {
        {.part = 1, .gfxObj = 0x01000B01, .textures = {{0x05000001, 0x05000002}}},
        {.part = 3, .gfxObj = 0x01000B03, .textures = {}},
        {.part = 257, .gfxObj = 0x01000B04, .textures = {}}};  // past a byte: ignored
    // This entry belongs to another setup and must not appear in this creature's part map.
    table.partChanges[0x02000FFF] = {{.part = 2, .gfxObj = 0x01000BFF, .textures = {}}};
    // Key 1 recolours 2..3 and 5..8 (the last range runs past the shorter palette: 5 only).
    table.paletteEffects[1] = {{.ranges = {{2, 2}, {5, 4}}, .paletteSet = 0x0F000A01}};
    portal_.add(kClothing, test::clothingTableRecord(table));
    portal_.add(kUnreadableClothing, test::clothingTableRecord(table));
    // The oversized entry size makes reading this table fail, while the same table under
    // `kClothing` reads normally.
    portal_.faults.entrySizes[kUnreadableClothing] = 0x7FFFFFFF;
    // Records are added first, because the fixture opens the archive with whatever was added by
    // then.
    open();
  }

  CreatureDef creature(uint32_t paletteBase, uint32_t clothingBase, float shade) const {
    CreatureDef c;
    c.setup = kSetup;
    c.paletteBase = paletteBase;
    c.clothingBase = clothingBase;
    c.paletteTemplate = 1;
    c.shade = shade;
    return c;
  }
};

TEST_F(CreatureLook, GarmentSwapsAndAShadedPalette) {
  ModelOverrides look;
  ASSERT_TRUE(resolveCreatureLook(*set_, *cache_, creature(kBasePalette, kClothing, 0.9f), look));
  // Part 257 is absent because part keys are `uint8_t`, and part 3 changes no textures.
  EXPECT_EQ(look.partMap, (std::unordered_map<uint8_t, uint32_t>{{1, 0x01000B01}, {3, 0x01000B03}}));
  ASSERT_EQ(look.textureMap.size(), 1u);
  EXPECT_EQ(look.textureMap.at(1), (std::unordered_map<uint32_t, uint32_t>{{0x05000001, 0x05000002}}));

  // Shade 0.9 of two palettes picks the second (6 colours).
  const std::shared_ptr<const Palette> colours = cache_->palette(look.paletteId);
  ASSERT_TRUE(colours);
  // The recoloured palette is cached under an id from 0x04F00000 upward, not under the base
  // palette's id.
  EXPECT_GE(look.paletteId, 0x04F00000u);
  // Shade 0.9 picks the 6-colour palette. Indices 2, 3 and 5 come from it, and 6 and 7 lie past
  // its end, so they keep the base colours like 0, 1 and 4.
  EXPECT_EQ(colours->colours, (std::vector<uint32_t>{0xFF000000, 0xFF000001, 0xFF200002, 0xFF200003,
                                                     0xFF000004, 0xFF200005, 0xFF000006, 0xFF000007}));

  ModelOverrides again;
  resolveCreatureLook(*set_, *cache_, creature(kBasePalette, kClothing, 0.1f), again);
  // Shade 0.1 picks the 8-colour palette, whose colours carry 0xFF10.
  EXPECT_EQ(cache_->palette(again.paletteId)->colours[2], 0xFF100002u) << "a low shade picks the first";
}

TEST_F(CreatureLook, PartialLooks) {
  ModelOverrides none;
  // Neither a palette nor a garment table gives nothing to resolve, so the result is false.
  EXPECT_FALSE(resolveCreatureLook(*set_, *cache_, creature(0, 0, 0.5f), none));
  EXPECT_TRUE(none.partMap.empty());

  ModelOverrides garmentsOnly;
  ASSERT_TRUE(resolveCreatureLook(*set_, *cache_, creature(0, kClothing, 0.5f), garmentsOnly));
  EXPECT_EQ(garmentsOnly.partMap.size(), 2u);
  // Without a base palette no palette is made, yet the garments still resolve.
  EXPECT_EQ(garmentsOnly.paletteId, 0u);

  // No garment table (or a missing or unreadable one): the base palette unchanged, under a new id.
  for (uint32_t clothing : {0u, 0x10000AFFu, kUnreadableClothing}) {
    SCOPED_TRACE(clothing);
    ModelOverrides paletteOnly;
    ASSERT_TRUE(resolveCreatureLook(*set_, *cache_, creature(kBasePalette, clothing, 0.5f), paletteOnly));
    EXPECT_TRUE(paletteOnly.partMap.empty());
    ASSERT_NE(paletteOnly.paletteId, 0u);
    // Only the colours are compared, since the new id differs from any base id.
    EXPECT_EQ(cache_->palette(paletteOnly.paletteId)->colours, palette(0, 0xFF000000, 8).colours);
  }

  ModelOverrides missingPalette;
  // A missing base palette is not a failure while garments resolved, and the palette id stays 0.
  EXPECT_TRUE(resolveCreatureLook(*set_, *cache_, creature(0x04000AFF, kClothing, 0.5f), missingPalette));
  EXPECT_EQ(missingPalette.paletteId, 0u);
  EXPECT_EQ(missingPalette.partMap.size(), 2u);
}

}  // namespace
}  // namespace ve

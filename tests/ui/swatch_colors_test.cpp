// Swatch colours: palette averages over characteristic spans, cached per row by a text key.
#include "ui/characters/swatch_colors.hpp"

#include <gtest/gtest.h>

#include "tests/support/portal_fixture.hpp"
#include "tests/support/record_writers.hpp"

namespace ve {
namespace {

// averageColor takes a start and a count. It reads entries as alpha, red, green, blue from the top
// byte down and returns red in the lowest byte. An empty span gives 0, and so does a span starting
// past the end, even one whose end overflows. A count past the end is cut there.
TEST(AverageColor, AveragesEachChannelAndReturnsImGuiOrder) {
  Palette p{0, {0xFFFF0000, 0xFF000000, 0xFF102030, 0xFF00FF00}};
  EXPECT_EQ(averageColor(p, 0, 1), 0xFF0000FFu) << "pure red, red in the lowest byte";
  EXPECT_EQ(averageColor(p, 0, 2), 0xFF00007Fu) << "integer division";
  EXPECT_EQ(averageColor(p, 2, 1), 0xFF302010u);
  EXPECT_EQ(averageColor(p, 3, 10), 0xFF00FF00u) << "stops at the palette's end";
  EXPECT_EQ(averageColor(p, 0, 0), 0u);
  EXPECT_EQ(averageColor(p, 4, 3), 0u);
  EXPECT_EQ(averageColor(p, 0xFFFFFFF0u, 0x20), 0u) << "a span past the end wraps nowhere";
}

// The fixture's portal holds palettes and palette sets. The character options point into it, and a
// lookup serves the garment tables.
class SwatchColorsTest : public test::PortalFixture {
 protected:
  void SetUp() override {
    // Hair: a palette of 200 entries whose entries 192..199 alternate two colours.
    Palette hair{0x04000201, std::vector<uint32_t>(200, 0xFF000000)};
    for (uint32_t i = 192; i < 200; ++i) hair.colours[i] = i % 2 ? 0xFF204060 : 0xFF002040;
    portal_.add(hair.id, test::paletteRecord(hair));
    portal_.add(0x0F000201, test::paletteSetRecord({0x04000201}));
    Palette eye{0x04000202, std::vector<uint32_t>(320, 0xFF00FF00)};
    portal_.add(eye.id, test::paletteRecord(eye));
    Palette cloth{0x04000203, std::vector<uint32_t>(64, 0xFF0000FF)};
    portal_.add(cloth.id, test::paletteRecord(cloth));
    portal_.add(0x0F000203, test::paletteSetRecord({0x04000203}));
    open();

    sex_.setupId = 0x02000001;
    sex_.basePaletteId = 0x04000100;
    // The second hair and eye entries name nothing added to the portal, so their swatches stay 0.
    sex_.hairColors = {0x0F000201, 0x0F0009FF};
    sex_.eyeColors = {0x04000202, 0x040009FF};
    sex_.headgear = {GearOption{"Cap", 0x10000001, 1}};
    sex_.shirts = {GearOption{"Tunic", 0x10000001, 1}, GearOption{"Vest", 0x10000002, 2}};
    sex_.clothingColors = {1, 2, 3};
    ClothingTable tunic;
    // The tunic's colour 1 spans the cloth palette set. Colour 2 has an effect with no spans, and
    // colour 3 has no entry, so both give 0.
    tunic.paletteEffects[1] = {PaletteEffect{{{8, 4}}, 0x0F000203}};
    tunic.paletteEffects[2] = {PaletteEffect{{}, 0x0F000203}};
    tables_[0x10000001] = tunic;
    tables_[0x10000002] = ClothingTable{};
  }

  std::vector<uint32_t> row(int32_t part, const Appearance& a) {
    return swatchColors(rows_, *cache_, lookup_, sex_, part, a);
  }

  SexCG sex_;
  std::unordered_map<uint32_t, ClothingTable> tables_;
  int lookups_ = 0;
  // Counting lookups shows whether a row came from the cache or was built anew.
  ClothingTableLookup lookup_ = [this](uint32_t id) -> const ClothingTable* {
    ++lookups_;
    const auto it = tables_.find(id);
    return it == tables_.end() ? nullptr : &it->second;
  };
  SwatchRowCache rows_;
};

TEST_F(SwatchColorsTest, HairAndEyeRowsAverageTheirSpansAndKeepMissingPalettesAsZero) {
  // Entries 192..199 of a 200-entry palette: (0x20 x 4) / 8 = 0x10, and so on.
  EXPECT_EQ(row(0, Appearance{}), (std::vector<uint32_t>{0xFF503010, 0}));
  EXPECT_EQ(row(1, Appearance{}), (std::vector<uint32_t>{0xFF00FF00, 0}));
  // Part 6 and part -1 give no row at all.
  EXPECT_TRUE(row(6, Appearance{}).empty());
  EXPECT_TRUE(row(-1, Appearance{}).empty());
}

TEST_F(SwatchColorsTest, GarmentRowsFollowTheChosenGarment) {
  Appearance a;
  // The default look has no headgear, so that row holds one zero for each of the three clothing
  // colours.
  EXPECT_EQ(row(2, a), (std::vector<uint32_t>{0, 0, 0})) << "no headgear: a zero per clothing colour";
  a.shirt = 0;
  // The tunic's colour 1 averages the all-blue cloth palette, 0xFF0000FF as stored, which returns
  // as 0xFFFF0000 in ImGui order.
  EXPECT_EQ(row(3, a), (std::vector<uint32_t>{0xFFFF0000, 0, 0}));
  const int lookupsBefore = lookups_;
  a.shirt = 1;
  // The vest's table has no palette effects, so every colour gives 0.
  EXPECT_EQ(row(3, a), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(lookups_, lookupsBefore + 1) << "a new choice is a new row";
  // The rows cached so far are headgear, tunic and vest.
  EXPECT_EQ(rows_.size(), 3u);
  a.shirt = 0;
  EXPECT_EQ(row(3, a), (std::vector<uint32_t>{0xFFFF0000, 0, 0}));
  EXPECT_EQ(lookups_, lookupsBefore + 1) << "the earlier row stays cached";
  // The key holds the setup id and base palette id in decimal (0x02000001 is 33554433, 0x04000100
  // is 67109120), then the part, then the chosen shirt.
  EXPECT_EQ(swatchKey(sex_, 3, a), "33554433:67109120:3:0");
}

}  // namespace
}  // namespace ve

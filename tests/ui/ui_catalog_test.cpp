// The layout catalogue: master properties, merged string tables, cached layouts, element
// inheritance and the start-up preload.
#include "ui/legacy/ui_catalog.hpp"

#include <gtest/gtest.h>

#include "tests/ui/layout_builders.hpp"
#include "tests/ui/ui_fixture.hpp"
#include "ui/kit/dat_fonts.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {
namespace {

using test::uiElement;
using test::uiImage;
using test::uiInt;
using test::uiList;
using test::uiState;

// Two layout ids that records are stored under; which one plays the base and which the inheritor
// changes from test to test.
constexpr uint32_t kBase = 0x21000001;
constexpr uint32_t kScreen = 0x21000002;

// Each helper only queues records in an archive writer, so it must run before open(), which writes
// the archives and builds the cache. The master record goes to the portal archive, and layouts and
// string tables go to the local one.
class UiCatalogTest : public test::UiFixture {
 protected:
  void withMaster() { portal_.add(kMasterPropertyId, test::uiMasterRecord()); }
  void addLayout(const UiLayoutDesc& layout) { local_.add(layout.id, test::uiLayoutRecord(layout)); }
  void withTexts() {
    // The C++ literals hold a backslash followed by n, not a newline, so the catalogue's
    // conversion can be seen. Ids 11, 13 and 14 are all five characters long and 14 is listed
    // before 13, which sets up findText's tie-breaking. Id 3 also appears in the second table.
    local_.add(0x23000001, test::uiStrings(0x23000001, {{1, "first\\nsecond"},
                                                        {2, "keep \\t and \\\\n"},
                                                        {3, "from the first table"},
                                                        {10, "apple pie"},
                                                        {11, "apple"},
                                                        {12, "crab apple"},
                                                        {14, "pearl"},
                                                        {13, "apply"}}));
    // Id 3 repeats the first table's key, and the test below expects the first table's text to
    // stay. Id 4 exists only here and must still be merged in.
    local_.add(0x23000002, test::uiStrings(0x23000002, {{3, "from the second table"}, {4, "only here"}}));
  }
};

TEST_F(UiCatalogTest, TextsMergeBothTablesAndTurnBackslashNIntoNewlines) {
  withMaster();
  withTexts();
  open();
  UiCatalog catalog(cache_.get());
  EXPECT_TRUE(catalog.loaded);
  // The master record supplies the property ids that later mark an element's text, tooltip, fonts,
  // colours and justification. Each must match the fixture's constants.
  EXPECT_EQ(catalog.textEntryId, test::kTextProp);
  EXPECT_EQ(catalog.tooltipEntryId, test::kTooltipProp);
  EXPECT_EQ(catalog.fontsId, test::kFontsProp);
  EXPECT_EQ(catalog.fontColorsId, test::kColoursProp);
  EXPECT_EQ(catalog.hJustifyId, test::kHJustifyProp);
  EXPECT_EQ(catalog.vJustifyId, test::kVJustifyProp);
  EXPECT_EQ(catalog.text(1), "first\nsecond");
  // At run time the stored text is `keep \t and \\n`. Only the final backslash-n pair becomes a
  // newline; the lone `\t` and the backslash before the converted pair stay as written.
  EXPECT_EQ(catalog.text(2), "keep \\t and \\\n");
  EXPECT_EQ(catalog.text(3), "from the first table");
  EXPECT_EQ(catalog.text(4), "only here");
  // An id found in neither table gives an empty string rather than failing.
  EXPECT_EQ(catalog.text(99), "");
}

// Matching is by substring. "pie" occurs only in "apple pie", so the longer text is returned when
// it is the only match.
TEST_F(UiCatalogTest, FindTextTakesTheShortestThenTheLowestId) {
  withMaster();
  withTexts();
  open();
  UiCatalog catalog(cache_.get());
  EXPECT_EQ(catalog.findText("apple"), "apple");
  EXPECT_EQ(catalog.findText("pie"), "apple pie");
  // "apply" (13) and "pearl" (14) are as long as "apple" (11): the lowest id wins.
  EXPECT_EQ(catalog.findText("p"), "apple");
  // "ppl" matches ids 10, 11, 12 and 13. Of these, "apple" (11) and "apply" (13) are the shortest,
  // and 11 is lower.
  EXPECT_EQ(catalog.findText("ppl"), "apple");
  // An empty needle matches every text, so the shortest overall wins. No text is shorter than five
  // characters, and "apple" has the lowest id among those five long.
  EXPECT_EQ(catalog.findText(""), "apple");
  // No text contains the needle, so an empty string comes back.
  EXPECT_EQ(catalog.findText("durian"), "");
}

// The string tables are present, but without the master record none of them are read. Layout
// parsing still goes ahead.
TEST_F(UiCatalogTest, WithoutTheMasterRecordNothingLoads) {
  withTexts();
  UiLayoutDesc plain{kScreen, 800, 600, {uiElement(0x10000001, 5, 6, 10, 10)}};
  addLayout(plain);
  open();
  UiCatalog catalog(cache_.get());
  EXPECT_FALSE(catalog.loaded);
  EXPECT_TRUE(catalog.texts.empty());
  ASSERT_NE(catalog.layout(kScreen), nullptr) << "parsed against the empty property table";
  EXPECT_EQ(catalog.layout(kScreen)->children[0].x, 5);
}

TEST_F(UiCatalogTest, LayoutsAreBuiltOnceAndFailuresRemembered) {
  withMaster();
  UiLayoutDesc layout{kScreen, 640, 480, {uiElement(0x10000001, 1, 2), uiElement(0x10000001, 3, 4)}};
  addLayout(layout);
  open();
  UiCatalog catalog(cache_.get());
  const UiElement* root = catalog.layout(kScreen);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->id, kScreen);
  EXPECT_EQ(root->width, 640);
  EXPECT_EQ(root->height, 480);
  // Two top-level elements share one id, and both are kept in order rather than merged.
  ASSERT_EQ(root->children.size(), 2u) << "top-level elements with one id are both kept";
  EXPECT_EQ(root->children[1].x, 3);
  // A second lookup returns the same pointer, so the built tree is cached and not rebuilt.
  EXPECT_EQ(catalog.layout(kScreen), root);

  // Asking for an id with no record stores null in both descs and layouts. Later calls then return
  // null from those maps, so they do not search the archive again.
  EXPECT_EQ(catalog.layout(0x21000077), nullptr);
  ASSERT_EQ(catalog.descs.count(0x21000077), 1u);
  EXPECT_EQ(catalog.descs.at(0x21000077), nullptr);
  EXPECT_EQ(catalog.layouts.at(0x21000077), nullptr);
  EXPECT_EQ(catalog.layout(0x21000077), nullptr);
  // Two entries: kScreen and the missing id.
  EXPECT_EQ(catalog.descs.size(), 2u);
}

TEST_F(UiCatalogTest, ElementsInheritFromTheirBaseAndOverrideWhatTheyCarry) {
  withMaster();
  // The base: a 200x100 panel with media, two states, text properties and three children.
  UiElementDesc base = uiElement(0x10000010, 7, 7, 200, 100);
  // The base gives a non-zero type, a default state and media. The derived element leaves these
  // unset (type 0, no media), so the result must take the base's values.
  base.type = 11;
  base.defaultState = 5;
  base.baseState.media = {uiImage(0x06000001)};
  base.baseState.properties = {uiInt(test::kTextProp, 100), uiInt(test::kTooltipProp, 101),
                               uiList(test::kFontsProp, {0x06000001, 0x40000009, 0x4000000B}),
                               uiList(test::kColoursProp, {int32_t(0xFF102030), int32_t(0xFF405060)}),
                               uiInt(test::kHJustifyProp, 0x102), uiInt(test::kVJustifyProp, 3)};
  base.states = {uiState(1, {uiImage(0x06000002)}), uiState(2, {uiImage(0x06000003)})};
  UiElementDesc follower = uiElement(0x10000011, 150, 10, 20, 20);
  // leftEdge 2 makes this child keep its distance from the right side. When the derived element is
  // 40 wider, x 150 becomes 190.
  follower.leftEdge = 2;
  UiElementDesc replaced = uiElement(0x10000012, 0, 0, 5, 5);
  UiElementDesc kept = uiElement(0x10000013, 0, 50, 30, 10);
  base.children = {follower, replaced, kept};
  addLayout(UiLayoutDesc{kBase, 800, 600, {base}});

  UiElementDesc derived = uiElement(0x10000020, 40, 30, 240);  // no height: the base's stays
  derived.type = 0;
  derived.baseLayoutId = kBase;
  derived.baseElementId = 0x10000010;
  // States are given out of order. State 2 has no media, state 1 replaces the base's media, and
  // state 9 is new. The result lists 1, 2 and then 9.
  derived.states = {uiState(2), uiState(1, {uiImage(0x06000004)}), uiState(9, {uiImage(0x06000005)})};
  // Text is overridden with 200, while the tooltip, fonts, colours and justification are not named
  // here and come from the base. kOtherProp has no meaning for the element.
  derived.baseState.properties = {uiInt(test::kTextProp, 200), uiInt(test::kOtherProp, 7)};
  UiElementDesc replacement = uiElement(0x10000012, 60, 60, 8, 8);
  UiElementDesc extra = uiElement(0x10000014, 1, 1, 1, 1);
  // The replacement shares an id with the base's second child and takes its place. The child with
  // a new id is added after the base's children.
  derived.children = {replacement, extra};
  addLayout(UiLayoutDesc{kScreen, 800, 600, {derived}});
  open();

  UiCatalog catalog(cache_.get());
  const UiElement* root = catalog.layout(kScreen);
  ASSERT_NE(root, nullptr);
  const UiElement& e = root->children.at(0);
  EXPECT_EQ(e.id, 0x10000020u);
  EXPECT_EQ(e.type, 11u);
  EXPECT_EQ(e.x, 40);
  EXPECT_EQ(e.y, 30);
  EXPECT_EQ(e.width, 240);
  EXPECT_EQ(e.height, 100);
  EXPECT_EQ(e.defaultState, 5u);
  ASSERT_EQ(e.media.size(), 1u);
  EXPECT_EQ(e.media[0].value, 0x06000001u);
  ASSERT_EQ(e.states.size(), 3u);
  EXPECT_EQ(e.states[0].media[0].value, 0x06000004u) << "state 1 replaced";
  EXPECT_EQ(e.states[1].media[0].value, 0x06000003u) << "state 2 without media keeps the base's";
  EXPECT_EQ(e.states[2].stateId, 9u);
  EXPECT_EQ(e.textId, 200u);
  EXPECT_EQ(e.tooltipId, 101u);
  // 0x06000001 comes first in the list, but the test expects the next item, 0x40000009.
  EXPECT_EQ(e.fontId, 0x40000009u) << "the first item that is a font id";
  EXPECT_EQ(e.colour, 0xFF102030u);
  // The base gave 0x102, and the element reads it as 2.
  EXPECT_EQ(e.hJustify, 2);
  EXPECT_EQ(e.vJustify, 3);
  ASSERT_EQ(e.children.size(), 4u);
  EXPECT_EQ(e.children[0].id, 0x10000011u);
  EXPECT_EQ(e.children[0].x, 190) << "re-anchored: the base grew by 40";
  EXPECT_EQ(e.children[1].id, 0x10000012u);
  EXPECT_EQ(e.children[1].x, 60) << "replaced in place";
  EXPECT_EQ(e.children[2].id, 0x10000013u);
  EXPECT_EQ(e.children[3].id, 0x10000014u);
}

TEST_F(UiCatalogTest, InheritanceStopsAfterTwelveBases) {
  // Fourteen layouts form a chain from 0x21000100 to 0x2100010D. Each element names the next one
  // as its base, and the last element has no base.
  withMaster();
  // Layout 0x21000100 + i holds element i, which inherits element i + 1 of the next layout.
  for (uint32_t i = 0; i <= 13; ++i) {
    UiElementDesc e = uiElement(0x10000100 + i, 0, 0);
    if (i < 13) {
      e.baseLayoutId = 0x21000100 + i + 1;
      e.baseElementId = 0x10000100 + i + 1;
    }
    // Element 12 names a text; only element 13, the 13th base, names a tooltip.
    if (i == 12) e.baseState.properties = {uiInt(test::kTextProp, 1012)};
    if (i == 13) e.baseState.properties = {uiInt(test::kTooltipProp, 13)};
    addLayout(UiLayoutDesc{0x21000100 + i, 800, 600, {e}});
  }
  open();
  UiCatalog catalog(cache_.get());
  const UiElement* root = catalog.layout(0x21000100);
  ASSERT_NE(root, nullptr);
  // Bases 1 to 12 are applied; the 13th (element 13) is not.
  EXPECT_EQ(root->children[0].textId, 1012u);
  EXPECT_EQ(root->children[0].tooltipId, 0u);
}

// With twelve levels and eight children re-inheriting at each level, the tree would reach about
// 8^12 elements. The catalogue must give up and return null instead of building it.
TEST_F(UiCatalogTest, ALayoutWhoseBasesMultiplyWithoutEndFails) {
  withMaster();
  // Element 1 inherits itself and holds eight children that each inherit element 1 again: over
  // twelve levels of inheritance that makes millions of elements.
  UiElementDesc self = uiElement(0x10000001, 0, 0, 10, 10);
  self.baseLayoutId = kScreen;
  self.baseElementId = 0x10000001;
  for (uint32_t i = 0; i < 8; ++i) {
    UiElementDesc child = uiElement(0x10000010 + i, 0, 0, 10, 10);
    child.baseLayoutId = kScreen;
    child.baseElementId = 0x10000001;
    self.children.push_back(child);
  }
  // The second element, 0x10000020, does not inherit anything, so another layout can use it as a
  // base without causing the blow-up.
  addLayout(UiLayoutDesc{kScreen, 800, 600, {self, uiElement(0x10000020, 0, 0, 10, 10)}});
  // A layout that inherits a plain element of that record builds as usual.
  UiElementDesc once = uiElement(0x10000002, 0, 0);
  once.baseLayoutId = kScreen;
  once.baseElementId = 0x10000020;
  // `once` gives no width, so width 10 can only come from the inherited 0x10000020.
  addLayout(UiLayoutDesc{kBase, 800, 600, {once}});
  open();
  UiCatalog catalog(cache_.get());
  EXPECT_EQ(catalog.layout(kScreen), nullptr);
  EXPECT_EQ(catalog.layout(kScreen), nullptr) << "remembered";
  // kScreen's failure does not spill into kBase, which inherits from the same record and still
  // builds.
  ASSERT_NE(catalog.layout(kBase), nullptr) << "the budget starts afresh for each layout";
  EXPECT_EQ(catalog.layout(kBase)->children[0].width, 10);
}

TEST_F(UiCatalogTest, PreloadLoadsEveryFontOfTheCharacterScreens) {
  withMaster();
  DatFont font;
  font.maxGlyphHeight = 12;
  font.baseline = 10;
  font.glyphs = {DatGlyph{'A', 0, 0, 2, 2, 0, 1, 0}};
  for (const uint32_t id : {0x40000008u, 0x40000009u, 0x4000000Bu, 0x4000000Cu, 0x40000010u}) {
    font.id = id;
    // Each font gets its own glyph and outline images, numbered from the font id's low byte. For
    // example, 0x40000009 uses 0x06300012 for glyphs and 0x06300013 for the outline.
    font.glyphImageId = 0x06300000 + (id & 0xFF) * 2;
    font.outlineImageId = font.glyphImageId + 1;
    portal_.add(id, test::fontRecord(font));
    portal_.add(font.glyphImageId, test::coverageImage(4, 4, std::vector<uint8_t>(16, 255)));
    portal_.add(font.outlineImageId, test::coverageImage(4, 4, std::vector<uint8_t>(16, 255)));
  }
  UiElementDesc titled = uiElement(0x10000001, 0, 0);
  titled.baseState.properties = {uiList(test::kFontsProp, {0x40000010})};
  // Only 0x40000010 is named by a layout element. The other four fonts are still expected to be
  // loaded after preload.
  addLayout(UiLayoutDesc{kSelectLayoutId, 800, 600, {titled}});
  open();
  UiCatalog catalog(cache_.get());
  UiPainter painter(&catalog, &ui_);
  preloadLegacyUi(ImGui::GetIO().Fonts, *cache_, catalog, painter);
  for (const uint32_t id : {0x40000008u, 0x40000009u, 0x4000000Bu, 0x4000000Cu, 0x40000010u}) {
    const UiPainterFont loaded = painter.font(id);
    EXPECT_NE(loaded.font, nullptr) << std::hex << id;
    // The loaded size is the font's maxGlyphHeight of 12, not its baseline.
    EXPECT_FLOAT_EQ(loaded.size, 12.0f);
  }
  // No record exists for 0x4000000D, so no font is loaded for it.
  EXPECT_EQ(painter.font(0x4000000D).font, nullptr) << "absent from the archive";
  // No record was added for the creation layout, so it stays null after preload.
  EXPECT_EQ(catalog.layout(kCreationLayoutId), nullptr);
}

}  // namespace
}  // namespace ve

// The sample set's user-interface content read back through the game's own UI catalogue: the
// layouts with every element the screens use, explicit button sizes, inheritance, states, the
// texts the screens look up, the fonts with outlines and the kit's art.
#include "tools/sample_ui.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "tests/support/sample_archives.hpp"
#include "tools/sample_id_check.hpp"
#include "ui/characters/char_heritage_page.hpp"
#include "ui/kit/dat_fonts.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;

class SampleUi : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    const fs::path folder = test::sampleArchives(VE_SAMPLE_EXE, &error);
    ASSERT_FALSE(folder.empty()) << error;
    set_ = std::make_unique<DatSet>(folder);
    cache_ = std::make_unique<DatCache>(set_.get());
    catalog_ = std::make_unique<UiCatalog>(cache_.get());
  }

  std::unique_ptr<DatSet> set_;
  std::unique_ptr<DatCache> cache_;
  std::unique_ptr<UiCatalog> catalog_;
};

TEST_F(SampleUi, EveryListedElementIsInItsBuiltLayout) {
  ASSERT_TRUE(catalog_->loaded);
  sample::LegacyIdList list;
  std::string error;
  ASSERT_TRUE(sample::readLegacyIdList(fs::path(VE_SOURCE_DIR) / "docs" / "legacy-ids.md", list, error)) << error;
  ASSERT_GT(list.uiElements.size(), 90u);
  for (const auto& [layoutId, elementId] : list.uiElements) {
    const UiElement* root = catalog_->layout(layoutId);
    ASSERT_NE(root, nullptr) << hex8(layoutId);
    EXPECT_NE(root->find(elementId), nullptr) << hex8(elementId) << " in " << hex8(layoutId);
  }
  for (const uint32_t id : list.uiTexts) EXPECT_FALSE(catalog_->text(id).empty()) << hex8(id);
}

TEST_F(SampleUi, ButtonsHaveTheirOwnSizesAndInheritTheirLook) {
  const uint32_t buttons[] = {0x1000039F, 0x100003A0, 0x100003A2, 0x100003A3, 0x100003A4};
  const UiLayoutDesc* select = catalog_->layoutDesc(kSelectLayoutId);
  ASSERT_NE(select, nullptr);
  const UiElement* root = catalog_->layout(kSelectLayoutId);
  for (const uint32_t id : buttons) {
    const UiElementDesc* desc = select->find(id);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->baseState.flags & 0x18u, 0x18u) << "explicit width and height: " << hex8(id);
    EXPECT_NE(desc->baseLayoutId, 0u);
    const UiElement* built = root->find(id);
    EXPECT_GT(built->width, 0);
    EXPECT_NE(built->textId, 0u);
    EXPECT_FALSE(catalog_->text(built->textId).empty());
    EXPECT_EQ(built->fontId, 0x40000009u) << "inherited from the template";
    EXPECT_EQ(built->states.size(), 4u) << "normal, hovered, pressed, disabled";
  }
  // The creation tabs inherit through two bases.
  const UiElementDesc* tab = catalog_->layoutDesc(kCreationLayoutId)->find(0x100003EF);
  ASSERT_NE(tab, nullptr);
  const UiLayoutDesc* base = catalog_->layoutDesc(tab->baseLayoutId);
  ASSERT_NE(base, nullptr);
  EXPECT_NE(base->find(tab->baseElementId)->baseElementId, 0u);
  EXPECT_EQ(catalog_->layout(kCreationLayoutId)->find(0x100003EF)->states.size(), 4u);
  // The page panels take their art from their template and have sizes of their own.
  const UiElement* page = catalog_->layout(kCreationLayoutId)->find(0x100003D1);
  EXPECT_EQ(page->width, 760);
  EXPECT_FALSE(page->media.empty());
}

// A template lends its look, never elements of its own: every child of a built element of the
// select and creation layouts is one its own description places, so no stray mark rides along
// into each panel or button.
TEST_F(SampleUi, InheritedElementsBringNoChildrenOfTheirTemplates) {
  for (const uint32_t layoutId : {kSelectLayoutId, kCreationLayoutId}) {
    const UiLayoutDesc* desc = catalog_->layoutDesc(layoutId);
    const UiElement* root = catalog_->layout(layoutId);
    ASSERT_NE(desc, nullptr);
    ASSERT_NE(root, nullptr);
    size_t inherited = 0;
    std::vector<const UiElement*> pending;
    for (const UiElement& top : root->children) pending.push_back(&top);
    while (!pending.empty()) {
      const UiElement* element = pending.back();
      pending.pop_back();
      const UiElementDesc* own = desc->find(element->id);
      ASSERT_NE(own, nullptr) << hex8(element->id);
      if (own->baseElementId != 0) ++inherited;
      std::set<uint32_t> placed;
      for (const UiElementDesc& child : own->children) placed.insert(child.elementId);
      for (const UiElement& child : element->children) {
        EXPECT_TRUE(placed.count(child.id)) << hex8(child.id) << " in " << hex8(element->id);
        pending.push_back(&child);
      }
    }
    EXPECT_GT(inherited, 5u) << "panels and buttons are built on templates";
  }
}

TEST_F(SampleUi, StatesAndTextsOfTheCreationPages) {
  const UiElement* creation = catalog_->layout(kCreationLayoutId);
  ASSERT_NE(creation, nullptr);
  EXPECT_EQ(creation->find(0x100003BE)->states.size(), sample::kSampleHeritages.size()) << "a banner per heritage";
  EXPECT_EQ(creation->find(0x100003D8)->states.size(), 7u) << "a picture per profession";
  const UiElement* marker = creation->find(0x100003C0);
  ASSERT_EQ(marker->states.size(), 2u);
  EXPECT_EQ(marker->states[0].stateId, 0x10000016u);
  EXPECT_EQ(marker->states[1].stateId, 0x10000017u);
  EXPECT_EQ(creation->find(0x100002EC)->states.size(), 2u);
  // Heritage buttons are labelled with the heritages' names.
  const UiElement* heritagePage = creation->find(0x100003D1);
  std::vector<std::string> labels;
  for (const UiElement& child : heritagePage->children) {
    if (child.textId) labels.push_back(catalog_->text(child.textId));
  }
  EXPECT_EQ(labels, sample::kSampleHeritages);
  for (const char* key : {"WARNING: The Olthoi", "BOW HUNTERS", "LIFE CASTERS", "WAR MAGES", "WAYFARERS", "SOLDIERS",
                          "SWASHBUCKLERS"}) {
    EXPECT_FALSE(catalog_->findText(key).empty()) << key;
  }
  // Every people has texts of its own: a description and the summary's three sentences.
  std::set<std::string> texts;
  for (const std::string& name : sample::kSampleHeritages) {
    for (const std::string& key : {heritageDescriptionKey(name), name + " women", name + " men", name + " names"}) {
      const std::string text = catalog_->findText(key);
      EXPECT_FALSE(text.empty()) << key;
      // Compared without the people's own name, so a sentence with only the name swapped counts as the same.
      std::string said = text;
      for (const std::string& own : {name, heritageDescriptionKey(name)})
        for (size_t at = said.find(own); at != std::string::npos; at = said.find(own)) said.erase(at, own.size());
      EXPECT_TRUE(texts.insert(said).second) << "said of another people too: " << text;
    }
  }
  EXPECT_NE(catalog_->text(0x080E6375).find('\n'), std::string::npos) << "stored line breaks become newlines";
}

TEST_F(SampleUi, FontsCarryOutlinesAndTheKitArtLoads) {
  for (const uint32_t id : {0x40000008u, 0x40000009u, 0x4000000Bu, 0x4000000Cu, 0x4000000Du, 0x4000000Fu}) {
    EXPECT_GT(datFontHeight(*cache_, id), 8.0f) << hex8(id);
  }
  for (const uint32_t id : {uiart::kPanelTopLeft, uiart::kButtonNormal, uiart::kItemSlot, uiart::kVitalFill[2][1],
                            uiart::kVitalIcon[1], 0x06004D34u, 0x06006067u}) {
    const auto image = cache_->image(id);
    ASSERT_NE(image, nullptr) << hex8(id);
    EXPECT_GT(image->rgba.width, 0);
  }
}

// How many pixels in from an edge a framed box's rim reaches, along the image's middle line:
// those that differ from the centre pixel. dx, dy step inwards from the edge pixel (x, y).
int32_t rimDepth(const RgbaImage& image, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  auto at = [&](int32_t px, int32_t py) {
    const size_t i = (static_cast<size_t>(py) * image.width + px) * 4;
    return std::vector<uint8_t>(image.pixels.begin() + i, image.pixels.begin() + i + 4);
  };
  const auto inside = at(image.width / 2, image.height / 2);
  int32_t depth = 0;
  while (depth < std::max(image.width, image.height) / 2 && at(x + dx * depth, y + dy * depth) != inside) ++depth;
  return depth;
}

// How far each rim of a framed image reaches into the box of width x height layout units it is
// stretched over, counting `blend` more image pixels of each.
struct Rims {
  float left, right, top, bottom;
};
Rims rimsOf(const RgbaImage& image, int32_t width, int32_t height, float blend = 0.0f) {
  const float across = static_cast<float>(width) / static_cast<float>(image.width);
  const float down = static_cast<float>(height) / static_cast<float>(image.height);
  const int32_t midX = image.width / 2, midY = image.height / 2;
  return {(static_cast<float>(rimDepth(image, 0, midY, 1, 0)) + blend) * across,
          (static_cast<float>(rimDepth(image, image.width - 1, midY, -1, 0)) + blend) * across,
          (static_cast<float>(rimDepth(image, midX, 0, 0, 1)) + blend) * down,
          (static_cast<float>(rimDepth(image, midX, image.height - 1, 0, -1)) + blend) * down};
}

// The painter draws a box's wrapped text 8 layout units in from its left edge, wraps it 8 before
// the right one and starts it 6 below the top: each stretched rim, with the half pixel that
// filtering blends inwards, ends at least a unit short of that.
TEST_F(SampleUi, FramedTextBoxRimsStayClearOfTheirText) {
  const UiElement* creation = catalog_->layout(kCreationLayoutId);
  ASSERT_NE(creation, nullptr);
  for (const uint32_t id : {0x100003C4u, 0x100003E0u, 0x100003FCu, 0x10000404u}) {
    SCOPED_TRACE(hex8(id));
    const UiElement* box = creation->find(id);
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->media.empty());
    const auto art = cache_->image(box->media.front().value);
    ASSERT_NE(art, nullptr);
    const Rims rims = rimsOf(art->rgba, box->width, box->height, 0.5f);
    EXPECT_LE(rims.left, 7.0f) << "left";
    EXPECT_LE(rims.right, 7.0f) << "right";
    EXPECT_LE(rims.top, 5.0f) << "top";
    EXPECT_GT(rimsOf(art->rgba, box->width, box->height).left, 0.0f) << "the box is framed";
  }
}

// The frames of the value boxes (the vitals, both credit counters, the name field) keep a rim of
// at least a unit and a quarter on every side, a pixel and a half in a 720-line window, where
// the legacy screens are drawn 1.2 times their layout size.
TEST_F(SampleUi, ValueFramesKeepTheirRimsOnEverySide) {
  const UiElement* creation = catalog_->layout(kCreationLayoutId);
  ASSERT_NE(creation, nullptr);
  for (const uint32_t id : {0x100003E3u, 0x100003E4u, 0x100003E5u, 0x100003E2u, 0x100003F9u, 0x10000402u}) {
    SCOPED_TRACE(hex8(id));
    const UiElement* box = creation->find(id);
    ASSERT_NE(box, nullptr);
    // The box's own image, else a child's.
    const UiElement* framed = box->media.empty() ? nullptr : box;
    for (const UiElement& child : box->children)
      if (!framed && !child.media.empty()) framed = &child;
    ASSERT_NE(framed, nullptr) << "the box is framed";
    const auto art = cache_->image(framed->media.front().value);
    ASSERT_NE(art, nullptr);
    const Rims rims = rimsOf(art->rgba, framed->width, framed->height);
    EXPECT_GE(rims.left, 1.25f) << "left";
    EXPECT_GE(rims.right, 1.25f) << "right";
    EXPECT_GE(rims.top, 1.25f) << "top";
    EXPECT_GE(rims.bottom, 1.25f) << "bottom";
  }
}

// Ink of each row of a glyph baked at a pixel size: the white of the glyph, not its dark outline.
std::vector<int> rowInk(const DatFontFace& face, char c, float size) {
  const DatGlyphBitmap b = rasteriseDatGlyph(face, face.glyphNumber(static_cast<uint8_t>(c)), size, false);
  std::vector<int> rows(static_cast<size_t>(b.height), 0);
  for (int32_t y = 0; y < b.height; ++y)
    for (int32_t x = 0; x < b.width; ++x) {
      const uint8_t* px = &b.rgba[(static_cast<size_t>(y) * b.width + x) * 4];
      rows[static_cast<size_t>(y)] += px[0] * px[3] / 255;
    }
  return rows;
}

// A row at least twice as inked as the stem's middle row: the cross-bar of a "t".
bool hasCrossBar(std::vector<int> rows) {
  std::erase(rows, 0);
  if (rows.empty()) return false;
  const int widest = *std::max_element(rows.begin(), rows.end());
  std::nth_element(rows.begin(), rows.begin() + rows.size() / 2, rows.end());
  return widest >= 2 * rows[rows.size() / 2];
}

// Two inked runs of rows with a lighter row between them: the dot of an "i" apart from its stem.
bool hasDot(const std::vector<int>& rows) {
  const int most = rows.empty() ? 0 : *std::max_element(rows.begin(), rows.end());
  int runs = 0;
  bool inked = false;
  for (const int ink : rows) {
    if (!inked && 2 * ink >= most) ++runs;
    if (2 * ink >= most) inked = true;
    else if (3 * ink <= most) inked = false;
  }
  return runs >= 2;
}

// The kit's fonts at their sizes in a 900- and a 720-line window keep the thin strokes that tell
// "t" and "i" from "l", with and without the outline.
TEST_F(SampleUi, KitFontsKeepThinStrokesAtBothWindowSizes) {
  const UiContext kit;
  const std::pair<uint32_t, float> fonts[] = {
      {0x40000008u, kit.smallSize}, {0x40000009u, kit.bodySize}, {0x4000000Fu, kit.titleSize}};
  for (const auto& [id, size] : fonts) {
    EXPECT_FLOAT_EQ(datFontHeight(*cache_, id), size) << hex8(id) << " is drawn one to one at 900 lines";
    for (const bool outline : {true, false}) {
      const std::unique_ptr<DatFontFace> face = readDatFontFace(*cache_, id, outline);
      ASSERT_NE(face, nullptr);
      ASSERT_EQ(face->outline.empty(), !outline);
      for (const float scale : {1.0f, 0.8f}) {
        SCOPED_TRACE(hex8(id) + (outline ? " outlined at " : " plain at ") + std::to_string(size * scale));
        EXPECT_TRUE(hasCrossBar(rowInk(*face, 't', size * scale)));
        EXPECT_FALSE(hasCrossBar(rowInk(*face, 'l', size * scale)));
        EXPECT_TRUE(hasDot(rowInk(*face, 'i', size * scale)));
        EXPECT_FALSE(hasDot(rowInk(*face, 'l', size * scale)));
      }
    }
  }
}

}  // namespace
}  // namespace ve

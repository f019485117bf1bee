/*
 * Tests DatCache, which answers record and image lookups from a DatSet built over temporary
 * archives and keeps each result, whether an object or a failure, for later calls. Each test fills
 * the portal, highres and local ArchiveWriters and only then calls open(), which writes them to
 * disk and builds the set and the cache. The checks cover which archive a record is taken from,
 * the error text kept for each failed id, and how surfaces become RGBA images: swatches,
 * palette-indexed textures, and palette or texture overrides. They also cover palettes added at
 * run time, which are counted holds whose last release drops the images decoded with them.
 */
#include "dat/dat_cache.hpp"

#include <gtest/gtest.h>

#include "dat/dat_set.hpp"
#include "tests/support/archive_writer.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

using test::ArchiveWriter;

// A 1x1 palette-indexed surface whose one pixel is the given index. The palettes in these tests
// set entry 1, so index 1 decodes to that single colour.
RenderSurface p8(uint32_t paletteId, uint8_t index) {
  RenderSurface s;
  s.width = 1;
  s.height = 1;
  s.format = PixelFormat::kP8;
  s.data = {index};
  s.paletteId = paletteId;
  return s;
}

// A surface that names a SurfaceTexture and a palette. A palette id of 0 leaves the colours to the
// render surface's own palette, as surfaceImage(0x08000004) shows.
Surface textured(uint32_t textureId, uint32_t paletteId, uint32_t type = 2, float translucency = 0.0f) {
  Surface s;
  s.type = type;
  s.textureId = textureId;
  s.paletteId = paletteId;
  s.translucency = translucency;
  return s;
}

// An untextured surface of type 1 that carries only a colour. Its alpha comes from the
// translucency, not from the colour's top byte.
Surface swatch(uint32_t colour, float translucency) {
  Surface s;
  s.type = 1;
  s.colour = colour;
  s.translucency = translucency;
  return s;
}

class DatCacheTest : public ::testing::Test {
 protected:
  // nullptr fills the second slot of the set, between portal and highres, so no archive is written
  // for it. The cache gets a raw pointer to the set, and cache_ is declared after set_, so it is
  // destroyed first.
  void open() {
    test::writeArchiveSet(folder_.path(), {&portal_, nullptr, &highres_, &local_});
    set_ = std::make_unique<DatSet>(folder_.path());
    cache_ = std::make_unique<DatCache>(set_.get());
  }
  test::TempFolder folder_;
  ArchiveWriter portal_, highres_, local_;
  std::unique_ptr<DatSet> set_;
  std::unique_ptr<DatCache> cache_;
};

// The local record is stored under 0x01000002 but carries id 0x01000099, so the second lookup
// proves that the local copy was returned as read. The other failures are checks on content: 65
// texture ids in one SurfaceTexture, and a palette whose count is 0x10001. A successful id has an
// empty error.
TEST_F(DatCacheTest, RecordsComeFromPortalElseLocalAndFailuresAreRemembered) {
  GfxObj obj;
  obj.id = 0x01000001;
  portal_.add(0x01000001, test::gfxObjRecord(obj));
  obj.id = 0x01000099;
  local_.add(0x01000002, test::gfxObjRecord(obj));
  portal_.add(0x05000001, test::surfaceTextureRecord({0x05000001, 0, 0, std::vector<uint32_t>(65)}));
  // The bytes are just an id and a count of 0x10001 with no colours, so this record is refused on
  // its count alone.
  portal_.add(0x04000001, test::ByteWriter().u32(0x04000001).u32(0x10001).take());
  open();
  EXPECT_EQ(cache_->gfxObj(0x01000001)->id, 0x01000001u);
  EXPECT_EQ(cache_->gfxObj(0x01000002)->id, 0x01000099u);
  EXPECT_EQ(cache_->gfxObj(0x01000003), nullptr);
  EXPECT_EQ(cache_->errorFor(0x01000003), "not found");
  EXPECT_EQ(cache_->gfxObj(0x01000001), cache_->gfxObj(0x01000001));  // one shared copy
  EXPECT_EQ(cache_->surfaceTexture(0x05000001), nullptr);
  EXPECT_EQ(cache_->errorFor(0x05000001), "too many textures in SurfaceTexture");
  EXPECT_EQ(cache_->palette(0x04000001), nullptr);
  EXPECT_EQ(cache_->errorFor(0x04000001), "palette too large");
  EXPECT_EQ(cache_->errorFor(0x01000001), "");

  // Remembered: asking again does not read the archives, which are gone.
  set_->portal.reset();
  // With both archives gone, the remembered null for 0x01000003 and the loaded object for
  // 0x01000002 still come back, so neither answer reads the archives again.
  set_->local.reset();
  EXPECT_EQ(cache_->gfxObj(0x01000003), nullptr);
  EXPECT_NE(cache_->gfxObj(0x01000002), nullptr);
}

// Swatch colours are ARGB and the alpha is (1 - translucency) * 255, rounded down: 0.25 gives
// 191.25, so 191. Translucency 1.5 clamps to 0 and -1.0 clamps to 255. That is why 0x00102030
// comes out opaque even though its top byte is 0.
TEST_F(DatCacheTest, SwatchesFromUntexturedSurfaces) {
  portal_.add(0x08000001, test::surfaceRecord(swatch(0x80FF0000, 0.25f)));
  portal_.add(0x08000002, test::surfaceRecord(swatch(0x00000000, 1.5f)));
  portal_.add(0x08000003, test::surfaceRecord(swatch(0x00102030, -1.0f)));
  open();
  const auto a = cache_->surfaceImage(0x08000001);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rgba.pixels, (std::vector<uint8_t>{255, 0, 0, 191}));
  EXPECT_TRUE(a->rgba.hasAlpha);
  EXPECT_STREQ(a->source, "swatch");
  EXPECT_EQ(cache_->surfaceImage(0x08000002)->rgba.pixels[3], 0);
  const auto c = cache_->surfaceImage(0x08000003);
  EXPECT_EQ(c->rgba.pixels, (std::vector<uint8_t>{0x10, 0x20, 0x30, 255}));
  EXPECT_FALSE(c->rgba.hasAlpha);
  EXPECT_EQ(cache_->surfaceImageVariant(0x08000001, 0, 0), a);
  EXPECT_EQ(cache_->image(0x08000001), a);
}

TEST_F(DatCacheTest, TexturedSurfacesPalettesAndSources) {
  portal_.add(0x04000001, test::paletteRecord({0x04000001, {0, 0xFF0000FF}}));
  portal_.add(0x04000002, test::paletteRecord({0x04000002, {0, 0xFF00FF00}}));
  // First candidate only in highres, second in portal: the second is chosen, and then still
  // looked up in highres first (where a copy of it lives too).
  highres_.add(0x06000001, test::renderSurfaceRecord(p8(0x04000001, 1)));
  highres_.add(0x06000002, test::renderSurfaceRecord(p8(0x04000001, 1)));
  portal_.add(0x06000002, test::renderSurfaceRecord(p8(0x04000002, 1)));
  portal_.add(0x05000001, test::surfaceTextureRecord({0x05000001, 0, 0, {0x06000001, 0x06000002}}));
  portal_.add(0x05000002, test::surfaceTextureRecord({0x05000002, 0, 0, {}}));
  local_.add(0x06000003, test::renderSurfaceRecord(p8(0x04000002, 1)));
  portal_.add(0x08000001, test::surfaceRecord(textured(0x05000001, 0x04000002, 2, 0.5f)));
  portal_.add(0x08000002, test::surfaceRecord(textured(0x05000002, 0)));
  portal_.add(0x08000003, test::surfaceRecord(textured(0x05000009, 0)));
  portal_.add(0x08000004, test::surfaceRecord(textured(0x05000001, 0)));
  open();
  // Asked for directly, the render surface uses its own palette 0x04000001. Entry 1 of that
  // palette, 0xFF0000FF in ARGB order, decodes to RGBA 0, 0, 255, 255.
  const auto own = cache_->image(0x06000002);
  ASSERT_NE(own, nullptr);
  EXPECT_STREQ(own->source, "highres");
  EXPECT_EQ(own->paletteId, 0x04000001u);
  EXPECT_EQ(own->rgba.pixels, (std::vector<uint8_t>{0, 0, 255, 255}));

  // The surface's palette 0x04000002 replaces the render surface's own palette, which gives green.
  // Translucency 0.5 gives 127.5, rounded down to an alpha of 127.
  const auto viaSurface = cache_->surfaceImage(0x08000001);
  ASSERT_NE(viaSurface, nullptr);
  EXPECT_EQ(viaSurface->renderSurfaceId, 0x06000002u);
  EXPECT_EQ(viaSurface->paletteId, 0x04000002u);
  EXPECT_EQ(viaSurface->rgba.pixels, (std::vector<uint8_t>{0, 255, 0, 127}));  // translucency 0.5
  EXPECT_TRUE(viaSurface->rgba.hasAlpha);

  // An empty texture list resolves to render surface id 0, and the error names that id. A
  // SurfaceTexture that is missing is reported under its own id.
  EXPECT_EQ(cache_->surfaceImage(0x08000002), nullptr);
  EXPECT_EQ(cache_->errorFor(0x08000002), "RenderSurface 00000000 not found");
  EXPECT_EQ(cache_->surfaceImage(0x08000003), nullptr);
  EXPECT_EQ(cache_->errorFor(0x08000003), "SurfaceTexture 05000009: not found");

  // Overrides: a palette, then a texture; each combination is its own image.
  const auto green = cache_->surfaceImageVariant(0x08000004, 0x04000002, 0);
  const auto blue = cache_->surfaceImageVariant(0x08000004, 0x04000001, 0);
  ASSERT_TRUE(green && blue);
  EXPECT_EQ(green->rgba.pixels[1], 255);
  EXPECT_EQ(blue->rgba.pixels[2], 255);
  // The same surface, palette and texture give back the same cached image. A texture override that
  // is missing fails. Naming a texture, even the surface's own, makes a separate cache entry from
  // the one with texture 0.
  EXPECT_EQ(cache_->surfaceImageVariant(0x08000004, 0x04000002, 0), green);
  EXPECT_EQ(cache_->surfaceImageVariant(0x08000004, 0, 0x05000009), nullptr);
  EXPECT_NE(cache_->surfaceImageVariant(0x08000004, 0x04000002, 0x05000001), green);

  // A render surface that exists only in the local archive is marked "local". image() on a
  // SurfaceTexture id with no textures fails the same way as the surface that uses it.
  EXPECT_STREQ(cache_->image(0x06000003)->source, "local");
  EXPECT_EQ(cache_->image(0x05000002), nullptr);
  EXPECT_EQ(cache_->errorFor(0x05000002), "RenderSurface 00000000 not found");
}

// Each decode failure is prefixed with the render surface id as eight hex digits. The faults are a
// width of 8193, a palette id that is absent, and a custom pixel format that is otherwise left
// default-constructed.
TEST_F(DatCacheTest, RenderSurfaceFailuresCarryTheirId) {
  RenderSurface big = p8(0x04000001, 0);
  big.width = 8193;
  portal_.add(0x06000010, test::renderSurfaceRecord(big));
  portal_.add(0x06000011, test::renderSurfaceRecord(p8(0x04000077, 0)));
  RenderSurface custom;
  custom.format = PixelFormat::kCustomB8G8R8;
  portal_.add(0x0600001A, test::renderSurfaceRecord(custom));
  open();
  EXPECT_EQ(cache_->image(0x06000010), nullptr);
  EXPECT_EQ(cache_->errorFor(0x06000010), "RenderSurface 06000010: bad texture size");
  EXPECT_EQ(cache_->image(0x06000011), nullptr);
  EXPECT_EQ(cache_->errorFor(0x06000011), "RenderSurface 06000011: indexed texture without palette");
  EXPECT_EQ(cache_->image(0x0600001A), nullptr);
  EXPECT_EQ(cache_->errorFor(0x0600001A), "RenderSurface 0600001A: unsupported pixel format CUSTOM_B8G8R8");
}

// 0x0F000002 holds a count of 3 but only one id, and 0x0F000003 is absent. Both give an empty list
// rather than an error.
TEST_F(DatCacheTest, PaletteSetsAndAddedPalettes) {
  portal_.add(0x0F000001, test::paletteSetRecord({0x04000001, 0x04000002}));
  portal_.add(0x0F000002, test::ByteWriter().u32(0).u32(3).u32(1).take());
  open();
  EXPECT_EQ(cache_->paletteSet(0x0F000001), (std::vector<uint32_t>{0x04000001, 0x04000002}));
  EXPECT_TRUE(cache_->paletteSet(0x0F000002).empty());
  EXPECT_TRUE(cache_->paletteSet(0x0F000003).empty());

  // Added palettes get ids counting up from 0x04F00000. The id passed in, here 0, is replaced by
  // the assigned one, and identical colours map back to the id already given.
  const uint32_t first = cache_->addPalette({0, {1, 2}});
  const uint32_t second = cache_->addPalette({0, {3}});
  EXPECT_EQ(first, 0x04F00000u);
  EXPECT_EQ(second, 0x04F00001u);
  EXPECT_EQ(cache_->addPalette({0, {1, 2}}), first);  // the same colours share one id
  EXPECT_EQ(cache_->palette(second)->colours, (std::vector<uint32_t>{3}));
  EXPECT_EQ(cache_->palette(second)->id, second);
}

// Adding the same colours again counts as a second hold on the same palette. Images decoded
// through surfaceImageVariant with a run-time palette are held by the cache, and the test keeps
// only weak_ptrs. So an expired pointer means that the last release dropped the cache's own
// reference.
TEST_F(DatCacheTest, ARunTimePaletteAndItsImagesGoWithItsLastHold) {
  portal_.add(0x04000001, test::paletteRecord({0x04000001, {0, 0xFF0000FF}}));
  portal_.add(0x06000001, test::renderSurfaceRecord(p8(0x04000001, 1)));
  portal_.add(0x05000001, test::surfaceTextureRecord({0x05000001, 0, 0, {0x06000001}}));
  portal_.add(0x08000001, test::surfaceRecord(textured(0x05000001, 0)));
  open();
  const uint32_t green = cache_->addPalette({0, {0, 0xFF00FF00}});
  const uint32_t red = cache_->addPalette({0, {0, 0xFFFF0000}});
  EXPECT_EQ(cache_->addPalette({0, {0, 0xFF00FF00}}), green);  // held twice
  const std::weak_ptr<TextureImage> greenImage = cache_->surfaceImageVariant(0x08000001, green, 0);
  const std::weak_ptr<TextureImage> redImage = cache_->surfaceImageVariant(0x08000001, red, 0);
  ASSERT_FALSE(greenImage.expired());
  ASSERT_FALSE(redImage.expired());
  EXPECT_EQ(cache_->addedPaletteCount(), 2u);
  EXPECT_EQ(cache_->variantImageCount(), 2u);

  cache_->releasePalette(green);
  EXPECT_NE(cache_->palette(green), nullptr) << "one hold is left";
  EXPECT_FALSE(greenImage.expired());
  cache_->releasePalette(green);
  EXPECT_TRUE(greenImage.expired()) << "the cache let go of the image decoded with it";
  EXPECT_EQ(cache_->addedPaletteCount(), 1u);
  EXPECT_EQ(cache_->variantImageCount(), 1u);
  EXPECT_FALSE(redImage.expired());
  EXPECT_EQ(cache_->palette(red)->colours[1], 0xFFFF0000u);

  // Archive palettes and unknown ids are not run-time palettes: nothing happens.
  for (const uint32_t other : {0x04000001u, green, 0x04F0FFFFu}) cache_->releasePalette(other);
  EXPECT_EQ(cache_->addedPaletteCount(), 1u);
  EXPECT_NE(cache_->palette(0x04000001), nullptr);

  // The same colours again are a new palette under a new id.
  const uint32_t again = cache_->addPalette({0, {0, 0xFF00FF00}});
  EXPECT_NE(again, green);
  EXPECT_NE(again, red);
  EXPECT_EQ(cache_->surfaceImageVariant(0x08000001, again, 0)->rgba.pixels[1], 255);
}

// A cache without a set finds nothing, and the errors take the same form as with archives. hex8
// pads to eight upper-case hex digits.
TEST(DatCacheWithoutArchives, EverythingIsNull) {
  DatCache cache(nullptr);
  EXPECT_EQ(cache.setup(0x02000001), nullptr);
  EXPECT_EQ(cache.errorFor(0x02000001), "not found");
  EXPECT_EQ(cache.image(0x06000001), nullptr);
  EXPECT_EQ(cache.errorFor(0x06000001), "RenderSurface 06000001 not found");
  EXPECT_EQ(hex8(0xAB), "000000AB");
}

}  // namespace
}  // namespace ve

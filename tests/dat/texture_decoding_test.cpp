/*
 * Tests readRenderSurface, which parses a texture record, and decodeToRgba, which turns a surface
 * into 8-bit RGBA rows and reports failure through a reason string, plus decodeBc1Block for one
 * compressed block. Inputs come from the test record writer and ByteWriter, and stb_image_write
 * encodes real JPEG data in memory. decodeOk and decodeFailure wrap decodeToRgba, and
 * decodeFailure also checks that a failed decode leaves an empty image.
 */
#include "dat/texture_decoding.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dat/dat_error.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/thrown.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace ve {
namespace {

using Pixel = std::array<uint8_t, 4>;

// Pixels are row-major at 4 bytes each, and y is cast to size_t before the multiply so large
// images do not overflow int. With width 5, pixel (2, 1) starts at (1 * 5 + 2) * 4 = 28.
Pixel pixelAt(const RgbaImage& image, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * image.width + x) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

RenderSurface surfaceOf(uint32_t format, int32_t width, int32_t height, std::vector<uint8_t> data) {
  RenderSurface s;
  s.format = format;
  s.width = width;
  s.height = height;
  s.data = std::move(data);
  return s;
}

RgbaImage decodeOk(const RenderSurface& s, const std::vector<uint32_t>* palette = nullptr, bool clip = false) {
  RgbaImage image;
  std::string reason;
  EXPECT_TRUE(decodeToRgba(s, palette, clip, image, reason)) << reason;
  return image;
}

std::string decodeFailure(const RenderSurface& s, const std::vector<uint32_t>* palette = nullptr) {
  RgbaImage image;
  // The image starts with leftover contents, so the checks below show that a failed decode resets
  // width, height, pixels and hasAlpha.
  image.width = 3;
  image.pixels = {1, 2, 3};
  std::string reason;
  EXPECT_FALSE(decodeToRgba(s, palette, false, image, reason));
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_FALSE(image.hasAlpha);
  return reason;
}

TEST(ReadRenderSurface, ReadsFieldsAndPaletteIdOnlyForIndexedFormats) {
  RenderSurface in = surfaceOf(PixelFormat::kP8, 2, 1, {5, 6});
  in.word0 = 7;
  in.word1 = 9;
  in.paletteId = 0x04000123;
  auto bytes = test::renderSurfaceRecord(in);
  DatReader r(bytes);
  const RenderSurface out = readRenderSurface(r);
  EXPECT_EQ(out.word0, 7u);
  EXPECT_EQ(out.word1, 9u);
  EXPECT_EQ(out.width, 2);
  EXPECT_EQ(out.height, 1);
  EXPECT_EQ(out.data, (std::vector<uint8_t>{5, 6}));
  EXPECT_EQ(out.paletteId, 0x04000123u);
  // A position equal to the record size shows the palette word was read for P8.
  EXPECT_EQ(r.pos, bytes.size());

  // An RGB record has no palette word: its last byte is pixel data.
  auto rgb = test::renderSurfaceRecord(surfaceOf(PixelFormat::kR8G8B8, 1, 1, {1, 2, 3}));
  DatReader rr(rgb);
  EXPECT_EQ(readRenderSurface(rr).paletteId, 0u);
  EXPECT_EQ(rr.pos, rgb.size());
}

TEST(ReadRenderSurface, SidesOutsideZeroTo8192AreRejected) {
  struct Case {
    int32_t width, height;
    const char* error;
  };
  // Sides 0 through 8192 inclusive pass; a negative side or one above 8192 throws. The reader
  // accepts empty DXT1 data here, so only the sides decide.
  for (const Case c : {Case{8192, 8192, test::kNothingThrown}, Case{0, 5, test::kNothingThrown},
                       Case{8193, 1, "bad texture size"}, Case{1, 8193, "bad texture size"},
                       Case{-1, 1, "bad texture size"}, Case{1, -1, "bad texture size"}}) {
    auto bytes = test::renderSurfaceRecord(surfaceOf(PixelFormat::kDxt1, c.width, c.height, {}));
    DatReader r(bytes);
    EXPECT_EQ(test::thrownMessage<DatError>([&] { readRenderSurface(r); }), c.error) << c.width << "x" << c.height;
  }
  // For P8 the record ends with the palette word, so dropping one byte makes that read run past
  // the end.
  std::vector<uint8_t> shortRecord = test::renderSurfaceRecord(surfaceOf(PixelFormat::kP8, 1, 1, {0}));
  shortRecord.pop_back();
  DatReader r(shortRecord);
  EXPECT_EQ(test::thrownMessage<DatError>([&] { readRenderSurface(r); }).rfind("read past end", 0), 0u);
}

TEST(DecodeToRgba, UncompressedFormatsConvertEachPixel) {
  struct Case {
    const char* name;
    uint32_t format;
    std::vector<uint8_t> data;
    Pixel expected;
  };
  // 16-bit formats are little-endian and widen channels by repeating high bits: 0x0801 has red and
  // blue 1, each becoming (1 << 3) | (1 >> 2) = 8. For A1R5G5B5, 0x83E0 has bit 15 set, red 0 and
  // green 31. A4R4G4B4 0x4321 gives alpha 4, red 3, green 2 and blue 1, each times 17.
  const Case cases[] = {
      {"R8G8B8 stores B G R", PixelFormat::kR8G8B8, {10, 20, 30}, {30, 20, 10, 255}},
      {"A8R8G8B8 stores B G R A", PixelFormat::kA8R8G8B8, {10, 20, 30, 40}, {30, 20, 10, 40}},
      {"X8R8G8B8 ignores its fourth byte", PixelFormat::kX8R8G8B8, {10, 20, 30, 40}, {30, 20, 10, 255}},
      {"R5G6B5 red", PixelFormat::kR5G6B5, {0x00, 0xF8}, {255, 0, 0, 255}},
      {"R5G6B5 green", PixelFormat::kR5G6B5, {0xE0, 0x07}, {0, 255, 0, 255}},
      {"R5G6B5 replicates bits", PixelFormat::kR5G6B5, {0x01, 0x08}, {8, 0, 8, 255}},
      {"A1R5G5B5 without bit 15", PixelFormat::kA1R5G5B5, {0x00, 0x7C}, {255, 0, 0, 0}},
      {"A1R5G5B5 with bit 15", PixelFormat::kA1R5G5B5, {0xE0, 0x83}, {0, 255, 0, 255}},
      {"X1R5G5B5 is opaque", PixelFormat::kX1R5G5B5, {0x00, 0x7C}, {255, 0, 0, 255}},
      {"A4R4G4B4", PixelFormat::kA4R4G4B4, {0x21, 0x43}, {51, 34, 17, 68}},
      {"A8 is grey and opaque", PixelFormat::kA8, {77}, {77, 77, 77, 255}},
      {"L8 is grey", PixelFormat::kL8, {78}, {78, 78, 78, 255}},
      {"LSCAPE_ALPHA is grey", PixelFormat::kLscapeAlpha, {79}, {79, 79, 79, 255}},
      {"LSCAPE_R8G8B8 stores R G B", PixelFormat::kLscapeR8G8B8, {10, 20, 30}, {10, 20, 30, 255}},
  };
  for (const Case& c : cases) {
    auto data = c.data;
    data.push_back(0xEE);  // bytes beyond what the size needs are ignored
    const RgbaImage image = decodeOk(surfaceOf(c.format, 1, 1, data));
    ASSERT_EQ(image.pixels.size(), 4u) << c.name;
    EXPECT_EQ(pixelAt(image, 0, 0), c.expected) << c.name;
    // hasAlpha is expected exactly when the decoded alpha is below 255.
    EXPECT_EQ(image.hasAlpha, c.expected[3] != 255) << c.name;
  }
}

TEST(DecodeToRgba, ShortDataGivesTheFormatsOwnText) {
  struct Case {
    uint32_t format;
    uint32_t bytesPerPixel;
    const char* error;
  };
  // Each case gets one byte fewer than 10 x 10 pixels need. Formats with the same layout share a
  // message, such as X8R8G8B8 with A8R8G8B8 and LSCAPE_ALPHA with A8.
  const Case cases[] = {
      {PixelFormat::kR8G8B8, 3, "short R8G8B8 data"},         {PixelFormat::kA8R8G8B8, 4, "short A8R8G8B8 data"},
      {PixelFormat::kX8R8G8B8, 4, "short A8R8G8B8 data"},     {PixelFormat::kR5G6B5, 2, "short R5G6B5 data"},
      {PixelFormat::kX1R5G5B5, 2, "short A1R5G5B5 data"},     {PixelFormat::kA1R5G5B5, 2, "short A1R5G5B5 data"},
      {PixelFormat::kA4R4G4B4, 2, "short A4R4G4B4 data"},     {PixelFormat::kA8, 1, "short A8 data"},
      {PixelFormat::kP8, 1, "short indexed data"},            {PixelFormat::kL8, 1, "short L8 data"},
      {PixelFormat::kIndex16, 2, "short indexed data"},       {PixelFormat::kLscapeR8G8B8, 3, "short LSCAPE_R8G8B8 data"},
      {PixelFormat::kLscapeAlpha, 1, "short A8 data"},
  };
  // A palette is passed so that the indexed formats are judged on their data length.
  const std::vector<uint32_t> palette = {0xFF112233};
  for (const Case& c : cases) {
    EXPECT_EQ(decodeFailure(surfaceOf(c.format, 10, 10, std::vector<uint8_t>(100 * c.bytesPerPixel - 1)), &palette),
              c.error);
  }
  // 10 x 10 INDEX16 needs 200 bytes.
  EXPECT_EQ(decodeFailure(surfaceOf(PixelFormat::kIndex16, 10, 10, std::vector<uint8_t>(150)), &palette),
            "short indexed data");
}

TEST(DecodeToRgba, UnsupportedFormatsAreNamed) {
  struct Case {
    uint32_t format;
    const char* error;
  };
  // Formats 240 to 242 are named in the message; any other unsupported value, 0 included, reads as
  // unknown.
  for (const Case c : {Case{240, "unsupported pixel format CUSTOM_R8G8B8A8"},
                       Case{241, "unsupported pixel format CUSTOM_A8B8G8R8"},
                       Case{242, "unsupported pixel format CUSTOM_B8G8R8"}, Case{27, "unsupported pixel format unknown"},
                       Case{0, "unsupported pixel format unknown"}}) {
    EXPECT_EQ(decodeFailure(surfaceOf(c.format, 1, 1, std::vector<uint8_t>(16))), c.error);
  }
}

TEST(DecodeToRgba, IndexedPixelsUsePaletteMagentaAndClip) {
  // Entries are read as alpha, red, green and blue bytes. Index 200 lies past the 4 entries and
  // decodes as opaque magenta.
  const std::vector<uint32_t> palette = {0x00102030, 0x80405060, 0xFF708090, 0xFFA0B0C0};
  const RgbaImage p8 = decodeOk(surfaceOf(PixelFormat::kP8, 3, 1, {1, 200, 3}), &palette);
  EXPECT_EQ(pixelAt(p8, 0, 0), (Pixel{0x40, 0x50, 0x60, 255}));  // the palette's alpha is ignored
  EXPECT_EQ(pixelAt(p8, 1, 0), (Pixel{255, 0, 255, 255}));
  EXPECT_FALSE(p8.hasAlpha);

  // With clip set, in-range index 3 becomes transparent black while out-of-range index 8 still
  // gives magenta, so hasAlpha turns true.
  const RgbaImage clipped = decodeOk(surfaceOf(PixelFormat::kP8, 2, 1, {3, 8}), &palette, true);
  EXPECT_EQ(pixelAt(clipped, 0, 0), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(pixelAt(clipped, 1, 0), (Pixel{255, 0, 255, 255}));
  EXPECT_TRUE(clipped.hasAlpha);

  // INDEX16 reads little-endian pairs: {2, 0} is index 2 and {0, 1} is 256, past the palette.
  const RgbaImage wide = decodeOk(surfaceOf(PixelFormat::kIndex16, 2, 1, {2, 0, 0, 1}), &palette);
  EXPECT_EQ(pixelAt(wide, 0, 0), (Pixel{0x70, 0x80, 0x90, 255}));
  EXPECT_EQ(pixelAt(wide, 1, 0), (Pixel{255, 0, 255, 255}));

  const std::vector<uint32_t> empty;
  // A null palette and an empty one fail with the same text.
  EXPECT_EQ(decodeFailure(surfaceOf(PixelFormat::kP8, 1, 1, {0}), nullptr), "indexed texture without palette");
  EXPECT_EQ(decodeFailure(surfaceOf(PixelFormat::kIndex16, 1, 1, {0, 0}), &empty), "indexed texture without palette");
}

// A zero width with a nonzero height decodes to an empty image without error.
TEST(DecodeToRgba, EmptyImageDecodes) {
  const RgbaImage image = decodeOk(surfaceOf(PixelFormat::kR8G8B8, 0, 7, {}));
  EXPECT_EQ(image.width, 0);
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_FALSE(image.hasAlpha);
}

// c0 = pure red, c1 = pure blue (5:6:5), all indices k.
std::vector<uint8_t> bc1Block(uint16_t c0, uint16_t c1, uint32_t indices) {
  test::ByteWriter w;
  w.u16(c0).u16(c1).u32(indices);
  return w.take();
}

TEST(DecodeBc1Block, FourAndThreeColourModes) {
  Block4x4 block;
  // Index k of pixel k: 0, 1, 2, 3, then 0s.
  decodeBc1Block(bc1Block(0xF800, 0x001F, 0b11100100).data(), true, block);
  EXPECT_EQ(block[0], (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(block[1], (std::array<uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(block[2], (std::array<uint8_t, 4>{170, 0, 85, 255}));  // (2 x 255 + 0 + 1) / 3
  EXPECT_EQ(block[3], (std::array<uint8_t, 4>{85, 0, 170, 255}));

  // With c0 not above c1 and the flag true, three-colour mode applies. Colour 2 is the average,
  // (255 + 0) / 2 = 127, and colour 3 is transparent black.
  decodeBc1Block(bc1Block(0x001F, 0xF800, 0b11100100).data(), true, block);
  EXPECT_EQ(block[2], (std::array<uint8_t, 4>{127, 0, 127, 255}));
  EXPECT_EQ(block[3], (std::array<uint8_t, 4>{0, 0, 0, 0}));

  // With the flag false the same block stays in four-colour mode. Colour 3 then has red (2 * 255 +
  // 1) / 3 = 170 and blue (255 + 1) / 3 = 85.
  decodeBc1Block(bc1Block(0x001F, 0xF800, 0b11100100).data(), false, block);
  EXPECT_EQ(block[3], (std::array<uint8_t, 4>{170, 0, 85, 255}));
}

TEST(DecodeToRgba, Dxt1ClipsAtEdgesAndEqualColoursAreTransparent) {
  // 6 x 6: 2 x 2 blocks; block n has colour (n + 1) in red's 5 bits, index 3 everywhere in block 3.
  test::ByteWriter w;
  // Blocks are stored row-major, so blocks 0 to 3 cover the top-left, top-right, bottom-left and
  // bottom-right 4 x 4 areas. Red values 1, 2 and 3 widen to 8, 16 and 24, and the 6 x 6 image
  // keeps only the first two columns or rows of the right and bottom blocks.
  for (uint16_t n = 0; n < 3; ++n) w.u16(static_cast<uint16_t>((n + 1) << 11)).u16(0).u32(0);
  // Equal colours cannot select four-colour mode, so index 3 gives transparent pixels.
  w.u16(0x1234).u16(0x1234).u32(0xFFFFFFFF);
  const RgbaImage image = decodeOk(surfaceOf(PixelFormat::kDxt1, 6, 6, w.take()));
  ASSERT_EQ(image.pixels.size(), 6u * 6u * 4u);
  EXPECT_EQ(pixelAt(image, 3, 3)[0], 8);
  EXPECT_EQ(pixelAt(image, 5, 0)[0], 16);
  EXPECT_EQ(pixelAt(image, 0, 5)[0], 24);
  EXPECT_EQ(pixelAt(image, 5, 5), (Pixel{0, 0, 0, 0}));
  EXPECT_TRUE(image.hasAlpha);
}

TEST(DecodeToRgba, Dxt3ExplicitAlpha) {
  test::ByteWriter w;
  // Four alpha bits per pixel, low nibble first: 0x21 gives pixel 0 alpha 1 * 17 = 17 and pixel 1
  // alpha 34, and the 0xFF bytes give 255.
  w.u8(0x21).pad(7, 0xFF);
  w.u16(0xFFFF).u16(0xFFFF).u32(0);
  const RgbaImage image = decodeOk(surfaceOf(PixelFormat::kDxt3, 4, 4, w.take()));
  EXPECT_EQ(pixelAt(image, 0, 0), (Pixel{255, 255, 255, 17}));
  EXPECT_EQ(pixelAt(image, 1, 0), (Pixel{255, 255, 255, 34}));
  EXPECT_EQ(pixelAt(image, 2, 0)[3], 255);
  EXPECT_TRUE(image.hasAlpha);
}

TEST(DecodeToRgba, Dxt5AlphaTablesAndTruncation) {
  // 8 x 4 image, data for the first block only. Alpha indices: pixel k takes index k % 8.
  uint64_t bits = 0;
  for (int k = 0; k < 16; ++k) bits |= uint64_t(k % 8) << (3 * k);
  auto block = [&](uint8_t a0, uint8_t a1) {
    test::ByteWriter w;
    w.u8(a0).u8(a1);
    for (int i = 0; i < 6; ++i) w.u8(static_cast<uint8_t>(bits >> (8 * i)));
    w.u16(0).u16(0).u32(0);
    return w.take();
  };
  // a0 = 200 above a1 = 60 selects the eight-value table. Index i from 2 to 7 gives ((8 - i) * a0
  // + (i - 1) * a1) / 7, so index 2 is (6 * 200 + 60) / 7 = 180.
  const RgbaImage eight = decodeOk(surfaceOf(PixelFormat::kDxt5, 8, 4, block(200, 60)));
  const uint8_t expected8[8] = {200, 60, 180, 160, 140, 120, 100, 80};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(pixelAt(eight, k % 4, k / 4)[3], expected8[k]) << k;
  EXPECT_EQ(pixelAt(eight, 0, 0)[0], 0);
  // The second block has no data, and its pixels come out opaque white.
  for (int y = 0; y < 4; ++y) {
    for (int x = 4; x < 8; ++x) EXPECT_EQ(pixelAt(eight, x, y), (Pixel{255, 255, 255, 255}));
  }

  // a0 = 60 not above a1 = 200 selects the six-value table: ((6 - i) * a0 + (i - 1) * a1) / 5 for
  // indices 2 to 5, so index 2 is (4 * 60 + 200) / 5 = 88. Index 6 is fixed at 0 and index 7 at
  // 255.
  const RgbaImage six = decodeOk(surfaceOf(PixelFormat::kDxt5, 4, 4, block(60, 200)));
  const uint8_t expected6[8] = {60, 200, 88, 116, 144, 172, 0, 255};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(pixelAt(six, k % 4, k / 4)[3], expected6[k]) << k;
}

// Write callback for stb_image_write: appends each chunk to the vector passed as context.
void appendToVector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

TEST(DecodeToRgba, JpegTakesItsOwnSize) {
  std::vector<uint8_t> pixels(5 * 3 * 3, 200);
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(stbi_write_jpg_to_func(appendToVector, &jpeg, 5, 3, 3, pixels.data(), 95));
  // The surface claims 64 x 64, but the decoded size comes from the JPEG itself. The tolerance of
  // 3 allows for lossy compression.
  const RgbaImage image = decodeOk(surfaceOf(PixelFormat::kJpeg, 64, 64, jpeg));
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 3);
  ASSERT_EQ(image.pixels.size(), 5u * 3u * 4u);
  EXPECT_NEAR(pixelAt(image, 2, 1)[0], 200, 3);
  EXPECT_EQ(pixelAt(image, 2, 1)[3], 255);
  EXPECT_FALSE(image.hasAlpha);

  jpeg.resize(jpeg.size() / 4);
  EXPECT_EQ(decodeFailure(surfaceOf(PixelFormat::kJpeg, 5, 3, jpeg)), "JPEG decode failed");
  EXPECT_EQ(decodeFailure(surfaceOf(PixelFormat::kJpeg, 5, 3, {1, 2, 3})), "JPEG decode failed");
}

TEST(DecodeToRgba, JpegHuffmanTableWithTooManyCodesIsRefused) {
  std::vector<uint8_t> pixels(8 * 8 * 3, 90);
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(stbi_write_jpg_to_func(appendToVector, &jpeg, 8, 8, 3, pixels.data(), 90));
  // The unchanged stream must decode first, so the later failure comes from the edited table
  // alone.
  ASSERT_TRUE(decodeOk(surfaceOf(PixelFormat::kJpeg, 8, 8, jpeg)).width == 8);

  // The first table's sixteen code counts (after the marker, the length and the class byte)
  // raised to 32 each: 512 codes, more than a table can hold.
  size_t dht = 0;
  // The scan starts at 2 to step past the 2-byte start-of-image marker, and it stops at the first
  // 0xFF 0xC4 pair.
  for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4) {
      dht = i;
      break;
    }
  }
  ASSERT_NE(dht, 0u);
  for (size_t i = 0; i < 16; ++i) jpeg[dht + 5 + i] = 32;
  EXPECT_EQ(decodeFailure(surfaceOf(PixelFormat::kJpeg, 8, 8, jpeg)), "JPEG decode failed");
}

}  // namespace
}  // namespace ve

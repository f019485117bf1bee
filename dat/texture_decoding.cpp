// RenderSurface record (ids 0x06xxxxxx), little-endian:
//
//   offset  size  field
//   0       4     word0 (kept)
//   4       4     word1 (kept)
//   8       4     width,  i32, 0..8192
//   12      4     height, i32, 0..8192
//   16      4     pixel format code
//   20      4     data length L
//   24      L     pixel data
//   24+L    4     palette id, only for P8 (41) and INDEX16 (101)
//
// Block formats: (w + 3) / 4 blocks across, (h + 3) / 4 down, row by row; 8 bytes per block (DXT1)
// or 16 (DXT3: 8 bytes of 4-bit alpha first; DXT5: two alpha ends and 48 bits of 3-bit indices).
#include "dat/texture_decoding.hpp"

#include <algorithm>

#include "dat/dat_error.hpp"

// Only the JPEG decoder, with private symbols so another library's copy of stb_image cannot clash.
// Record sides are at most 8192, and so is an embedded JPEG: a tiny file must not claim gigabytes.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace ve {
namespace {

// Matches STBI_MAX_DIMENSIONS, so record sides and embedded JPEG sides share one limit. At 8192 x
// 8192 a decoded image holds 67,108,864 pixels, or 268,435,456 RGBA bytes.
constexpr int32_t kMaxSide = 8192;

// Copies the top bits into the freed low bits, so the full range maps onto 0..255. For example, 31
// gives 248 | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
uint8_t widen5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
// Same widening for six bits: 63 gives 252 | 3 = 255.
uint8_t widen6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// Stored words are little-endian: the first byte is the low one.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Bytes per pixel and the short-data text of each uncompressed format (several share a text).
struct PlainFormat {
  uint32_t code;
  // Used by decodeToRgba to reject data shorter than width x height x this before decodePlain
  // reads it.
  uint32_t bytesPerPixel;
  // Becomes the failure reason as it stands.
  const char* shortText;
};
// Custom, JPEG and block formats are absent here. decodeToRgba handles JPEG and DXT separately and
// reports the custom codes as unsupported.
constexpr PlainFormat kPlainFormats[] = {
    {PixelFormat::kR8G8B8, 3, "short R8G8B8 data"},
    {PixelFormat::kA8R8G8B8, 4, "short A8R8G8B8 data"},
    {PixelFormat::kX8R8G8B8, 4, "short A8R8G8B8 data"},
    {PixelFormat::kR5G6B5, 2, "short R5G6B5 data"},
    {PixelFormat::kX1R5G5B5, 2, "short A1R5G5B5 data"},
    {PixelFormat::kA1R5G5B5, 2, "short A1R5G5B5 data"},
    {PixelFormat::kA4R4G4B4, 2, "short A4R4G4B4 data"},
    {PixelFormat::kA8, 1, "short A8 data"},
    {PixelFormat::kP8, 1, "short indexed data"},
    {PixelFormat::kL8, 1, "short L8 data"},
    {PixelFormat::kIndex16, 2, "short indexed data"},
    {PixelFormat::kLscapeR8G8B8, 3, "short LSCAPE_R8G8B8 data"},
    {PixelFormat::kLscapeAlpha, 1, "short A8 data"},
};

// Linear scan; returns a pointer into the static table, or null for any code not listed.
const PlainFormat* plainFormat(uint32_t code) {
  for (const PlainFormat& f : kPlainFormats) {
    if (f.code == code) return &f;
  }
  return nullptr;
}

void setPixel(uint8_t* px, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  px[0] = r;
  px[1] = g;
  px[2] = b;
  px[3] = a;
}

// Precondition: src holds pixelCount x the format's bytesPerPixel bytes, and dst holds pixelCount
// x 4. A format with no case leaves its pixels as they were.
void decodePlain(uint32_t format, const uint8_t* src, uint64_t pixelCount, const std::vector<uint32_t>& palette,
                 bool clip, uint8_t* dst) {
  for (uint64_t i = 0; i < pixelCount; ++i, dst += 4) {
    switch (format) {
      case PixelFormat::kR8G8B8: {
        const uint8_t* p = src + i * 3;
        // R8G8B8 is stored blue first, so the bytes are swapped into R, G, B order.
        setPixel(dst, p[2], p[1], p[0], 255);
        break;
      }
      case PixelFormat::kLscapeR8G8B8: {
        const uint8_t* p = src + i * 3;
        // The landscape variant is stored red first and is copied in order.
        setPixel(dst, p[0], p[1], p[2], 255);
        break;
      }
      case PixelFormat::kA8R8G8B8:
      case PixelFormat::kX8R8G8B8: {
        const uint8_t* p = src + i * 4;
        // The byte order is B, G, R, A. X8 ignores its fourth byte and stays opaque.
        setPixel(dst, p[2], p[1], p[0], format == PixelFormat::kA8R8G8B8 ? p[3] : 255);
        break;
      }
      case PixelFormat::kR5G6B5: {
        const uint32_t v = le16(src + i * 2);
        // Example: v = 0xF800 has red field 31, so red is 255 and green and blue are 0.
        setPixel(dst, widen5(v >> 11), widen6((v >> 5) & 0x3F), widen5(v & 0x1F), 255);
        break;
      }
      case PixelFormat::kX1R5G5B5:
      case PixelFormat::kA1R5G5B5: {
        const uint32_t v = le16(src + i * 2);
        // X1 ignores bit 15; A1 uses it as all-or-nothing alpha.
        const bool opaque = format == PixelFormat::kX1R5G5B5 || (v & 0x8000);
        setPixel(dst, widen5((v >> 10) & 0x1F), widen5((v >> 5) & 0x1F), widen5(v & 0x1F), opaque ? 255 : 0);
        break;
      }
      case PixelFormat::kA4R4G4B4: {
        const uint32_t v = le16(src + i * 2);
        // Times 17 widens four bits exactly: 15 gives 255 and 8 gives 136.
        setPixel(dst, static_cast<uint8_t>(((v >> 8) & 0xF) * 17), static_cast<uint8_t>(((v >> 4) & 0xF) * 17),
                 static_cast<uint8_t>((v & 0xF) * 17), static_cast<uint8_t>((v >> 12) * 17));
        break;
      }
      case PixelFormat::kA8:
      case PixelFormat::kL8:
      case PixelFormat::kLscapeAlpha: {
        // The one-byte formats are all grey and opaque, A8 included.
        const uint8_t v = src[i];
        setPixel(dst, v, v, v, 255);
        break;
      }
      case PixelFormat::kP8:
      case PixelFormat::kIndex16: {
        const uint32_t index = format == PixelFormat::kP8 ? src[i] : le16(src + i * 2);
        // With clip, indices 0..7 become fully transparent black, whatever the palette holds
        // there.
        if (clip && index < 8) {
          setPixel(dst, 0, 0, 0, 0);
          break;
        }
        // An index past the palette's end shows as R 255, G 0, B 255 instead of reading out of
        // range.
        const uint32_t colour = index < palette.size() ? palette[index] : 0xFFFF00FFu;
        // The palette's own alpha byte is ignored; every indexed pixel that is not clipped is
        // opaque.
        setPixel(dst, static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                 static_cast<uint8_t>(colour), 255);
        break;
      }
      default:
        break;
    }
  }
}

// Visits the blocks row by row; stops at the first block the data does not hold whole, leaving the
// rest of the image as it was.
template <class DecodeBlock>
void forEachBlock(std::span<const uint8_t> data, uint64_t blockBytes, RgbaImage& image, DecodeBlock decode) {
  // Rounds up so partial edge blocks are decoded: width 10 gives 3 blocks across.
  const uint64_t across = (static_cast<uint64_t>(image.width) + 3) / 4;
  const uint64_t down = (static_cast<uint64_t>(image.height) + 3) / 4;
  Block4x4 block;
  for (uint64_t by = 0; by < down; ++by) {
    for (uint64_t bx = 0; bx < across; ++bx) {
      const uint64_t offset = (by * across + bx) * blockBytes;
      // Truncated data stops the whole walk. decodeToRgba prefilled the image with 255, so the
      // missing area stays opaque white.
      if (data.size() < offset + blockBytes) return;
      decode(data.data() + offset, block);
      putBlock4x4(block, static_cast<uint32_t>(bx), static_cast<uint32_t>(by), image);
    }
  }
}

void decodeDxt1(std::span<const uint8_t> data, RgbaImage& image) {
  // Only DXT1 allows the three-colour mode with a transparent fourth colour.
  forEachBlock(data, 8, image, [](const uint8_t* p, Block4x4& block) { decodeBc1Block(p, true, block); });
}

// The stb_image shipped here writes past its Huffman size table when a table's sixteen counts add
// up to more than 256, so every table is checked before stb sees the data. Walks the marker
// segments; after a scan header it skips the entropy-coded bytes (where 0xFF is followed by 0x00
// or a restart marker) to the next marker.
bool jpegHuffmanTablesFit(std::span<const uint8_t> data) {
  const size_t size = data.size();
  size_t pos = 2;  // after the start-of-image marker
  // Walks marker by marker. pos always points at the 0xFF that should open the next marker.
  while (pos + 1 < size) {
    if (data[pos] != 0xFF) return false;
    const uint8_t marker = data[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    pos += 2;
    if (marker == 0xD9) return true;                                         // end of image
    // TEM and the restart markers have no length field.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (pos + 2 > size) return false;
    const size_t length = (size_t{data[pos]} << 8) | data[pos + 1];
    // The length counts its own two bytes, so a value below 2 cannot be valid.
    if (length < 2 || pos + length > size) return false;
    if (marker == 0xC4) {
      size_t table = pos + 2;
      const size_t end = pos + length;
      while (table < end) {
        // Each table is one class/id byte, sixteen counts, then that many symbols. Counts summing
        // to 12 make a 29-byte table.
        if (table + 17 > end) return false;
        size_t count = 0;
        for (size_t i = 1; i <= 16; ++i) count += data[table + i];
        if (count > 256) return false;
        table += 17 + count;
      }
    }
    pos += length;
    if (marker == 0xDA) {
      // Inside entropy-coded data, 0xFF 0x00 is a stuffed byte and 0xFF RSTn is a restart. Only
      // another 0xFF pair ends the scan.
      while (pos + 1 < size && !(data[pos] == 0xFF && data[pos + 1] != 0x00 &&
                                 !(data[pos + 1] >= 0xD0 && data[pos + 1] <= 0xD7))) {
        ++pos;
      }
    }
  }
  // Running off the end is not treated as a failure here.
  return true;  // stb reports what is missing
}

bool decodeJpeg(std::span<const uint8_t> data, RgbaImage& out) {
  // stbi_load_from_memory takes an int length.
  if (data.size() > static_cast<size_t>(INT32_MAX)) return false;
  if (!jpegHuffmanTablesFit(data)) return false;
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &width, &height, &channels, 4);
  if (!pixels) return false;
  out.width = width;
  out.height = height;
  // The pixels are copied into the vector so stb's buffer can be freed at once.
  out.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

bool fail(RgbaImage& out, std::string& reason, std::string text) {
  // Out is reset so a caller never keeps a partial or earlier image after failure.
  out = RgbaImage{};
  reason = std::move(text);
  return false;
}

}  // namespace

// Also names formats decodeToRgba cannot decode, for use in its failure text.
std::string_view pixelFormatName(uint32_t format) {
  switch (format) {
    case PixelFormat::kR8G8B8: return "R8G8B8";
    case PixelFormat::kA8R8G8B8: return "A8R8G8B8";
    case PixelFormat::kX8R8G8B8: return "X8R8G8B8";
    case PixelFormat::kR5G6B5: return "R5G6B5";
    case PixelFormat::kX1R5G5B5: return "X1R5G5B5";
    case PixelFormat::kA1R5G5B5: return "A1R5G5B5";
    case PixelFormat::kA4R4G4B4: return "A4R4G4B4";
    case PixelFormat::kA8: return "A8";
    case PixelFormat::kP8: return "P8";
    case PixelFormat::kL8: return "L8";
    case PixelFormat::kIndex16: return "INDEX16";
    case PixelFormat::kCustomR8G8B8A8: return "CUSTOM_R8G8B8A8";
    case PixelFormat::kCustomA8B8G8R8: return "CUSTOM_A8B8G8R8";
    case PixelFormat::kCustomB8G8R8: return "CUSTOM_B8G8R8";
    case PixelFormat::kLscapeR8G8B8: return "LSCAPE_R8G8B8";
    case PixelFormat::kLscapeAlpha: return "LSCAPE_ALPHA";
    case PixelFormat::kJpeg: return "JPEG";
    case PixelFormat::kDxt1: return "DXT1";
    case PixelFormat::kDxt3: return "DXT3";
    case PixelFormat::kDxt5: return "DXT5";
    default: return "unknown";
  }
}

// The fields are read in stored order. The palette id follows the pixel data, and the size check
// runs only after the whole record has been consumed.
RenderSurface readRenderSurface(DatReader& r) {
  RenderSurface s;
  s.word0 = r.u32();
  s.word1 = r.u32();
  s.width = static_cast<int32_t>(r.u32());
  s.height = static_cast<int32_t>(r.u32());
  s.format = r.u32();
  const uint32_t length = r.u32();
  // The raw copy below reads r.data directly rather than through the reader's accessors, so the
  // length is checked first.
  r.require(length);
  s.data.assign(r.data + r.pos, r.data + r.pos + length);
  r.pos += length;
  if (isIndexedFormat(s.format)) s.paletteId = r.u32();
  // A stored side above INT32_MAX becomes negative through the cast and is rejected here too.
  if (s.width < 0 || s.width > kMaxSide || s.height < 0 || s.height > kMaxSide) throw DatError("bad texture size");
  return s;
}

// Two RGB565 ends plus sixteen 2-bit indices, pixel 0 in the lowest bits. In four-colour mode with
// ends 255 and 0, a channel gets (510 + 1) / 3 = 170 and (255 + 1) / 3 = 85.
void decodeBc1Block(const uint8_t* block, bool allowTransparent, Block4x4& out) {
  const uint16_t c0 = le16(block);
  const uint16_t c1 = le16(block + 2);
  const uint32_t indices = le32(block + 4);
  std::array<std::array<uint32_t, 4>, 4> colours{};
  colours[0] = {widen5(c0 >> 11), widen6((c0 >> 5) & 0x3F), widen5(c0 & 0x1F), 255};
  colours[1] = {widen5(c1 >> 11), widen6((c1 >> 5) & 0x3F), widen5(c1 & 0x1F), 255};
  for (int ch = 0; ch < 3; ++ch) {
    const uint32_t a = colours[0][ch];
    const uint32_t b = colours[1][ch];
    // The three-colour mode is chosen by comparing the raw 16-bit words, not the widened channels.
    if (allowTransparent && c0 <= c1) {
      colours[2][ch] = (a + b) / 2;
      colours[3][ch] = 0;
    } else {
      colours[2][ch] = (2 * a + b + 1) / 3;
      colours[3][ch] = (a + 2 * b + 1) / 3;
    }
  }
  colours[2][3] = 255;
  colours[3][3] = (allowTransparent && c0 <= c1) ? 0 : 255;
  for (int k = 0; k < 16; ++k) {
    const auto& c = colours[(indices >> (2 * k)) & 3];
    out[k] = {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
              static_cast<uint8_t>(c[3])};
  }
}

// image.pixels must already hold width x height x 4 bytes. Rows and columns past the edges are cut
// off, so a 10-wide image keeps only two columns of its third block.
void putBlock4x4(const Block4x4& block, uint32_t bx, uint32_t by, RgbaImage& image) {
  for (uint32_t row = 0; row < 4; ++row) {
    const uint64_t y = uint64_t{by} * 4 + row;
    if (y >= static_cast<uint64_t>(image.height)) break;
    for (uint32_t col = 0; col < 4; ++col) {
      const uint64_t x = uint64_t{bx} * 4 + col;
      if (x >= static_cast<uint64_t>(image.width)) break;
      const uint64_t at = (y * static_cast<uint64_t>(image.width) + x) * 4;
      std::copy(block[row * 4 + col].begin(), block[row * 4 + col].end(), image.pixels.begin() + at);
    }
  }
}

void decodeDxt3(std::span<const uint8_t> data, RgbaImage& image) {
  // The DXT3 colour half sits at offset 8 and is always four-colour. Byte j of the alpha half
  // holds pixel 2j in its low nibble and pixel 2j + 1 in its high nibble.
  forEachBlock(data, 16, image, [](const uint8_t* p, Block4x4& block) {
    decodeBc1Block(p + 8, false, block);
    for (int j = 0; j < 8; ++j) {
      block[2 * j][3] = static_cast<uint8_t>((p[j] & 0xF) * 17);
      block[2 * j + 1][3] = static_cast<uint8_t>((p[j] >> 4) * 17);
    }
  });
}

void decodeDxt5(std::span<const uint8_t> data, RgbaImage& image) {
  forEachBlock(data, 16, image, [](const uint8_t* p, Block4x4& block) {
    const uint32_t a0 = p[0];
    const uint32_t a1 = p[1];
    uint32_t table[8] = {a0, a1};
    // With a0 > a1 there are six interpolated steps: a0 = 255 and a1 = 0 give table[2] = 1533 / 7
    // = 219. Otherwise four steps, plus fixed 0 and 255.
    if (a0 > a1) {
      for (uint32_t i = 1; i <= 6; ++i) table[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
      for (uint32_t i = 1; i <= 4; ++i) table[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
      table[6] = 0;
      table[7] = 255;
    }
    uint64_t bits = 0;
    // Six bytes are gathered into one little-endian 48-bit value. Pixel k's alpha index is bits
    // 3k..3k + 2.
    for (int i = 0; i < 6; ++i) bits |= uint64_t{p[2 + i]} << (8 * i);
    decodeBc1Block(p + 8, false, block);
    for (int k = 0; k < 16; ++k) block[k][3] = static_cast<uint8_t>(table[(bits >> (3 * k)) & 7]);
  });
}

// The checks run in order: JPEG first, since its size comes from the JPEG itself and not the
// record; then unsupported formats, short data and a missing palette.
bool decodeToRgba(const RenderSurface& surface, const std::vector<uint32_t>* palette, bool clip, RgbaImage& out,
                  std::string& reason) {
  const uint32_t format = surface.format;
  // Sides are checked by readRenderSurface; a hand-made record with a negative one is empty here.
  const uint64_t width = static_cast<uint64_t>(std::max(surface.width, 0));
  const uint64_t height = static_cast<uint64_t>(std::max(surface.height, 0));
  // At most 8192 squared, so times four bytes per pixel still fits easily in 64 bits.
  const uint64_t pixelCount = width * height;
  const PlainFormat* plain = plainFormat(format);
  const bool block = format == PixelFormat::kDxt1 || format == PixelFormat::kDxt3 || format == PixelFormat::kDxt5;

  if (format == PixelFormat::kJpeg) {
    RgbaImage image;
    if (!decodeJpeg(surface.data, image)) return fail(out, reason, "JPEG decode failed");
    image.hasAlpha = false;
    // Computed from the decoded pixels; stb sets alpha to 255 when the file has none.
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.hasAlpha |= image.pixels[i] != 255;
    out = std::move(image);
    return true;
  }
  if (!plain && !block) return fail(out, reason, "unsupported pixel format " + std::string(pixelFormatName(format)));
  // Failures are decided before the image is allocated.
  if (plain && surface.data.size() < pixelCount * plain->bytesPerPixel) return fail(out, reason, plain->shortText);
  if (isIndexedFormat(format) && (!palette || palette->empty())) {
    return fail(out, reason, "indexed texture without palette");
  }

  RgbaImage image;
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  // Starts fully opaque white. Truncated block data and formats with no decode case leave that
  // fill in place.
  image.pixels.assign(pixelCount * 4, 255);
  // Only non-indexed plain formats can reach decodePlain with a null palette, since indexed ones
  // were rejected above.
  static const std::vector<uint32_t> kNoPalette;
  if (plain) {
    decodePlain(format, surface.data.data(), pixelCount, palette ? *palette : kNoPalette, clip, image.pixels.data());
  } else if (format == PixelFormat::kDxt1) {
    decodeDxt1(surface.data, image);
  } else if (format == PixelFormat::kDxt3) {
    decodeDxt3(surface.data, image);
  } else {
    decodeDxt5(surface.data, image);
  }
  // The scan stops at the first pixel whose alpha is below 255.
  for (size_t i = 3; i < image.pixels.size() && !image.hasAlpha; i += 4) image.hasAlpha = image.pixels[i] != 255;
  out = std::move(image);
  return true;
}

}  // namespace ve

#pragma once
// DatReader: the little-endian cursor every legacy parser reads through. It refuses to read past
// the end of its span and throws DatError instead.
//
// Encodings beyond plain scalars:
//   packed count   b0 < 0x80               -> b0                                   (1 byte)
//                  b0 & 0x40 clear         -> ((b0 << 8) | b1) & 0x7FFF            (2 bytes)
//                  otherwise               -> (((b0 << 8) | b1) & 0x3FFF) << 16 | u16  (4 bytes)
//   string7        length as 7-bit groups, low group first, high bit = more (at most 5 bytes),
//                  then the bytes
//   padded string  u16 length, the bytes, then pos rounded up to a multiple of 4 (from the span start)
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ve {

// Throws "implausible " + what + " count " + count when count exceeds the inclusive limit.
void checkCount(uint64_t count, uint64_t limit, std::string_view what);

class DatReader {
 public:
  DatReader(const uint8_t* bytes, uint64_t length) : data(bytes), size(length) {}
  explicit DatReader(std::span<const uint8_t> bytes) : data(bytes.data()), size(bytes.size()) {}

  // The span is not owned and must outlive the reader.
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  uint64_t pos = 0;

  uint64_t remaining() const { return size - pos; }

  void require(uint64_t n) const {
    if (size - pos < n) throwReadPastEnd(n);
  }
  void skip(uint64_t n) {
    require(n);
    pos += n;
  }

  uint8_t u8() {
    require(1);
    return data[pos++];
  }
  uint16_t u16() {
    require(2);
    const uint8_t* p = data + pos;
    pos += 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  uint32_t u32() {
    require(4);
    const uint8_t* p = data + pos;
    pos += 4;
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  }
  float f32() { return std::bit_cast<float>(u32()); }

  uint32_t packedU32() {
    const uint32_t b0 = u8();
    if (b0 < 0x80) return b0;
    const uint32_t b1 = u8();
    if (!(b0 & 0x40)) return ((b0 << 8) | b1) & 0x7FFF;
    const uint32_t low = u16();
    return ((((b0 << 8) | b1) & 0x3FFF) << 16) | low;
  }

  // Reads a u32 count and checks it against the inclusive limit (see checkCount).
  uint32_t count(uint32_t limit, std::string_view what) {
    const uint32_t n = u32();
    checkCount(n, limit, what);
    return n;
  }

  std::string string7();
  std::string paddedString();

 private:
  [[noreturn]] void throwReadPastEnd(uint64_t need) const;
};

}  // namespace ve

/*
 * Appends values to a growing byte vector, composing every wider integer from single bytes low
 * first, and can overwrite bytes already written in place.
 */
#include "tests/support/byte_writer.hpp"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace ve::test {

ByteWriter& ByteWriter::u8(uint8_t value) {
  data_.push_back(value);
  return *this;
}

ByteWriter& ByteWriter::u16(uint16_t value) {
  u8(static_cast<uint8_t>(value));
  return u8(static_cast<uint8_t>(value >> 8));
}

ByteWriter& ByteWriter::u32(uint32_t value) {
  u16(static_cast<uint16_t>(value));
  // Example: 0x11223344 is written as 44 33 22 11.
  return u16(static_cast<uint16_t>(value >> 16));
}

// Writes the float's raw bit pattern.
ByteWriter& ByteWriter::f32(float value) { return u32(std::bit_cast<uint32_t>(value)); }

ByteWriter& ByteWriter::bytes(std::span<const uint8_t> data) {
  data_.insert(data_.end(), data.begin(), data.end());
  return *this;
}

ByteWriter& ByteWriter::bytes(std::string_view data) {
  data_.insert(data_.end(), data.begin(), data.end());
  return *this;
}

ByteWriter& ByteWriter::packedU32(uint32_t value) {
  if (value < 0x80) return u8(static_cast<uint8_t>(value));
  // Two bytes, high first, with the 0x80 flag: 0x1234 gives 92 34.
  if (value <= 0x3FFF) return u8(static_cast<uint8_t>(0x80 | (value >> 8))).u8(static_cast<uint8_t>(value));
  if (value > 0x3FFFFFFF) throw std::invalid_argument("packed count above 0x3FFFFFFF");
  // Four bytes: 0xC0 with the top six bits, then bits 16–23, then the low half little-endian.
  // 0x123456 gives C0 12 56 34.
  u8(static_cast<uint8_t>(0xC0 | (value >> 24))).u8(static_cast<uint8_t>(value >> 16));
  return u16(static_cast<uint16_t>(value));
}

ByteWriter& ByteWriter::string7(std::string_view text) {
  auto length = static_cast<uint32_t>(text.size());
  // Example: length 300 gives 0xAC (44 with the continuation bit), then 0x02.
  while (length >= 0x80) {
    u8(static_cast<uint8_t>(0x80 | (length & 0x7F)));
    length >>= 7;
  }
  u8(static_cast<uint8_t>(length));
  return bytes(text);
}

ByteWriter& ByteWriter::paddedString(std::string_view text) {
  if (text.size() > 0xFFFF) throw std::invalid_argument("padded string longer than 0xFFFF");
  u16(static_cast<uint16_t>(text.size()));
  bytes(text);
  // Aligns from the start of the whole buffer, not the start of the string.
  return align(4);
}

ByteWriter& ByteWriter::pad(size_t count, uint8_t fill) {
  data_.insert(data_.end(), count, fill);
  return *this;
}

ByteWriter& ByteWriter::align(size_t multiple) {
  // A multiple of 0 or 1 adds nothing.
  if (multiple > 1 && data_.size() % multiple) pad(multiple - data_.size() % multiple);
  return *this;
}

void ByteWriter::patchU8(size_t offset, uint8_t value) { patchBytes(offset, {&value, 1}); }

void ByteWriter::patchU32(size_t offset, uint32_t value) {
  const uint8_t le[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                         static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  patchBytes(offset, le);
}

void ByteWriter::patchBytes(size_t offset, std::span<const uint8_t> data) {
  // Written as a subtraction so that a huge offset or length cannot overflow the bound check.
  if (offset > data_.size() || data.size() > data_.size() - offset) {
    throw std::out_of_range("patch past the end of the written bytes");
  }
  std::memcpy(data_.data() + offset, data.data(), data.size());
}

}  // namespace ve::test

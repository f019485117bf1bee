#pragma once
// ByteWriter: builds little-endian byte images (records, archive blocks) for tests, with the
// same encodings the legacy readers accept.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace ve::test {

class ByteWriter {
 public:
  ByteWriter& u8(uint8_t value);
  ByteWriter& u16(uint16_t value);
  ByteWriter& u32(uint32_t value);
  ByteWriter& f32(float value);
  ByteWriter& bytes(std::span<const uint8_t> data);
  ByteWriter& bytes(std::string_view data);
  // 1 byte below 0x80, 2 bytes up to 0x3FFF, else 4 bytes (at most 0x3FFFFFFF).
  ByteWriter& packedU32(uint32_t value);
  // Length in 7-bit groups, low first, then the bytes.
  ByteWriter& string7(std::string_view text);
  // u16 length, the bytes, then zeros up to a multiple of 4 from the start.
  ByteWriter& paddedString(std::string_view text);

  ByteWriter& pad(size_t count, uint8_t fill = 0);
  // Zeros until the size is a multiple of the given number.
  ByteWriter& align(size_t multiple);

  // Overwrite bytes already written.
  void patchU8(size_t offset, uint8_t value);
  void patchU32(size_t offset, uint32_t value);
  void patchBytes(size_t offset, std::span<const uint8_t> data);

  size_t size() const { return data_.size(); }
  const std::vector<uint8_t>& data() const { return data_; }
  std::vector<uint8_t> take() { return std::move(data_); }

 private:
  std::vector<uint8_t> data_;
};

}  // namespace ve::test

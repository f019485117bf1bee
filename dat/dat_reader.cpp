/*
 * Out-of-line DatReader pieces: the count check, the past-end error and both string decoders, each
 * throwing DatError rather than reading beyond the span.
 */
#include "dat/dat_reader.hpp"

#include "dat/dat_error.hpp"

namespace ve {

void checkCount(uint64_t count, uint64_t limit, std::string_view what) {
  if (count > limit) {
    throw DatError("implausible " + std::string(what) + " count " + std::to_string(count));
  }
}

void DatReader::throwReadPastEnd(uint64_t need) const {
  throw DatError("read past end (pos " + std::to_string(pos) + ", need " + std::to_string(need) + ", size " +
                 std::to_string(size) + ")");
}

std::string DatReader::string7() {
  uint32_t byte = u8();
  uint32_t length = byte & 0x7F;
  // Five groups cover 32 bits; bits beyond bit 31 of the fifth group are dropped.
  for (uint32_t shift = 7; byte & 0x80; shift += 7) {
    // A sixth length byte throws. Example: bytes 0x85 0x01 give 5 | (1 << 7) = 133.
    if (shift > 28) throw DatError("bad string length");
    byte = u8();
    length |= (byte & 0x7F) << shift;
  }
  // Checks the decoded length before building the string.
  require(length);
  std::string text(reinterpret_cast<const char*>(data + pos), length);
  pos += length;
  return text;
}

std::string DatReader::paddedString() {
  const uint16_t length = u16();
  require(length);
  std::string text(reinterpret_cast<const char*>(data + pos), length);
  pos += length;
  // Rounds up to a multiple of 4 from the span start: pos 6 becomes 8, pos 8 stays.
  const uint64_t aligned = (pos + 3) & ~uint64_t{3};
  if (aligned > size) throw DatError("align past end");
  pos = aligned;
  return text;
}

}  // namespace ve

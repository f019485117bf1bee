/*
 * Stores and loads unsigned 16-, 32- and 64-bit integers least significant byte first, so the
 * bytes are the same on any host. The caller must provide 2, 4 or 8 bytes at `at`.
 */
#pragma once
// Little-endian integer stores and loads for the Pit link's wire formats.
#include <cstdint>

namespace ve {

inline void storeU16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline void storeU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void storeU64(uint8_t* at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint16_t loadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

inline uint32_t loadU32(const uint8_t* at) {
  uint32_t value = 0;
  // Walks from the top byte down, shifting earlier bytes up; the bytes 01 02 03 04 load as
  // 0x04030201.
  for (int i = 3; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

inline uint64_t loadU64(const uint8_t* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

}  // namespace ve

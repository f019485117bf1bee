#pragma once
// Unsigned numbers written as text in rule and record files (DAT ids in hexadecimal,
// wcid keys in decimal). Read the way the C library's unsigned conversion reads them,
// with the 32-bit range of the platform the files were first written on.
#include <cstdint>
#include <string_view>

namespace ve {

// Leading blanks, an optional sign, for base 16 an optional "0x"/"0X", then the longest
// run of digits; anything after is ignored. A minus sign negates modulo 2^32.
// Throws std::invalid_argument "invalid stoul argument" when no digit is found and
// std::out_of_range "stoul argument out of range" when the digits exceed 0xFFFFFFFF.
uint32_t parseUnsignedText(std::string_view text, int base);

// A DAT id written as text: hexadecimal digits after an optional "0x"/"0X", and nothing else (no
// blanks, no sign, nothing after the digits). Throws std::invalid_argument "invalid stoul
// argument" for any other text and std::out_of_range "stoul argument out of range" above
// 0xFFFFFFFF.
uint32_t parseHexId(std::string_view text);

}  // namespace ve

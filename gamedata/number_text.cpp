/*
 * Reads unsigned numbers from text in a given base, stopping at the first character that is not a
 * digit of that base. parseHexId accepts only bare hexadecimal digits after an optional prefix and
 * then hands the text to parseUnsignedText, which can then fail only on range.
 */
#include "gamedata/number_text.hpp"

#include <algorithm>
#include <stdexcept>

namespace ve {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is at least every base passed in, so the digit loop stops at any character that is not a
  // letter or a decimal digit.
  return 99;
}

}  // namespace

uint32_t parseUnsignedText(std::string_view text, int base) {
  size_t pos = 0;
  while (pos < text.size() && isBlank(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // "0x" counts as a prefix only when a hexadecimal digit follows; else the 0 is the number.
  if (base == 16 && pos + 2 < text.size() && text[pos] == '0' &&
      (text[pos + 1] == 'x' || text[pos + 1] == 'X') && digitValue(text[pos + 2]) < 16) {
    pos += 2;
  }
  uint64_t value = 0;
  bool tooLarge = false;
  size_t digits = 0;
  for (; pos < text.size(); ++pos, ++digits) {
    int d = digitValue(text[pos]);
    if (d >= base) break;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Clamping keeps the next multiply within 64 bits: 0xFFFFFFFF × 36 + 35 is far below 2^64.
    if (value > 0xFFFFFFFFull) {
      tooLarge = true;
      value = 0xFFFFFFFFull;  // keep consuming digits without overflowing
    }
  }
  if (digits == 0) throw std::invalid_argument("invalid stoul argument");
  if (tooLarge) throw std::out_of_range("stoul argument out of range");
  auto result = static_cast<uint32_t>(value);
  // For example, "-1" gives 0u - 1, which is 0xFFFFFFFF.
  return negative ? static_cast<uint32_t>(0u - result) : result;
}

uint32_t parseHexId(std::string_view text) {
  // The prefix is removed only when something follows it, so "0x" on its own keeps its 'x' and
  // fails the digit check below.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return digitValue(c) < 16; }))
    throw std::invalid_argument("invalid stoul argument");
  // No hex digit is 'x', so a second "0x" prefix cannot be found here; every character is a digit
  // and only the range error remains.
  return parseUnsignedText(text, 16);
}

}  // namespace ve

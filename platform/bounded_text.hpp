#pragma once
// printf-style formatting into fixed stack buffers, and cuts of longer texts. Per-frame texts
// of the screens are bounded; a text cut at its limit is cut at a whole UTF-8 character, so a
// long name from outside never leaves half a character behind.
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace ve {

// The length of the longest start of `head` that ends with a whole character, where `head` is
// the first bytes of a longer text.
size_t wholeCharacterLength(std::string_view head);
// `text` cut to at most `limit` bytes, characters kept whole.
std::string cutToBytes(std::string text, size_t limit);

// Formats into buffer (size > 0) and returns the length written.
size_t formatBounded(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
size_t formatBoundedV(char* buffer, size_t size, const char* format, va_list args);

// A stack buffer of N bytes holding one formatted text.
template <size_t N>
struct BoundedText {
  char text[N] = {};
  size_t length = 0;

  const char* c_str() const { return text; }
};

template <size_t N>
BoundedText<N> boundedText(const char* format, ...) __attribute__((format(printf, 1, 2)));

template <size_t N>
BoundedText<N> boundedText(const char* format, ...) {
  BoundedText<N> result;
  va_list args;
  va_start(args, format);
  result.length = formatBoundedV(result.text, N, format, args);
  va_end(args);
  return result;
}

// The same as a string: at most N - 1 bytes, cut at a whole character.
template <size_t N>
std::string boundedString(const char* format, ...) __attribute__((format(printf, 1, 2)));

template <size_t N>
std::string boundedString(const char* format, ...) {
  char text[N];
  va_list args;
  va_start(args, format);
  const size_t length = formatBoundedV(text, N, format, args);
  va_end(args);
  return std::string(text, length);
}

}  // namespace ve

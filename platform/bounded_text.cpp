#include "platform/bounded_text.hpp"

#include <cstdio>

namespace ve {

size_t wholeCharacterLength(std::string_view head) {
  // Step back over continuation bytes to the lead byte of the last character, then drop that
  // character unless all of its bytes are in the head.
  const size_t length = head.size();
  size_t lead = length;
  while (lead > 0 && (static_cast<unsigned char>(head[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return length;
  const unsigned char first = static_cast<unsigned char>(head[lead - 1]);
  const size_t need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  return length - (lead - 1) < need ? lead - 1 : length;
}

std::string cutToBytes(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(wholeCharacterLength(std::string_view(text).substr(0, limit)));
  return text;
}

size_t formatBoundedV(char* buffer, size_t size, const char* format, va_list args) {
  const int wanted = std::vsnprintf(buffer, size, format, args);
  if (wanted < 0) {
    buffer[0] = '\0';
    return 0;
  }
  size_t length = static_cast<size_t>(wanted);
  if (length < size) return length;
  length = wholeCharacterLength(std::string_view(buffer, size - 1));
  buffer[length] = '\0';
  return length;
}

size_t formatBounded(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const size_t length = formatBoundedV(buffer, size, format, args);
  va_end(args);
  return length;
}

}  // namespace ve

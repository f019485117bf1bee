/*
 * Checks the bounded formatting helpers: output is cut to the buffer or byte limit, never inside a
 * UTF-8 multibyte sequence, and the returned length matches what was kept.
 */
#include "platform/bounded_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ve {
namespace {

TEST(BoundedText, CutsAtAWholeUtf8Character) {
  struct Case {
    const char* input;
    const char* expected;  // in an 8-byte buffer: 7 bytes of text
  };
  const Case cases[] = {
      {"abcdefghij", "abcdefg"},
      {"abcdef\xC3\xA9", "abcdef"},          // a 2-byte character that would be cut in half
      {"abcde\xC3\xA9z", "abcde\xC3\xA9"},   // fits exactly
      {"abcd\xE2\x82\xAC!", "abcd\xE2\x82\xAC"},
      {"abcde\xE2\x82\xAC", "abcde"},        // 3-byte character, two bytes would fit
      {"ab\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "ab\xF0\x9F\x98\x80"},
      {"short", "short"},
  };
  for (const Case& c : cases) {
    char buffer[8];
    // The length returned is the bytes kept after the cut, not what the format would have
    // produced.
    const size_t length = formatBounded(buffer, sizeof buffer, "%s", c.input);
    EXPECT_STREQ(buffer, c.expected) << c.input;
    EXPECT_EQ(length, std::string(c.expected).size());
  }
}

TEST(BoundedText, CutToBytesKeepsCharactersWhole) {
  struct Case {
    const char* input;
    size_t limit;
    const char* expected;
  };
  const Case cases[] = {
      {"abcdef", 4, "abcd"},
      {"ab\xC3\xA9", 3, "ab"},
      {"ab\xC3\xA9z", 4, "ab\xC3\xA9"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
      {"short", 9, "short"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cutToBytes(c.input, c.limit), c.expected) << c.input;
  }
}

TEST(BoundedText, NamesAreArgumentsNeverFormats) {
  // The argument's percent signs are copied as text, not read as conversions.
  const BoundedText<32> text = boundedText<32>("%s - level %d", "%s%n%x", 3);
  EXPECT_STREQ(text.c_str(), "%s%n%x - level 3");
}

TEST(BoundedText, AsAStringTheSameCutApplies) {
  // A 2-byte character at bytes 7 and 8 would be split, so it is dropped whole.
  EXPECT_EQ(boundedString<8>("%s", "abcdef\xC3\xA9"), "abcdef");
  EXPECT_EQ(boundedString<8>("%s!", "abcde\xC3\xA9"), "abcde\xC3\xA9");
  EXPECT_EQ(boundedString<8>("%d of %d", 3, 4), "3 of 4");
  EXPECT_EQ(boundedString<8>("%s", ""), "");
}

}  // namespace
}  // namespace ve

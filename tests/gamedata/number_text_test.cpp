/*
 * Tests two readers of 32-bit unsigned numbers from text. parseUnsignedText reads like the C
 * library: it skips leading whitespace, takes a sign and, in base 16, an optional 0x or 0X prefix,
 * then stops at the first character that is not a digit. It wraps a minus modulo 2^32 and throws
 * invalid_argument or out_of_range with fixed messages. parseHexId is strict, allowing an optional
 * prefix followed only by hex digits, and throws the same exceptions.
 */
#include "gamedata/number_text.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ve {
namespace {

struct NumberCase {
  const char* text;
  int base;
  uint32_t expected;
};

TEST(NumberText, ReadsLikeTheCLibrary) {
  const NumberCase cases[] = {
      {"02000001", 16, 0x02000001u},
      {"0x02000001", 16, 0x02000001u},
      {"0X0600229f", 16, 0x0600229Fu},
      {"02000001xyz", 16, 0x02000001u},  // trailing text ignored
      {"  \t+1f", 16, 0x1Fu},
      {"-1", 16, 0xFFFFFFFFu},  // negated modulo 2^32
      {"0x", 16, 0u},           // the 0 is the number, x the first foreign character
      {"0xg", 16, 0u},
      {"FFFFFFFF", 16, 0xFFFFFFFFu},
      {"000000000000012", 16, 0x12u},  // leading zeros do not count toward the range
      {"4294967295", 10, 4294967295u},
      {" 724E", 10, 724u},
      {"0x10", 10, 0u},  // no prefix in base 10
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(parseUnsignedText(c.text, c.base), c.expected) << c.text;
  }
}

TEST(NumberText, RefusesTextWithoutDigits) {
  // None of these has a digit where the number must start, after any whitespace and sign.
  for (const char* text : {"", "   ", "zz", "+", "-x1", "g0"}) {
    try {
      parseUnsignedText(text, 16);
      ADD_FAILURE() << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "invalid stoul argument") << text;
    }
  }
}

TEST(NumberText, RefusesValuesAbove32Bits) {
  // Each exceeds 0xFFFFFFFF: the first two are exactly 2^32 in hex and in decimal, and the last is
  // too long even for 64 bits.
  for (auto [text, base] : {std::pair{"100000000", 16}, std::pair{"4294967296", 10},
                            std::pair{"0xFFFFFFFFFFFFFFFFFFFFFFFF", 16}}) {
    try {
      parseUnsignedText(text, base);
      ADD_FAILURE() << text;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "stoul argument out of range") << text;
    }
  }
}

TEST(NumberText, HexIdsAreDigitsAndNothingElse) {
  EXPECT_EQ(parseHexId("02000001"), 0x02000001u);
  EXPECT_EQ(parseHexId("0x0600229f"), 0x0600229Fu);
  EXPECT_EQ(parseHexId("0X0"), 0u);
  EXPECT_EQ(parseHexId("000000000000012"), 0x12u);
  // Unlike parseUnsignedText, it refuses a prefix with no digits, any whitespace, a sign and any
  // trailing character.
  for (const char* text : {"", "0x", "0X", "x1", " 1", "1 ", "+1", "-1", "1g", "0x1g", "0xx1", "1.0"}) {
    try {
      parseHexId(text);
      ADD_FAILURE() << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "invalid stoul argument") << text;
    }
  }
  try {
    // A valid prefix does not rescue a value one past 32 bits.
    parseHexId("0x100000000");
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "stoul argument out of range");
  }
}

}  // namespace
}  // namespace ve

#include "gamedata/bounded_json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "gamedata/record_json.hpp"
#include "tests/support/big_files.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::nestedArrays;
using test::thrownMessage;

TEST(BoundedJson, ReadsOrdinaryTextsLikeTheLibrary) {
  const std::string text = R"({"b": [1, 2.5, "x", null, true, {"c": {}}], "a": -3})";
  EXPECT_EQ(parseBoundedJson(text), nlohmann::json::parse(text));
  // Insertion order kept for the records' texts.
  EXPECT_EQ(compactJson(parseBoundedJson<OrderedJson>(text)), compactJson(OrderedJson::parse(text)));
  std::string refusal = "stale";
  EXPECT_EQ(parseBoundedJsonOr(text, refusal), nlohmann::json::parse(text));
  EXPECT_EQ(refusal, "");
}

TEST(BoundedJson, RefusesNestingPastTheBoundWhateverTheDepth) {
  struct Case {
    std::string text;
    bool refused;
  } cases[] = {
      {nestedArrays(64), false},
      {nestedArrays(65), true},
      {R"({"a":)" + nestedArrays(63) + "}", false},
      {R"({"a":)" + nestedArrays(64) + "}", true},
      {nestedArrays(100000), true},
      // Cut short: never closed, so no parse error can come before the bound.
      {std::string(16 << 20, '['), true},
  };
  for (const Case& c : cases) {
    const std::string head = c.text.substr(0, 16);
    if (c.refused) {
      EXPECT_EQ(thrownMessage<JsonLimitError>([&] { parseBoundedJson(c.text); }), "nested deeper than 64 levels")
          << head;
      std::string refusal;
      EXPECT_TRUE(parseBoundedJsonOr<OrderedJson>(c.text, refusal).is_discarded()) << head;
      EXPECT_EQ(refusal, "nested deeper than 64 levels") << head;
    } else {
      EXPECT_NO_THROW(parseBoundedJson(c.text)) << head;
    }
  }
  // Every later step recurses: the value read at the bound can be written out again.
  EXPECT_EQ(compactJson(parseBoundedJson(nestedArrays(64))), nestedArrays(64));
}

TEST(BoundedJson, CountsValuesKeysAndContainersAgainstTheBudget) {
  const JsonLimits limits{.depth = kJsonDepthLimit, .values = 5};
  EXPECT_NO_THROW(parseBoundedJson(R"({"a": [1, 2]})", limits));  // object, key, array, two numbers
  EXPECT_EQ(thrownMessage<JsonLimitError>([&] { parseBoundedJson(R"({"a": [1, 2, 3]})", limits); }),
            "more than 5 values");
  std::string refusal;
  EXPECT_TRUE(parseBoundedJsonOr("[{},{},{},{},{},{}]", refusal, limits).is_discarded());
  EXPECT_EQ(refusal, "more than 5 values");
}

// An object's members are counted one by one: insertion-ordered reading scans every key it
// holds for each new one, so a single wide object costs the square of its width.
TEST(BoundedJson, RefusesAnObjectWithMoreMembersThanTheBound) {
  const auto object = [](size_t members) {
    std::string text = "{";
    for (size_t i = 0; i < members; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    return text + "}";
  };
  const std::string atBound = object(kJsonMembersLimit);
  EXPECT_EQ(parseBoundedJson<OrderedJson>(atBound).size(), kJsonMembersLimit);
  // Many objects each at the bound pass: the bound is per object.
  EXPECT_NO_THROW(parseBoundedJson("[" + atBound + "," + atBound + "]"));
  const std::string refusal = "more than " + std::to_string(kJsonMembersLimit) + " members in one object";
  for (const std::string& text : {object(kJsonMembersLimit + 1), R"({"a":[)" + object(100000) + "]}",
                                  R"({"a":{"b":1},)" + object(kJsonMembersLimit + 1).substr(1)}) {
    EXPECT_EQ(thrownMessage<JsonLimitError>([&] { parseBoundedJson<OrderedJson>(text); }), refusal)
        << text.substr(0, 16);
    std::string got;
    EXPECT_TRUE(parseBoundedJsonOr(text, got).is_discarded());
    EXPECT_EQ(got, refusal);
  }
  const JsonLimits narrow{.members = 2};
  EXPECT_NO_THROW(parseBoundedJson(R"({"a":{"b":1,"c":2},"d":3})", narrow));
  EXPECT_EQ(thrownMessage<JsonLimitError>([&] { parseBoundedJson(R"({"a":{"b":1,"c":2,"e":4}})", narrow); }),
            "more than 2 members in one object");
}

// The check that builds nothing refuses exactly what the reader refuses, with the same words.
TEST(BoundedJson, TheCountingCheckRefusesWhatTheReaderRefuses) {
  const JsonLimits limits{.depth = 3, .values = 12, .members = 3};
  const std::string deep = "nested deeper than 3 levels", wide = "more than 3 members in one object",
                    many = "more than 12 values";
  const struct Case {
    std::string text;
    std::string refusal;
  } cases[] = {
      {R"({"a":[1,{"b":null}],"c":"x"})", ""},
      {"[[[1]]]", ""},
      {"[[[[1]]]]", deep},
      {R"({"a":{"b":1,"c":2,"d":3},"e":4})", ""},
      {R"({"a":{"b":1,"c":2,"d":3,"f":5}})", wide},
      {"[1,2,3,4,5,6,7,8,9,10,11]", ""},
      {"[1,2,3,4,5,6,7,8,9,10,11,12]", many},
      {"[[[[", deep},       // cut short past the depth
      {R"({"a":)", ""},     // cut short within it: not JSON, no refusal
      {"not json", ""},
  };
  for (const Case& c : cases) {
    std::string refusal = "stale";
    (void)parseBoundedJsonOr(c.text, refusal, limits);
    EXPECT_EQ(refusal, c.refusal) << c.text;
    EXPECT_EQ(boundedJsonRefusal(c.text, limits), c.refusal) << c.text;
  }
  EXPECT_EQ(boundedJsonRefusal(nestedArrays(100000)), "nested deeper than 64 levels");
  EXPECT_EQ(boundedJsonRefusal(R"({"a":1})"), "");
}

TEST(BoundedJson, ATextThatIsNotJsonIsTheLibrarysParseError) {
  EXPECT_THROW(parseBoundedJson("{not json"), nlohmann::json::parse_error);
  EXPECT_THROW(parseBoundedJson(""), nlohmann::json::parse_error);
  std::string refusal = "stale";
  EXPECT_TRUE(parseBoundedJsonOr("{not json", refusal).is_discarded());
  EXPECT_EQ(refusal, "");  // not JSON at all is no refusal: callers treat it as before
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// Keys' bytes are counted together, wherever they are, by the reader and the counting check alike.
TEST(BoundedJson, CountsTheBytesOfEveryKeyTogether) {
  const JsonLimits limits{.keyBytes = 8};
  const std::string refusal = "more than 8 bytes of keys";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"abcd":1,"efgh":2})", ""},
      {R"({"abcd":1,"efghi":2})", refusal},
      {R"({"ab":{"cdefgh":1}})", ""},
      {R"({"ab":{"cdefgh":1,"i":2}})", refusal},
      {R"([{"abcde":1},{"fghi":2}])", refusal},
      {R"(["a long string is no key"])", ""},
  };
  for (const auto& [text, expected] : cases) {
    std::string got = "stale";
    EXPECT_EQ(parseBoundedJsonOr(text, got, limits).is_discarded(), !expected.empty()) << text;
    EXPECT_EQ(got, expected) << text;
    EXPECT_EQ(boundedJsonRefusal(text, limits), expected) << text;
  }
}

}  // namespace
}  // namespace ve

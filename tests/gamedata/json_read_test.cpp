/*
 * Checks how parsed JSON values convert into ids, numbers and fields: which forms each reader
 * accepts, where out-of-range values clamp or throw, and the exact error texts. Values are built
 * directly or by Json::parse, since parsing decides whether a whole number is held as signed,
 * unsigned or floating point.
 */
#include "gamedata/json_read.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "gamedata/record_json.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::thrownMessage;

TEST(JsonToId, AcceptsAWholeIdInEveryForm) {
  // 33554433 is 0x02000001 as a signed, unsigned and floating number; every text is read as
  // hexadecimal, with or without a 0x or 0X prefix, and leading zeros are optional.
  const Json ids[] = {33554433, 33554433u, 33554433.0, "02000001", "0x02000001", "0X2000001", "2000001"};
  for (const Json& id : ids) EXPECT_EQ(jsonToId(id), 0x02000001u) << id.dump();
  // Negative zero as a double still counts as the whole number 0.
  for (const Json& id : {Json(0), Json(0.0), Json(-0.0), Json("0"), Json("0x0")})
    EXPECT_EQ(jsonToId(id), 0u) << id.dump();
  // 0xFFFFFFFF is the top of the range in each form: a 64-bit integer, a double, and hex text in
  // either case.
  for (const Json& id : {Json(0xFFFF'FFFFll), Json(4294967295.0), Json("FFFFFFFF"), Json("0xffffffff")})
    EXPECT_EQ(jsonToId(id), 0xFFFFFFFFu) << id.dump();
}

// One rule for every form: a whole number in 0..0xFFFFFFFF, or nothing. Numbers once saturated
// (-1 read 0, 1e20 read 0xFFFFFFFF) and texts once read as far as their digits went.
TEST(JsonToId, RefusesWhatIsNotAWholeId) {
  // Each case pairs a value with the exact message its rejection must carry.
  struct Case {
    Json value;
    const char* error;
  };
  // Values past 0..0xFFFFFFFF get this message, and so does every negative number, while malformed
  // text and fractions get the other. The text "-1" is invalid but the number -1 is outside.
  // "100000000" is nine hex digits, 0x100000000, so it is out of range rather than invalid.
  const char* outside = "stoul argument out of range";
  const char* invalid = "invalid stoul argument";
  const Case cases[] = {
      {"zz02000001", invalid},
      {"", invalid},
      {"0x", invalid},
      {"-1", invalid},
      {"+1", invalid},
      {"0x01001201junk", invalid},
      {"02000001 and more", invalid},
      {" 0x01001201", invalid},
      {"0x01001201 ", invalid},
      {"0x-1", invalid},
      {"1.5", invalid},
      {Json(33554433.9), invalid},
      {Json(0.5), invalid},
      {"100000000", outside},
      {"0x1FFFFFFFF", outside},
      {Json(0x1'FFFF'FFFFll), outside},
      {Json(4294967296ll), outside},
      {Json(4294967296.0), outside},
      {Json(1e20), outside},
      {Json(18446744073709551615ull), outside},
      {Json(-1), outside},
      {Json(-1.0), outside},
      {Json(-1.5), outside},
      {true, "[json.exception.type_error.302] type must be string, but is boolean"},
      {nullptr, "[json.exception.type_error.302] type must be string, but is null"},
      {Json::array(), "[json.exception.type_error.302] type must be string, but is array"},
      {Json::object(), "[json.exception.type_error.302] type must be string, but is object"},
  };
  // A case fails when the call throws nothing or a different message; the dump names the failing
  // value.
  for (const Case& c : cases) EXPECT_EQ(thrownMessage<std::exception>([&] { jsonToId(c.value); }), c.error) << c.value.dump();
}

// hexStringId refuses numbers with the library's type error rather than reading them as jsonToId
// does. It keeps the same whole-text rule, so a trailing space is invalid.
TEST(HexStringId, AcceptsTextOnly) {
  EXPECT_EQ(hexStringId(Json("0x02000001")), 0x02000001u);
  EXPECT_EQ(thrownMessage<std::exception>([] { hexStringId(Json(33554433)); }),
            "[json.exception.type_error.302] type must be string, but is number");
  EXPECT_EQ(thrownMessage<std::exception>([] { hexStringId(Json("q")); }), "invalid stoul argument");
  EXPECT_EQ(thrownMessage<std::exception>([] { hexStringId(Json("0x02000001 ")); }),
            "invalid stoul argument");
}

// Booleans read as 0 and 1, fractions truncate toward zero, and values past a type's range clamp
// to its nearest end. For example, -3.0 gives 0 for an unsigned and 5e9 gives 0xFFFFFFFF.
TEST(NumberConversions, AcceptNumbersAndBooleans) {
  EXPECT_EQ(jsonFloat(Json(true)), 1.0f);
  EXPECT_EQ(jsonFloat(Json(2)), 2.0f);
  EXPECT_EQ(jsonI32(Json(-7.9)), -7);  // truncated toward zero
  EXPECT_EQ(jsonI32(Json(false)), 0);
  EXPECT_EQ(jsonI32(Json(1e12)), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(jsonI32(Json(-1e12)), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(jsonU32(Json(-3.0)), 0u);
  EXPECT_EQ(jsonU32(Json(5e9)), 0xFFFFFFFFu);
  // Whole numbers saturate like floats, never wrap to their low bits.
  struct Case {
    const char* json;
    int32_t i32;
    uint32_t u32;
  } cases[] = {
      {"4294967297", std::numeric_limits<int32_t>::max(), 0xFFFFFFFFu},  // once read 1
      {"4294967296", std::numeric_limits<int32_t>::max(), 0xFFFFFFFFu},  // once read 0
      {"2147483648", std::numeric_limits<int32_t>::max(), 2147483648u},
      {"-2147483649", std::numeric_limits<int32_t>::min(), 0u},
      {"-1", -1, 0u},                                                     // once read 4294967295
      {"18446744073709551615", std::numeric_limits<int32_t>::max(), 0xFFFFFFFFu},
      {"-9223372036854775808", std::numeric_limits<int32_t>::min(), 0u},
      {"2147483647", std::numeric_limits<int32_t>::max(), 2147483647u},
      {"0", 0, 0u},
  };
  // Parsing the text makes the library store nonnegative whole numbers as unsigned and negative
  // ones as signed 64-bit, so both integer kinds reach the readers, including the extremes 2^64-1
  // and -2^63.
  for (const Case& c : cases) {
    EXPECT_EQ(jsonI32(Json::parse(c.json)), c.i32) << c.json;
    EXPECT_EQ(jsonU32(Json::parse(c.json)), c.u32) << c.json;
  }
  // jsonU64 clamps a negative to 0 and keeps the full unsigned range.
  EXPECT_EQ(jsonU64(Json::parse("-1")), 0u);
  EXPECT_EQ(jsonU64(Json(18446744073709551615ull)), 18446744073709551615ull);
  // jsonFloat does not clamp: 1e300 is past float's range and becomes infinity.
  EXPECT_TRUE(std::isinf(jsonFloat(Json(1e300))));
  // Unlike the 32-bit and float readers, jsonU64 refuses a boolean.
  EXPECT_EQ(thrownMessage<std::exception>([] { jsonU64(Json(true)); }),
            "[json.exception.type_error.302] type must be number, but is boolean");
}

// The target keeps its value when the key is missing or the JSON is a number or an array rather
// than an object. Only a present key overwrites it, here a boolean read into a float as 1.
TEST(ReadIfPresent, KeepsTheDefaultWhenAbsentOrNotAnObject) {
  float f = 4.5f;
  readIfPresent(Json::parse(R"({"other": 1})"), "value", f);
  readIfPresent(Json(5), "value", f);
  readIfPresent(Json::array({1, 2}), "value", f);
  EXPECT_EQ(f, 4.5f);
  readIfPresent(Json::parse(R"({"value": true})"), "value", f);
  EXPECT_EQ(f, 1.0f);
}

// A present list replaces the old contents, so an empty array empties the vector. A fixed-size
// array takes the first N elements and ignores extras, such as the 9 after three tint values. Each
// element converts by the number rules, so 2.7 becomes 2.
TEST(ReadIfPresent, ListsReplaceTheDefault) {
  std::vector<float> list{300.0f, 600.0f};
  readIfPresent(Json::parse(R"({"atSeconds": []})"), "atSeconds", list);
  EXPECT_TRUE(list.empty());
  std::vector<std::string> names{"x"};
  readIfPresent(Json::parse(R"({"names": ["a", "b"]})"), "names", names);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  std::array<float, 3> tint{1, 1, 1};
  readIfPresent(Json::parse(R"({"tint": [0.5, 0.25, 2, 9]})"), "tint", tint);
  EXPECT_EQ(tint, (std::array<float, 3>{0.5f, 0.25f, 2.0f}));
  std::array<uint32_t, 2> count{3, 6};
  readIfPresent(Json::parse(R"({"count": [1, 2.7]})"), "count", count);
  EXPECT_EQ(count, (std::array<uint32_t, 2>{1, 2}));
}

TEST(ReadIfPresent, ErrorTexts) {
  struct Case {
    const char* json;
    const char* error;
    // Each lambda binds one target to the key "k", so one table can mix target types.
    std::function<void(const Json&)> read;
  };
  // The targets live outside the table because each lambda captures them by reference.
  float f = 0;
  bool b = false;
  std::string s;
  std::vector<float> list;
  // A short array fails at its first missing index; a text given for a pair fails on numeric
  // indexing rather than on a type check.
  std::array<float, 3> triple{};
  std::array<float, 2> pair{};
  std::map<std::string, float> map;
  const Case cases[] = {
      {R"({"k": null})", "[json.exception.type_error.302] type must be number, but is null",
       [&](const Json& j) { readIfPresent(j, "k", f); }},
      {R"({"k": "7"})", "[json.exception.type_error.302] type must be number, but is string",
       [&](const Json& j) { readIfPresent(j, "k", f); }},
      {R"({"k": 1})", "[json.exception.type_error.302] type must be boolean, but is number",
       [&](const Json& j) { readIfPresent(j, "k", b); }},
      {R"({"k": 1})", "[json.exception.type_error.302] type must be string, but is number",
       [&](const Json& j) { readIfPresent(j, "k", s); }},
      {R"({"k": {}})", "[json.exception.type_error.302] type must be array, but is object",
       [&](const Json& j) { readIfPresent(j, "k", list); }},
      {R"({"k": [1, null]})", "[json.exception.type_error.302] type must be number, but is null",
       [&](const Json& j) { readIfPresent(j, "k", list); }},
      {R"({"k": [1, 2]})", "[json.exception.out_of_range.401] array index 2 is out of range",
       [&](const Json& j) { readIfPresent(j, "k", triple); }},
      {R"({"k": 3})", "[json.exception.type_error.302] type must be array, but is number",
       [&](const Json& j) { readIfPresent(j, "k", triple); }},
      {R"({"k": [1]})", "[json.exception.out_of_range.401] array index 1 is out of range",
       [&](const Json& j) { readIfPresent(j, "k", pair); }},
      {R"({"k": "ab"})",
       "[json.exception.type_error.305] cannot use operator[] with a numeric argument with string",
       [&](const Json& j) { readIfPresent(j, "k", pair); }},
      {R"({"k": [1]})", "[json.exception.type_error.302] type must be object, but is array",
       [&](const Json& j) { readIfPresent(j, "k", map); }},
  };
  for (const Case& c : cases) {
    Json j = Json::parse(c.json);
    // The key comes first, then the library's own text.
    EXPECT_EQ(thrownMessage<std::exception>([&] { c.read(j); }), std::string("\"k\": ") + c.error) << c.json;
  }
}

// A scalar counts as one entry and null as none; arrays yield each element and objects each member
// value.
TEST(ForEachEntry, WalksAnyValueLikeTheLibrary) {
  auto count = [](const char* text) {
    int n = 0;
    forEachEntry(Json::parse(text), [&](const Json&) { ++n; });
    return n;
  };
  EXPECT_EQ(count("[1, 2, 3]"), 3);
  EXPECT_EQ(count(R"({"b": 1, "a": 2})"), 2);
  EXPECT_EQ(count("12"), 1);
  EXPECT_EQ(count("null"), 0);
  std::vector<int> order;
  forEachEntry(Json::parse(R"({"b": 1, "a": 2})"), [&](const Json& v) { order.push_back(v.get<int>()); });
  EXPECT_EQ(order, (std::vector<int>{2, 1}));  // member values in key order
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// jsonI64 clamps at the 64-bit ends for unsigned, signed and floating input alike: 2^64-1 clamps
// to the maximum, 9.3e18 is past 2^63-1 (about 9.22e18), -7.9 truncates to -7, and true reads as
// 1.
TEST(JsonI64, ReadsEveryNumberAndSaturatesPastTheRange) {
  struct Case {
    const char* json;
    int64_t expected;
  } cases[] = {
      {"18446744073709551615", std::numeric_limits<int64_t>::max()},  // unsigned: once wrapped to -1
      {"9223372036854775808", std::numeric_limits<int64_t>::max()},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"9.3e18", std::numeric_limits<int64_t>::max()},
      {"-1e300", std::numeric_limits<int64_t>::min()},
      {"12.0", 12},
      {"-7.9", -7},
      {"true", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonI64(Json::parse(c.json)), c.expected) << c.json;
  // Text is refused even when it holds digits.
  EXPECT_THROW(jsonI64(Json::parse("\"7\"")), Json::type_error);
}

}  // namespace
}  // namespace ve

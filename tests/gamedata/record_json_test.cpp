#include "gamedata/record_json.hpp"

#include <gtest/gtest.h>

#include <map>

namespace ve {
namespace {

TEST(RecordJson, IdObjectsHoldAscendingIdsInTheirValueForms) {
  EXPECT_EQ(compactJson(idObject(std::map<uint32_t, uint8_t>{{40, 2}, {7, 1}, {4000000000u, 0}})),
            R"({"7":1,"40":2,"4000000000":0})");
  EXPECT_EQ(compactJson(idObject(std::map<uint32_t, float>{{3, 0.5f}, {1, 10.0f}})), R"({"1":10.0,"3":0.5})");
  EXPECT_EQ(compactJson(idObject(std::map<uint32_t, int32_t>{{9, -2}})), R"({"9":-2})");
  EXPECT_EQ(compactJson(idObject(std::map<uint32_t, int32_t>{})), "{}");

  // Members appended without a look-up are found by key, and a later write by key changes the one member.
  std::map<uint32_t, int32_t> wide;
  for (int32_t i = 0; i < 5000; ++i) wide[static_cast<uint32_t>(i) * 3] = i;
  OrderedJson object = idObject(wide);
  ASSERT_EQ(object.size(), 5000u);
  EXPECT_EQ(object.begin().key(), "0");
  EXPECT_EQ(object.at("2997"), 999);
  object["2997"] = 1;
  EXPECT_EQ(object.size(), 5000u);
  EXPECT_EQ(object.at("2997"), 1);
}

}  // namespace
}  // namespace ve

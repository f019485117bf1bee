// The timed status messages.
#include "app/status_list.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

// After 1 second, the entry given 1 second reaches zero and is dropped, while "first" has 2 left.
// After 2.5 more, "first" is gone and "second" has 2.5 left.
TEST(StatusList, EntriesKeepTheirOrderAndRunOut) {
  std::vector<StatusEntry> list;
  pushStatus(list, "first", 3.0f);
  pushStatus(list, "second", 6.0f);
  pushStatus(list, "%s%n", 1.0f);
  updateStatusList(list, 1.0f);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].text, "first");
  EXPECT_EQ(list[0].seconds, 2.0f);
  EXPECT_EQ(list[1].text, "second");
  updateStatusList(list, 2.5f);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].text, "second");
}

}  // namespace
}  // namespace ve

#include "app/window_size.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace ve {
namespace {

TEST(WindowSize, ARequestIsLimitedToTheDisplayAndTheGraphicsLayer) {
  struct Case {
    WindowSize requested;
    WindowSize limit;
    WindowSize fitted;
  };
  const Case cases[] = {
      {{1600, 900}, {1920, 1080}, {1600, 900}},
      {{INT32_MAX, INT32_MAX}, {1920, 1080}, {1920, 1080}},
      {{100000, 100000}, {0, 0}, {kMaxWindowSide, kMaxWindowSide}},  // no display known
      {{65536, 600}, {32768, 32768}, {kMaxWindowSide, 600}},         // the game's own limit
      {{5000, 600}, {4096, 4096}, {4096, 600}},                      // the graphics layer's
      {{0, -5}, {1920, 1080}, {kMinWindowSide, kMinWindowSide}},
      {{INT32_MIN, 300}, {1920, 1080}, {kMinWindowSide, 300}},
      {{800, 600}, {40, 30}, {40, 30}},  // a display smaller than the least size wins
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitWindowSize(c.requested, c.limit), c.fitted)
        << c.requested.width << "x" << c.requested.height;
  }
}

}  // namespace
}  // namespace ve

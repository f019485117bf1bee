#include "app/window_size.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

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

TEST(WindowSize, AFrameStaysWithinItsSampleBudgetAndKeepsItsShape) {
  struct Case {
    WindowSize size;
    uint32_t samples;
    int64_t budget;
    WindowSize fitted;
  };
  const Case cases[] = {
      {{1600, 900}, 4, kMaxSoftwareFrameSamples, {1600, 900}},
      {{3840, 2160}, 4, kMaxSoftwareFrameSamples, {3840, 2160}},  // exactly the budget
      {{kMaxWindowSide, kMaxWindowSide}, 4, kMaxSoftwareFrameSamples, {2880, 2880}},
      {{kMaxWindowSide, kMaxWindowSide}, 4, kMaxFrameSamples, {5760, 5760}},
      {{kMaxWindowSide, kMaxWindowSide}, 0, kMaxSoftwareFrameSamples, {5760, 5760}},  // no multisampling
      {{7680, 4320}, 4, kMaxFrameSamples, {7680, 4320}},
      {{8192, 64}, 4, int64_t{64} * 64 * 4, {kMinWindowSide, kMinWindowSide}},  // never below the least side
  };
  for (const Case& c : cases) {
    const WindowSize fitted = fitSampleBudget(c.size, c.samples, c.budget);
    EXPECT_EQ(fitted, c.fitted) << c.size.width << "x" << c.size.height << " " << c.samples;
    if (fitted.width > kMinWindowSide && fitted.height > kMinWindowSide) {
      EXPECT_LE(int64_t{fitted.width} * fitted.height * std::max<uint32_t>(c.samples, 1), c.budget);
    }
  }
}

TEST(WindowSize, ASizeThatIsNotUsedIsSaidWithTheSizeInUse) {
  EXPECT_EQ(
      windowSizeNote({100000, 100000}, {2880, 2880}, true),
      "--size 100000x100000 is more than the display, the graphics layer or memory allow here: the window is "
      "2880x2880");
  EXPECT_EQ(windowSizeNote({0, -5}, {64, 64}, true),
            "--size 0x-5 is below the least window size: the window is 64x64");
  // A start without --size, where the display is smaller than the default size (SDL's offscreen
  // driver's 1024x768).
  EXPECT_EQ(windowSizeNote({1600, 900}, {1024, 768}, false),
            "the default window size 1600x900 is more than the display, the graphics layer or memory allow "
            "here: the window is 1024x768");
  // The same size asked for with --size is named as the option the player gave.
  EXPECT_EQ(
      windowSizeNote({1600, 900}, {1024, 768}, true),
      "--size 1600x900 is more than the display, the graphics layer or memory allow here: the window is "
      "1024x768");
  EXPECT_EQ(windowSizeNote({1600, 900}, {1600, 900}, false), "");
  EXPECT_EQ(windowSizeNote({1600, 900}, {3200, 1800}, true), "");  // a display of two pixels a point
}

}  // namespace
}  // namespace ve

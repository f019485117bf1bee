#include "ui/run/results_panel.hpp"

#include <gtest/gtest.h>

#include "run/run.hpp"

namespace ve {
namespace {

TEST(ResultsPanel, ADeathWaitsBeforeThePanelAndLongerBeforeItsButtons) {
  struct Case {
    uint8_t state;
    float deathClock;
    bool shown, enabled;
  };
  const Case cases[] = {
      {kRunWon, 0.0f, true, true},       {kRunDying, 0.0f, false, false}, {kRunDying, 1.5f, false, false},
      {kRunDying, 1.51f, true, false},   {kRunDying, 3.0f, true, false},  {kRunDying, 3.01f, true, true},
      {kRunPlaying, 10.0f, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resultsPanelShown(c.state, c.deathClock), c.shown) << int(c.state) << " " << c.deathClock;
    EXPECT_EQ(resultsButtonsEnabled(c.state, c.deathClock), c.enabled) << int(c.state) << " " << c.deathClock;
  }
}

TEST(ResultsPanel, APitBoutReturnsToTheHubAfterItsFinish) {
  EXPECT_FALSE(pitBoutReturnDue(kRunWon, false, 10.0f));  // not finished yet
  EXPECT_FALSE(pitBoutReturnDue(kRunWon, true, 2.5f));
  EXPECT_TRUE(pitBoutReturnDue(kRunWon, true, 2.51f));
  EXPECT_FALSE(pitBoutReturnDue(kRunDying, true, 3.5f));
  EXPECT_TRUE(pitBoutReturnDue(kRunDying, true, 3.51f));
}

}  // namespace
}  // namespace ve

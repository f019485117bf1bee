/*
 * Tests the results panel's timing, when a Pit bout hands back to the hub, and its layout. The
 * panel and its buttons appear on a death clock. A bout's return waits on the finish flag and a
 * clock. A long status note is drawn in a headless ImGui harness at three display sizes and must
 * stay inside the panel's window.
 */
#include "ui/run/results_panel.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

#include "run/run.hpp"
#include "tests/run/run_fixtures.hpp"
#include "tests/support/imgui_harness.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {
namespace {

// A won run shows the panel with its buttons at once. A dying run shows the panel only past 1.5 s
// and enables the buttons only past 3 s. A run still playing shows nothing.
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

// The return is due only once the run is finished. For a won bout that is past 2.5 s on the clock;
// for a dying one, past 3.5 s.
TEST(ResultsPanel, APitBoutReturnsToTheHubAfterItsFinish) {
  EXPECT_FALSE(pitBoutReturnDue(kRunWon, false, 10.0f));  // not finished yet
  EXPECT_FALSE(pitBoutReturnDue(kRunWon, true, 2.5f));
  EXPECT_TRUE(pitBoutReturnDue(kRunWon, true, 2.51f));
  EXPECT_FALSE(pitBoutReturnDue(kRunDying, true, 3.5f));
  EXPECT_TRUE(pitBoutReturnDue(kRunDying, true, 3.51f));
}

// A long status line (the service's error with its URL) ran past the panel's right edge; it wraps
// inside the panel, whatever the window size.
TEST(ResultsPanel, ALongStatusLineWrapsInsideThePanel) {
  const GameConfig rules = test::quietRules();
  test::RunWorld world(rules, RunSetup{});
  world.run->state = kRunWon;
  const ProgressionRules progression;
  const RunRewards banked;
  const std::string note =
      "The server did not accept this run: cannot reach "
      "http://127.0.0.1:1/a/rather/long/path/to/the/service: "
      "Could not connect to server";
  // Each display size gets a fresh harness. The UI scale follows the display height over the
  // design height, so the panel's size changes with it.
  for (const ImVec2 display : {ImVec2(1280, 720), ImVec2(1600, 900), ImVec2(1024, 768)}) {
    SCOPED_TRACE(display.x);
    test::ImGuiHarness harness(display);
    UiContext ui;
    ui.scale = display.y / kDesignHeight;
    const ResultsInputs in{.run = world.run.get(),
                           .rules = &progression,
                           .runFinished = true,
                           .bankedRewards = &banked,
                           .resultNote = &note};
    // The window's position and size are read after several frames, not the first.
    for (int frame = 0; frame < 3; ++frame) harness.frame([&] { drawResultsPanel(ui, in); });
    const ImGuiWindow* window = ImGui::FindWindowByName("##results");
    ASSERT_NE(window, nullptr);
    const float right = window->Pos.x + window->Size.x;
    const float bottom = window->Pos.y + window->Size.y;
    size_t glyphs = 0;
    size_t outside = 0;
    for (const test::DrawnQuad& q : test::quadsOf(harness.lists())) {
      // Quads with equal UVs are solid fills, not glyphs, so they are skipped.
      if (!q.fontAtlas || q.uvMin.x == q.uvMax.x) continue;
      ++glyphs;
      // A glyph counts as outside if it passes, by more than half a pixel, the nearer of the
      // window's right or bottom edge and its own clip rectangle.
      if (q.max.x > std::min(right, q.clip.z) + 0.5f || q.max.y > std::min(bottom, q.clip.w) + 0.5f)
        ++outside;
    }
    EXPECT_GT(glyphs, 100u);
    EXPECT_EQ(outside, 0u) << "glyphs past the panel's edge";
    std::string wanted = note;
    // The read-back text has no spaces, so the expected line drops them too.
    std::erase(wanted, ' ');
    EXPECT_NE(test::drawnText(harness.lists()).find(wanted), std::string::npos) << "the whole line shows";
  }
}

}  // namespace
}  // namespace ve

/*
 * Tests the frame loop's pure helpers. FrameTimes is a 240-slot ring: record writes the current
 * slot, advance moves index on and wraps, and recorded hands over the written slots.
 * wantRelativeMouse is true for a fully steering input and false when any one tested condition
 * flips. mouseMotionAction turns a mouse move into an orbit, a menu spin or nothing. menuSeed
 * derives a menu seed from a seed and a salt through splitMix64.
 */
#include "app/frame_loop.hpp"

#include <gtest/gtest.h>

#include "app/seeds.hpp"

namespace ve {
namespace {

TEST(FrameLoop, FrameTimeRingWrapsAfter240Frames) {
  FrameTimes times;
  for (int i = 0; i < 241; ++i) {
    times.record(static_cast<float>(i));
    times.advance();
  }
  // After 241 writes, the 241st has landed in slot 0, so index has wrapped to 1 and slot 239 still
  // holds the 240th write.
  EXPECT_EQ(times.index, 1u);
  EXPECT_EQ(times.ms[0], 240.0f);
  EXPECT_EQ(times.ms[239], 239.0f);
}

// The debug window's graph gets the frames recorded so far, not the ring's unwritten entries.
TEST(FrameLoop, FrameTimesHandOverOnlyTheFramesRecorded) {
  FrameTimes times;
  EXPECT_TRUE(times.recorded().empty());
  for (int i = 1; i <= 5; ++i) {
    times.record(static_cast<float>(i));
    times.advance();
  }
  // Before the ring fills, recorded() covers only the slots written so far, in write order.
  ASSERT_EQ(times.recorded().size(), 5u);
  EXPECT_EQ(times.recorded()[0], 1.0f);
  EXPECT_EQ(times.recorded()[4], 5.0f);
  EXPECT_EQ(times.index, 5u) << "the oldest recorded frame is next to be written: the first";
  for (int i = 6; i <= 300; ++i) {
    times.record(static_cast<float>(i));
    times.advance();
  }
  EXPECT_EQ(times.recorded().size(), 240u);
  // After 300 frames the ring holds frames 61 to 300. Index is 300 mod 240 = 60, and slot 60 holds
  // 61, the oldest.
  EXPECT_EQ(times.recorded()[times.index], 61.0f) << "the oldest of the last 240";
}

TEST(FrameLoop, RelativeMouseOnlyWhileThePlayerCanSteer) {
  const RelativeMouseInputs steering{.mouseLook = true, .allowOrbit = true, .inRun = true, .hasRun = true,
                                     .inputFocus = true, .runState = 0};
  EXPECT_TRUE(wantRelativeMouse(steering));

  auto with = [&](auto change) {
    RelativeMouseInputs m = steering;
    change(m);
    return wantRelativeMouse(m);
  };
  EXPECT_FALSE(with([](auto& m) { m.altHeld = true; }));
  EXPECT_FALSE(with([](auto& m) { m.debugOpen = true; }));
  EXPECT_FALSE(with([](auto& m) { m.hiddenWindow = true; }));
  EXPECT_FALSE(with([](auto& m) { m.screenshotMode = true; }));
  EXPECT_FALSE(with([](auto& m) { m.opponentBoardOpen = true; }));
  EXPECT_FALSE(with([](auto& m) { m.inputFocus = false; }));
  EXPECT_FALSE(with([](auto& m) { m.mouseLook = false; }));
  EXPECT_FALSE(with([](auto& m) { m.allowOrbit = false; }));
  // Outside run state 0 the mouse is released, unless the player is in the stands, as the next
  // case shows.
  EXPECT_FALSE(with([](auto& m) { m.runState = 1; }));
  EXPECT_TRUE(with([](auto& m) {
    m.runState = 1;
    m.inStands = true;
  }));
}

TEST(FrameLoop, MouseMotionOrbitsOrSpinsOnlyForAnUnclaimedDrag) {
  using enum MouseMotionAction;
  struct Row {
    MouseMotionInputs inputs;
    MouseMotionAction action;
  };
  // The first row shows that relative mouse mode orbits in a run even while the UI wants the
  // mouse. Otherwise a held button is needed, and a UI claim on the mouse blocks the drag. A drag
  // in a run orbits only with allowOrbit and spins the menu without it.
  const Row rows[] = {
      {{.relativeMouse = true, .uiWantsMouse = true, .inRun = true}, Orbit},
      {{.buttonHeld = true}, MenuSpin},
      {{}, None},
      {{.uiWantsMouse = true, .buttonHeld = true}, None},
      {{.buttonHeld = true, .inRun = true, .allowOrbit = true}, Orbit},
      {{.buttonHeld = true, .inRun = true}, MenuSpin},
      {{.uiWantsMouse = true, .buttonHeld = true, .inRun = true, .allowOrbit = true}, None},
  };
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(mouseMotionAction(rows[i].inputs), rows[i].action) << i;
}

TEST(FrameLoop, MenuSeedsAreSixDigitSplitMixOutputs) {
  // Values from an independent SplitMix64 implementation.
  EXPECT_EQ(menuSeed(12345, kRunSeedSalt), 370456u);
  EXPECT_EQ(menuSeed(12345, kBoutSeedSalt), 178447u);
  EXPECT_EQ(menuSeed(0, kRunSeedSalt), 85404u);
  // The largest 64-bit seed still yields a value below a million, like the other seeds.
  EXPECT_EQ(menuSeed(18446744073709551615ull, kRunSeedSalt), 918890u);
  uint64_t state = 0;
  // splitMix64 takes its state by reference; starting from state 0, its first output is this
  // constant.
  EXPECT_EQ(splitMix64(state), 0xE220A8397B1DCDAFull);
}

}  // namespace
}  // namespace ve

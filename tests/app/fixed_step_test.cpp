/*
 * Checks the fixed-step helpers. clampFrameTime caps a frame's elapsed seconds at 0.1.
 * runFixedSteps spends an accumulator in whole kAccumulatorStep steps, calling the given callback
 * once per step and returning the count. Whatever is left below one step stays in the accumulator,
 * while a backlog of 8.5 steps runs eight steps and leaves zero.
 */
#include "app/fixed_step.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

TEST(FixedStep, FrameTimeIsCappedAtATenthOfASecond) {
  EXPECT_DOUBLE_EQ(clampFrameTime(1.0), 0.1);
  EXPECT_DOUBLE_EQ(clampFrameTime(0.016), 0.016);
}

TEST(FixedStep, StepsTakeWholeSixtiethsAndKeepTheRemainder) {
  struct Row {
    double accumulator;
    int steps;
    double left;
  };
  const Row rows[] = {
      {0.0, 0, 0.0},
      {kAccumulatorStep * 0.5, 0, kAccumulatorStep * 0.5},
      {kAccumulatorStep, 1, 0.0},
      {kAccumulatorStep * 1.5, 1, kAccumulatorStep * 0.5},
      {kAccumulatorStep * 2.5, 2, kAccumulatorStep * 0.5},
      {kAccumulatorStep * 7.25, 7, kAccumulatorStep * 0.25},
      // Eight steps drop the backlog.
      {kAccumulatorStep * 8.5, 8, 0.0},
      {1.0, 8, 0.0},
  };
  for (const Row& row : rows) {
    double accumulator = row.accumulator;
    int ticks = 0;
    // ticks counts the callback calls on their own, so both the returned count and the calls
    // actually made are checked against the row.
    const int steps = runFixedSteps(accumulator, [&] { ++ticks; });
    EXPECT_EQ(steps, row.steps) << row.accumulator;
    EXPECT_EQ(ticks, row.steps);
    // A tolerance rather than equality, because taking whole steps out of, say, 7.25 steps leaves
    // only approximately 0.25 steps after rounding.
    EXPECT_NEAR(accumulator, row.left, 1e-12) << row.accumulator;
  }
}

TEST(FixedStep, SlowFrameAtHighTimeScaleRunsEightStepsAndDropsTheRest) {
  // A 1 s frame adds only 0.1 s; at time scale 10 that is 1 s of run time.
  double accumulator = clampFrameTime(1.0) * 10.0;
  const int steps = runFixedSteps(accumulator, [] {});
  EXPECT_EQ(steps, 8);
  // Exactly zero: the dropped backlog is discarded outright rather than worn down by subtraction.
  EXPECT_EQ(accumulator, 0.0);
}

}  // namespace
}  // namespace ve

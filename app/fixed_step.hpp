#pragma once
// The run advances in fixed 1/60 s steps fed from the frame time; a slow frame never
// starts a spiral of catch-up steps.
#include <algorithm>

#include "run/simulation.hpp"

namespace ve {

inline constexpr double kAccumulatorStep = 1.0 / kStepsPerSecond;
inline constexpr double kMaxFrameSeconds = 0.1;
inline constexpr int kMaxStepsPerFrame = 8;

// The frame time fed to the run: never more than 0.1 s.
constexpr double clampFrameTime(double seconds) { return std::min(seconds, kMaxFrameSeconds); }

// Runs tick() for every whole step the accumulator holds, at most 8 times; after 8 steps the
// backlog is dropped. Returns the number of steps run.
template <typename Tick>
int runFixedSteps(double& accumulator, Tick&& tick) {
  if (accumulator < kAccumulatorStep) return 0;
  int steps = 0;
  while (steps < kMaxStepsPerFrame) {
    tick();
    ++steps;
    const double before = accumulator;
    accumulator -= kAccumulatorStep;
    if (before < 2.0 * kAccumulatorStep) break;
  }
  if (steps == kMaxStepsPerFrame) accumulator = 0.0;
  return steps;
}

}  // namespace ve

#pragma once
// Angle helpers shared by the movement model's turning rules, the map and the run.
#include <cmath>
#include <numbers>

namespace ve {

// One whole turn in radians, as float (2 pi rounded once).
inline constexpr float kFullTurn = 2.0f * std::numbers::pi_v<float>;
// Half a turn: pi as float.
inline constexpr float kHalfTurn = std::numbers::pi_v<float>;

// a reduced into [-pi, pi].
inline float wrapAngle(float a) {
  constexpr float kPi = std::numbers::pi_v<float>;
  if (a >= -kPi && a <= kPi) return a;  // what the reduction below gives, without fmod's cost
  a = std::fmod(a, 2.0f * kPi);
  if (a > kPi) a -= 2.0f * kPi;
  if (a < -kPi) a += 2.0f * kPi;
  return a;
}

}  // namespace ve

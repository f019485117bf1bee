#pragma once
// Small records a run keeps per lifestone and per active blessing.
#include <cstdint>

namespace ve {

struct LifestoneState {
  float x = 0.0f;
  float z = 0.0f;
  float charge = 0.0f;    // seconds charged
  float cooldown = 0.0f;  // seconds until it can be charged again
  float glow = 0.0f;      // seconds it still glows after a use
  uint8_t used = 0;
  bool operator==(const LifestoneState&) const = default;
};

// A blessing in force: a lifestone powerup with its time left and how often it was taken.
struct Buff {
  int32_t powerup = 0;  // index into the lifestone powerups
  float seconds = 0.0f;
  int32_t stacks = 0;
  bool operator==(const Buff&) const = default;
};

}  // namespace ve

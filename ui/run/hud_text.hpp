#pragma once
// What the in-run HUD computes before it draws: the ability level numerals, the clock and wave
// lines, the air-jump pips, and the status list shown on every screen.
#include <cstdint>
#include <string>
#include <vector>

namespace ve {

// "" for 0, "I" to "X" for 1 to 10, "?" above.
const char* romanNumeral(int32_t level);

struct RunClock {
  char text[48] = {};
  bool overtime = false;
};

// A countdown run counts down from timeline (the scaled run length) and shows the excess with a
// leading minus once it is over; any other run shows its elapsed minutes and seconds.
RunClock runClock(bool countdown, float timeline, float seconds);

// "The Pit", "Overtime", or "Wave %d" (index + 1) with " (elite)".
std::string waveLine(bool pitBout, bool overtime, int32_t waveIndex, bool eliteWave);

// The air-jump allowance as pips: `count` pips, the first `full` of them whole and the last one
// filled to `lastFill` when it is a part pip.
struct AirJumpPips {
  int32_t count = 0;
  int32_t full = 0;
  float lastFill = 1.0f;
};
AirJumpPips airJumpPips(float allowance);
// How much of pip j is lit (0..1).
float airJumpPipFill(const AirJumpPips& pips, int32_t j);

// A short message shown for `seconds` on every screen; it fades out in its last second.
struct StatusEntry {
  std::string text;
  float seconds = 0.0f;
};

void pushStatus(std::vector<StatusEntry>& list, std::string text, float seconds);
// Counts every entry down and drops the ones whose time ran out, keeping the order.
void updateStatusList(std::vector<StatusEntry>& list, float dt);
// The text's alpha byte (0..255) and its box's, from the time left.
uint32_t statusTextAlpha(float seconds);
uint32_t statusBoxAlpha(float seconds);

}  // namespace ve

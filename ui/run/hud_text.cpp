/*
 * Helpers that the HUD calls before it draws, turning levels, clock seconds, wave state, air-jump
 * allowances and status timers into text, pip counts and alpha bytes.
 */
#include "ui/run/hud_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/bounded_text.hpp"
#include "ui/kit/clock_text.hpp"

namespace ve {

const char* romanNumeral(int32_t level) {
  static constexpr const char* kNumerals[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
  if (level < 0 || level > 10) return "?";
  return kNumerals[level];
}

RunClock runClock(bool countdown, float timeline, float seconds) {
  RunClock clock;
  if (countdown) {
    // Overtime starts once the elapsed seconds pass the timeline.
    clock.overtime = std::max(0.0f, seconds - timeline) > 0.0f;
    // Rounding up keeps a part second on the clock, so 599.2 of 600 s shows 1 s rather than 0;
    // past the end the value goes negative.
    formatBounded(clock.text, sizeof clock.text, "%s",
                  clockText(std::ceil(static_cast<double>(timeline) - seconds)).c_str());
  } else {
    // Before the run's clock starts the elapsed time reads 00:00, never a negative time.
    formatBounded(clock.text, sizeof clock.text, "%s",
                  clockText(std::max(static_cast<double>(seconds), 0.0)).c_str());
  }
  return clock;
}

std::string waveLine(bool pitBout, bool overtime, int32_t waveIndex, bool eliteWave) {
  if (pitBout) return "The Pit";
  if (overtime) return "Overtime";
  char text[32];
  // The index counts from 0, so index 0 shows "Wave 1"; a negative index never gets the elite
  // suffix.
  std::snprintf(text, sizeof text, "Wave %d%s", waveIndex + 1, waveIndex >= 0 && eliteWave ? " (elite)" : "");
  return text;
}

AirJumpPips airJumpPips(float allowance) {
  AirJumpPips pips;
  // This test also catches NaN, which fails every comparison.
  if (!(allowance > 0.0f)) return pips;
  // A tiny epsilon keeps 2.0 from reading as 1.9999 whole jumps.
  const float whole = std::floor(allowance + 0.0001f);
  pips.full = static_cast<int32_t>(std::min(whole, 1e6f));
  const float part = allowance - whole;
  // A leftover under 0.05 adds no pip. An allowance of 2.5 gives 3 pips, 2 full and the last half
  // lit, while 2.03 gives just 2 full pips.
  pips.count = pips.full + (part > 0.05f ? 1 : 0);
  pips.lastFill = pips.count > pips.full ? part : 1.0f;
  return pips;
}

float airJumpPipFill(const AirJumpPips& pips, int32_t j) {
  if (j < 0 || j >= pips.count) return 0.0f;
  return j < pips.full ? 1.0f : pips.lastFill;
}

void pushStatus(std::vector<StatusEntry>& list, std::string text, float seconds) {
  list.push_back({std::move(text), seconds});
}

void updateStatusList(std::vector<StatusEntry>& list, float dt) {
  for (StatusEntry& entry : list) entry.seconds -= dt;
  std::erase_if(list, [](const StatusEntry& entry) { return entry.seconds <= 0.0f; });
}

uint32_t statusTextAlpha(float seconds) {
  // The text stays fully opaque until its last second; 0.5 s left gives 127.
  return static_cast<uint32_t>(std::clamp(seconds, 0.0f, 1.0f) * 255.0f);
}

// The box peaks at 200, so a text alpha of 127 becomes 99.
uint32_t statusBoxAlpha(float seconds) { return statusTextAlpha(seconds) * 200 / 255; }

}  // namespace ve

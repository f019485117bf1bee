/*
 * Text and checks for the results screen, plus a 64-bit seed mix that is reduced to a number below
 * one million.
 */
#include "ui/run/results_text.hpp"

#include "platform/bounded_text.hpp"
#include "ui/kit/clock_text.hpp"

namespace ve {

uint64_t replaySeed(uint64_t runSeed) {
  uint64_t z = (runSeed + 1) * 0x9E3779B97F4A7C15ull + 0x6FECC3EC50DD6918ull;
  z ^= z >> 30;
  z *= 0xBF58476D1CE4E5B9ull;
  z ^= z >> 27;
  z *= 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The modulo keeps the result between 0 and 999999.
  return z % 1000000ull;
}

std::string survivedLine(float seconds, int32_t level, int32_t kills) {
  return boundedString<64>("Survived %s     Level %d     Kills %u", clockText(seconds).c_str(), level,
                           static_cast<unsigned>(kills));
}

std::string foundItemNames(const std::vector<uint32_t>& items, const ProgressionRules& rules) {
  std::string names;
  for (const uint32_t wcid : items) {
    const ItemDef* item = rules.findItem(wcid);
    // Ids the rules do not know are skipped, so no stray comma appears.
    if (!item) continue;
    if (!names.empty()) names += ", ";
    names += item->name;
  }
  return names;
}

bool rewardsEmpty(const RunRewards& rewards) {
  // The counts are summed in 64 bits, so large values cannot overflow.
  return static_cast<int64_t>(rewards.attributeTokens) + rewards.skillTokens + rewards.specTokens == 0 &&
         rewards.items.empty();
}

}  // namespace ve

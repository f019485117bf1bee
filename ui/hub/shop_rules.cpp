#include "ui/hub/shop_rules.hpp"

#include <cmath>

namespace ve {

int32_t tinkerCost(const ProgressionRules& rules, int32_t level) {
  const auto& shop = rules.shop;
  if (level >= shop.upgradeMaxLevel) return -1;
  const float cost = std::round(std::pow(shop.upgradeCostGrowth, static_cast<float>(level)) * shop.upgradeBaseCost /
                                10.0f) * 10.0f;
  // A cost past 32 bits (or not a number) could never be paid and must not be converted.
  if (!(cost >= 0.0f) || cost >= 2147483648.0f) return -1;
  return static_cast<int32_t>(cost);
}

uint64_t shopSeed(const CharacterRecord& c) {
  const int64_t sum = static_cast<int64_t>(c.runs) + c.pitWins + c.pitLosses;
  return static_cast<uint64_t>(sum);
}

int32_t itemLevel(const CharacterRecord& c, uint32_t wcid) {
  auto it = c.itemLevels.find(wcid);
  return it == c.itemLevels.end() ? 0 : it->second;
}

}  // namespace ve

#include "gamedata/shop.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gamedata/random.hpp"

namespace ve {

namespace {

// Common catalogue items the character does not own, in catalogue order.
std::vector<uint32_t> uncollectedCommonItems(const CharacterRecord& record, const ProgressionRules& rules) {
  std::vector<uint32_t> wcids;
  for (const ItemDef& item : rules.items) {
    if (item.rarity == 0 && !record.collection.contains(item.wcid)) wcids.push_back(item.wcid);
  }
  return wcids;
}

int32_t saturateToI32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t ItemDef::price(const ProgressionRules& rules) const {
  const auto& shop = rules.shop;
  if (auto it = shop.priceOverrides.find(wcid); it != shop.priceOverrides.end()) return it->second;
  float t = std::fma(static_cast<float>(armorLevel), shop.pricePerArmor, shop.priceBase);
  t = std::fma(static_cast<float>(damage), shop.pricePerDamage, t);
  t = std::fma(manaConversionMod + elementalDamageMod, shop.pricePerMod, t);
  // std::round rounds halves away from zero; the clamp keeps a wild rule file from overflowing.
  const double tens = std::clamp(std::round(static_cast<double>(t * 0.1f)), -214748364.0, 214748364.0);
  return 10 * static_cast<int32_t>(tens);
}

std::vector<uint32_t> shopStock(const CharacterRecord& record, const ProgressionRules& rules, uint64_t seed) {
  std::vector<uint32_t> stock = uncollectedCommonItems(record, rules);
  uint64_t state = seed * 0x3B0BA36A51959E83ull + 0x53645F8445852A68ull;
  for (size_t n = stock.size(); n >= 2; --n) {
    std::swap(stock[n - 1], stock[pickIndex(state, static_cast<uint32_t>(n))]);
  }
  // A negative stock size offers nothing.
  const size_t keep = static_cast<size_t>(std::max(rules.shop.stockSize, 0));
  if (stock.size() > keep) stock.resize(keep);
  std::sort(stock.begin(), stock.end());
  return stock;
}

PitReward CharacterRecord::rollPitReward(const ProgressionRules& rules, bool won, int32_t opponentLevel,
                                         uint64_t seed) const {
  const auto& pit = rules.pitRewards;
  if (!won) return {pit.lossPyreals, 0};
  // Opponent levels come from other players' snapshots; 64-bit sums cannot overflow here.
  const int64_t winPyreals =
      int64_t{pit.winPyreals} + int64_t{std::max(opponentLevel, 0)} * int64_t{pit.winPyrealsPerOpponentLevel};
  const int32_t pyreals = saturateToI32(winPyreals);
  // The first draw of this stream mixes s + 0x6FECC3EC50DD6918, i.e. s + this offset + the gamma.
  uint64_t state = (seed ^ 0x9177ull) * kGoldenGamma + 0xD1B54A32D192ED03ull;
  if (!(nextUnitFloat(state) < pit.itemChance)) return {pyreals, 0};
  if (rules.items.empty()) return {pyreals, 0};
  const std::vector<uint32_t> candidates = uncollectedCommonItems(*this, rules);
  if (candidates.empty()) return {saturateToI32(winPyreals + pit.winPyreals), 0};
  return {pyreals, candidates[pickIndex(state, static_cast<uint32_t>(candidates.size()))]};
}

}  // namespace ve

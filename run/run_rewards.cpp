// Chests, milestones, paid rerolls and skips, and what survives a death.
#include <algorithm>
#include <cmath>

#include "gamedata/random.hpp"
#include "run/run.hpp"

namespace ve {

namespace {

// Salt for the death-keep rolls, which draw from a stream built from setup.seed and this salt, so
// they never advance the run's rng.
constexpr uint64_t kDeathSalt = 0xDEADull;

}  // namespace

void Run::collectPickups() {
  if (!setup.rules || state != kRunPlaying) return;
  const auto& drops = setup.rules->drops;
  // Bounded by both sizes, so a chest list longer than its opened flags is never indexed past the
  // flags.
  for (size_t i = 0; i < setup.chests.size() && i < chestOpened.size(); ++i) {
    if (chestOpened[i]) continue;
    const P2 c = setup.chests[i];
    const float dx = sim->playerX - c.x, dz = sim->playerZ - c.z;
    // Compares squared distances, so no square root is taken.
    if (dx * dx + dz * dz > drops.chestRadius * drops.chestRadius) continue;
    chestOpened[i] = 1;
    // Five gems 1.2566 rad (a fifth of a turn) apart on a 1.5 m circle, each worth a fifth of
    // chestXp, so the chest pays chestXp in all.
    for (int j = 0; j < 5; ++j) {
      const float a = static_cast<float>(j) * 1.2566f;
      const float gx = c.x + 1.5f * std::cos(a), gz = c.z + 1.5f * std::sin(a);
      dropXpGem(gx, gz, sim->map ? sim->map->heightAt(gx, gz) : 0.0f, 0.2f * drops.chestXp, true);
    }
    const auto& pools = setup.itemPools;
    // The offer screen needs all three pools; if any is empty the chest drops items directly and
    // the loop goes on to further chests.
    if (!pools[0].empty() && !pools[1].empty() && !pools[2].empty()) {
      rollChestOffers();
      chestTaken = -1;
      state = kRunChest;
      // Returning here leaves any other chest in reach for a later tick, since this function does
      // nothing until the state is back to playing.
      return;
    }
    dropItems(drops.chestItems, "chest");
  }
}

void Run::rollChestOffers() {
  for (size_t k = 0; k < 3; ++k) {
    const auto& pool = setup.itemPools[k];
    // An empty pool leaves whatever that slot held before.
    if (!pool.empty()) chestOffer[k] = pool[pickIndex(rng, static_cast<uint32_t>(pool.size()))];
  }
  chestTaken = -1;
}

void Run::takeOffer(int32_t i) {
  // One take per chest screen: once chestTaken is set, further takes are ignored until the screen
  // closes.
  if (state != kRunChest || chestTaken >= 0 || i < 0 || i > 2) return;
  chestTaken = i;
  const uint32_t item = chestOffer[static_cast<size_t>(i)];
  rewards.items.push_back(item);
  const ItemDef* def = setup.rules ? setup.rules->findItem(item) : nullptr;
  banner = "Found " + (def ? def->name : std::string("an item")) + " (chest)";
  bannerSeconds = 4.0f;
}

void Run::closeOffer() {
  // Closing needs a take first; before one, the only way out is a paid skip.
  if (state != kRunChest || chestTaken < 0) return;
  chestTaken = -1;
  state = kRunPlaying;
}

void Run::checkMilestones() {
  if (!setup.rules) return;
  const auto& list = setup.rules->tokens.milestones;
  // Milestones are reached in list order and the loop stops at the first one not yet due, so a
  // later entry with an earlier minute waits for it.
  while (milestonesReached < list.size()) {
    const Milestone& m = list[static_cast<size_t>(milestonesReached)];
    // Example: minute 5 at timelineScale 2 is due at 600 s.
    if (seconds < 60.0f * m.minute * setup.timelineScale) break;
    rewards.attributeTokens += m.attribute;
    rewards.skillTokens += m.skill;
    banner = "Milestone reached: unlock token earned";
    bannerSeconds = 4.0f;
    ++milestonesReached;
  }
}

RunRewards Run::keptOnDeath() const {
  // Outside the dying state everything earned is returned whole.
  if (state != kRunDying || !setup.rules) return rewards;
  const float chance = setup.rules->drops.deathKeepChance;
  uint64_t stream = seedStream(setup.seed, kDeathSalt);
  // Each earned token is rolled on its own: with chance 0.5, four tokens keep anywhere from 0 to
  // 4.
  auto keepOf = [&](int32_t earned) {
    int32_t kept = 0;
    for (int32_t k = 0; k < earned; ++k) {
      if (nextUnitFloat(stream) < chance) ++kept;
    }
    return kept;
  };
  RunRewards kept;
  // Draw order is attribute, skill, spec, then items; reordering changes which rewards a given
  // seed keeps.
  kept.attributeTokens = keepOf(rewards.attributeTokens);
  kept.skillTokens = keepOf(rewards.skillTokens);
  kept.specTokens = keepOf(rewards.specTokens);
  for (uint32_t item : rewards.items) {
    if (nextUnitFloat(stream) < chance) kept.items.push_back(item);
  }
  return kept;
}

bool Run::isChoiceOpen() const {
  // A chest screen counts as a choice only until an offer is taken.
  return state == kRunLevelUp || state == kRunBlessing || (state == kRunChest && chestTaken < 0);
}

int32_t Run::choiceCost() const {
  const auto& o = config->choiceOptions;
  const int32_t n = paidChoices;
  // -1 once maxPerRun choices were paid; a negative counter also reads as unavailable.
  if (n < 0 || n >= static_cast<int32_t>(o.maxPerRun)) return -1;
  if (n < static_cast<int32_t>(o.free)) return 0;
  if (o.costs.empty()) return 0;
  // Past the free ones, costs are indexed from the first paid choice and the last cost repeats.
  // Example: free 2, costs {10, 25}: choices 0 and 1 cost 0, choice 2 costs 10, choice 3 and later
  // cost 25.
  const size_t at = std::min(static_cast<size_t>(n - static_cast<int32_t>(o.free)), o.costs.size() - 1);
  return o.costs[at];
}

bool Run::payChoiceCost() {
  const int32_t cost = choiceCost();
  // The budget is setup.pyreals less what this run has already spent.
  if (!isChoiceOpen() || cost < 0 || cost > setup.pyreals - pyrealsSpent) return false;
  ++paidChoices;
  pyrealsSpent += cost;
  return true;
}

bool Run::rerollChoices() {
  // The cost is taken before the reroll, and nothing rerolls if it cannot be paid.
  if (!payChoiceCost()) return false;
  if (state == kRunLevelUp) {
    choices = rollLevelUpChoices(*config, abilityLevels, stats, rng, setup.loadout);
  } else if (state == kRunBlessing) {
    rollBlessings();
  } else if (state == kRunChest) {
    rollChestOffers();
  }
  return true;
}

bool Run::skipChoice() {
  if (!payChoiceCost()) return false;
  if (state == kRunLevelUp) {
    // Skipping a level-up spends one pending level-up; openLevelUp then shows the next one, if
    // any.
    --pendingLevelUps;
    choices.clear();
    state = kRunPlaying;
    openLevelUp();
  } else if (state == kRunBlessing) {
    blessingOffers.clear();
    blessingAmounts.clear();
    state = kRunPlaying;
  } else if (state == kRunChest) {
    chestTaken = -1;
    state = kRunPlaying;
  }
  return true;
}

}  // namespace ve

// Lifestones and their blessings: charging, the weighted offer, and what each blessing does.
#include <algorithm>
#include <cmath>

#include "gamedata/random.hpp"
#include "run/run.hpp"

namespace ve {

// Draws without replacement: each pick sets the chosen weight to 0, so later draws skip it.
// Negative weights count as 0, and drawing stops early once every remaining weight is 0.
std::vector<int32_t> buildOfferPool(const std::vector<PowerupDef>& powerups, uint64_t& stream,
                                    uint32_t count) {
  std::vector<float> w(powerups.size());
  for (size_t i = 0; i < powerups.size(); ++i) w[i] = std::max(0.0f, powerups[i].weight);
  std::vector<int32_t> offers;
  for (uint32_t n = 0; n < count; ++n) {
    float total = 0.0f;
    for (float x : w) total += x;
    if (total <= 0.0f) break;
    // v walks the weights in order. With weights {2, 0, 3}, total 5 and v = 3.5, k passes index 0
    // (v becomes 1.5), passes the zero at 1, and stops at 2 because it is the last entry. The
    // second loop steps k back to an earlier entry when it ends on a zero weight.
    float v = nextUnitFloat(stream) * total;
    size_t k = 0;
    while (k + 1 < w.size() && v >= w[k]) v -= w[k++];
    while (w[k] <= 0.0f && k > 0) --k;
    offers.push_back(static_cast<int32_t>(k));
    w[k] = 0.0f;
  }
  return offers;
}

void Run::tickBuffs() {
  const float dt = kTickSeconds;
  const auto& ls = config->lifestone;
  // With wholeRun set, buffs never run down here, and applyPowerup stacks a repeated buff instead.
  if (!ls.wholeRun) {
    size_t kept = 0;
    for (Buff& b : buffs) {
      // Expiry is decided before subtracting, so a buff with exactly one tick left is dropped this
      // tick. Kept buffs are compacted in place and keep their order.
      const bool expired = b.seconds <= dt;
      b.seconds -= dt;
      if (!expired) buffs[kept++] = b;
    }
    buffs.resize(kept);
  }
  nearLifestone = -1;
  for (size_t j = 0; j < lifestones.size(); ++j) {
    LifestoneState& s = lifestones[j];
    s.glow = std::max(0.0f, s.glow - dt);
    s.cooldown = std::max(0.0f, s.cooldown - dt);
    // A used or cooling stone neither charges nor drains, and cannot become nearLifestone.
    if (s.used || s.cooldown != 0.0f) continue;
    const float dx = sim->playerX - s.x, dz = sim->playerZ - s.z;
    // Outside the radius the charge drains at drainPerSecond and never goes below 0.
    if (dx * dx + dz * dz > ls.radius * ls.radius) {
      s.charge = std::max(0.0f, s.charge - ls.drainPerSecond * dt);
      continue;
    }
    s.charge += dt;
    nearLifestone = static_cast<int32_t>(j);
    // The small margin lets the summed f32 ticks reach chargeSeconds. A stone only fires while
    // playing, so during a choice it keeps charging and fires on the first playing tick
    // afterwards.
    if (s.charge >= ls.chargeSeconds - 0.0001f && state == kRunPlaying && !ls.powerups.empty()) {
      s.charge = 0.0f;
      s.glow = ls.glowSeconds;
      if (ls.singleUse) {
        s.used = 1;
      } else {
        s.cooldown = ls.cooldown;
      }
      lastLifestone = static_cast<int32_t>(j);
      nearLifestone = -1;
      rollBlessings();
      // A roll with nothing in it uses the lifestone up; an offer without cards could not be closed.
      if (!blessingOffers.empty()) state = kRunBlessing;
    }
  }
}

void Run::rollBlessings() {
  const auto& powerups = config->lifestone.powerups;
  blessingOffers = buildOfferPool(powerups, blessingRng, config->lifestone.choices);
  blessingAmounts.clear();
  for (int32_t k : blessingOffers) {
    const PowerupDef& p = powerups[static_cast<size_t>(k)];
    float amount = p.amount;
    // A ranged amount picks one of n + 1 evenly spaced values starting at amountMin. For example,
    // min 1, max 2 and step 0.25 give steps 4 and the five values 1, 1.25, 1.5, 1.75 and 2.
    if (p.amountMax > p.amountMin && p.amountStep > 0.0f) {
      // Saturated, so huge ranges neither overflow the conversion nor wrap n + 1 to 0.
      const float steps = std::round((p.amountMax - p.amountMin) / p.amountStep);
      const uint32_t n = steps >= 4294967040.0f ? 4294967040u : static_cast<uint32_t>(steps);
      amount = p.amountMin + static_cast<float>(pickIndex(blessingRng, n + 1)) * p.amountStep;
    }
    blessingAmounts.push_back(amount);
  }
}

void Run::applyPowerup(int32_t i) {
  // Does nothing outside the blessing state or for an out-of-range card, and the offer stays open.
  if (state != kRunBlessing || i < 0 || static_cast<size_t>(i) >= blessingOffers.size()) return;
  const int32_t index = blessingOffers[static_cast<size_t>(i)];
  const PowerupDef& p = config->lifestone.powerups[static_cast<size_t>(index)];
  // Falls back to the definition's amount when this card has no rolled amount.
  const float a =
      static_cast<size_t>(i) < blessingAmounts.size() ? blessingAmounts[static_cast<size_t>(i)] : p.amount;
  if (p.effect == "airJump") {
    airJumps += a;
  } else if (p.effect == "jumpHeight") {
    jumpHeightScale += a;
  } else if (p.effect == "heal") {
    health = maxHealth();
    mana = maxMana();
  } else if (p.effect == "magnet") {
    // Marks every gem as magnetised and restarts its pull speed from 0.
    std::fill(gems.magnetised.begin(), gems.magnetised.end(), uint8_t{1});
    std::fill(gems.pullSpeed.begin(), gems.pullSpeed.end(), 0.0f);
  } else if (p.effect == "nova") {
    auto& e = sim->enemies;
    const float r2 = p.radius * p.radius;
    for (size_t j = 0; j < e.size(); ++j) {
      const float dx = e.x[j] - sim->playerX, dz = e.z[j] - sim->playerZ;
      // Nova deals the definition's amount, not the rolled one, to every non-dying enemy within
      // its radius.
      if (e.state[j] != kEnemyDying && dx * dx + dz * dz <= r2)
        damageEnemy(static_cast<uint32_t>(j), p.amount);
    }
  } else if (p.duration > 0.0f) {
    bool found = false;
    for (Buff& b : buffs) {
      if (b.powerup != index) continue;
      found = true;
      b.seconds = p.duration;
      if (config->lifestone.wholeRun) ++b.stacks;
    }
    if (!found) buffs.push_back({index, p.duration, 1});
  }
  lastBlessing = p.key;
  blessingOffers.clear();
  blessingAmounts.clear();
  state = kRunPlaying;
  // Move speed is recomputed with buffs included, so a new or refreshed buff changes speed at
  // once.
  sim->moveSpeed = baseMoveSpeed(true);
}

}  // namespace ve

// Experience: gems dropped and drawn in, levels gained, and taking a level-up choice.
#include <algorithm>
#include <cmath>

#include "gamedata/random.hpp"
#include "run/run.hpp"

namespace ve {

void Run::dropXpGem(float x, float z, float y, float value, bool elite) { gems.drop(x, z, y, value, elite); }

// Gems inside pickupRadius are collected. A gem that enters the magnet radius stays magnetised,
// gaining 0.667 of pull speed a tick up to 30. Each step is capped at the remaining distance so it
// never overshoots. Its height eases about 13% a tick toward half a metre above the feet.
void Run::collectXpGems() {
  const float magnet = config->player.magnetRadius * (1.0f + runSkillBonus("pickup"));
  const float pickup = config->player.pickupRadius;
  const float px = sim->playerX, pz = sim->playerZ;
  const float feet = sim->playerY;
  float sum = 0.0f;
  for (size_t i = 0; i < gems.size();) {
    const float dx = px - gems.x[i], dz = pz - gems.z[i];
    const float d2 = dx * dx + dz * dz;
    if (d2 < pickup * pickup) {
      sum += gems.value[i];
      gems.removeAt(i);
      // i is not advanced, so whatever row then occupies i is checked next.
      continue;
    }
    if (!gems.magnetised[i] && d2 < magnet * magnet) gems.magnetised[i] = 1;
    if (gems.magnetised[i]) {
      gems.pullSpeed[i] = std::min(30.0f, gems.pullSpeed[i] + 0.6666667f);
      const float d = std::sqrt(d2);
      const float step = std::min(gems.pullSpeed[i] * kTickSeconds, d);
      if (d > 0.0f) {
        gems.x[i] += dx / d * step;
        gems.z[i] += dz / d * step;
      }
      gems.y[i] += (feet + 0.5f - gems.y[i]) * 0.13333334f;
    }
    ++i;
  }
  if (sum > 0.0f) addXp(sum);
}

// Level-ups accumulate as pending and are offered through openLevelUp.
void Run::addXp(float amount) { pendingLevelUps += addExperience(config->xp, amount, level, xp); }

float Run::xpToNextLevel() const { return ve::xpToNextLevel(config->xp, level); }

void Run::chooseLevelUp(int32_t i) {
  if (state != kRunLevelUp || i < 0 || static_cast<size_t>(i) >= choices.size()) return;
  // Health and mana keep their share of the new maxima. For example, 50 of 100 becomes 60 of 120.
  const float healthShare = health / maxHealth();
  const float manaShare = mana / maxMana();
  applyChoice(*config, choices[static_cast<size_t>(i)], abilityLevels, stats, setup.loadout);
  health = maxHealth() * healthShare;
  mana = maxMana() * manaShare;
  sim->moveSpeed = baseMoveSpeed(false);
  --pendingLevelUps;
  choices.clear();
  state = kRunPlaying;
  // Opens the next pending level-up, if any.
  openLevelUp();
}

// Takes the first option of each offer until play resumes. An empty blessing offer ends the loop
// instead of spinning. A chest left open after taking forces play.
void Run::autoPick() {
  for (;;) {
    if (state == kRunLevelUp && !choices.empty()) {
      chooseLevelUp(0);
    } else if (state == kRunBlessing) {
      applyPowerup(0);
      if (state == kRunBlessing) return;  // an empty offer
    } else if (state == kRunChest) {
      takeOffer(0);
      if (state == kRunChest && chestTaken >= 0) {
        chestTaken = -1;
        state = kRunPlaying;
      }
    } else {
      return;
    }
  }
}

// Fills the gem pool with worthless gems in a ring from just outside the magnet radius out to
// about 40 m, so none is drawn in at once.
void Run::benchFillGems() {
  const float magnet = config->player.magnetRadius;
  while (gems.size() < kMaxGems) {
    const float angle = nextUnitFloat(rng) * 6.2831855f;
    const float d = magnet + nextUnitFloat(rng) * (39.0f - magnet);
    const bool elite = nextUnitFloat(rng) < 0.05f;
    const float x = sim->playerX + (d + 1.0f) * std::cos(angle);
    const float z = sim->playerZ + (d + 1.0f) * std::sin(angle);
    dropXpGem(x, z, sim->map ? sim->map->heightAt(x, z) : 0.0f, 0.0f, elite);
  }
}

}  // namespace ve

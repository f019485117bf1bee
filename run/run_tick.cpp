// One fixed tick of a run in each of its states, the jump input, and forfeiting.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "gamedata/random.hpp"
#include "run/run.hpp"

namespace ve {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds elapsed since t0, as a double.
double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

void Run::tick(P2 move) {
  // Only dying and playing advance; choice screens and a won run leave time stopped.
  if (state == kRunDying) {
    tickDying();
  } else if (state == kRunPlaying) {
    if (setup.stands) {
      tickStands(move);
    } else {
      tickPlaying(move);
    }
  }
}

void Run::forfeit() {
  // Forfeit works from any live state, including a choice screen.
  if (state == kRunPlaying || state == kRunLevelUp || state == kRunBlessing || state == kRunChest) state = kRunDying;
}

// The stands only move the player and jump: no spawns, damage, regen or pickups.
void Run::tickStands(P2 move) {
  const auto t0 = Clock::now();
  seconds += kTickSeconds;
  updateJump();
  const auto& p = config->player;
  // Speed is scaled by Quickness above or below 30.
  sim->moveSpeed = p.baseSpeed * (1.0f + (stats.attributes[kQuickness] - 30.0f) * p.speedPerQuickness * 0.1f);
  sim->step(move, playerPos());
  if (setup.standsRadius > 0.0f && standsBarrier) {
    const P2 c = setup.arenaCentre;
    const float dx = sim->playerX - c.x, dz = sim->playerZ - c.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Inside the barrier radius the player is put back on its edge; exactly at the centre the push
    // goes along +x.
    if (d < setup.standsRadius) {
      P2 dir{1.0f, 0.0f};
      if (d > 0.0001f) dir = {dx / d, dz / d};
      sim->playerX = c.x + dir.x * setup.standsRadius;
      sim->playerZ = c.z + dir.z * setup.standsRadius;
    }
  }
  tickMs = msSince(t0);
}

void Run::tickPlaying(P2 move) {
  const auto t0 = Clock::now();
  const float dt = kTickSeconds;
  seconds += dt;
  castSeconds = std::max(0.0f, castSeconds - dt);
  // A Pit bout runs its clone instead of the wave director.
  if (setup.pitBout) {
    updateClone();
  } else if (spawning) {
    updateSpawns();
  }
  updateJump();
  sim->moveSpeed = baseMoveSpeed(true);
  sim->step(move, playerPos());
  // rulesMs covers only the rules after movement, from here to the end of the tick.
  const auto tRules = Clock::now();
  updateChargers();
  updateFinalBoss();

  const float ground = sim->map ? sim->map->heightAt(sim->playerX, sim->playerZ) : 0.0f;
  // Contact damage applies on the ground or within the jump's contact clearance above it.
  if (sim->grounded || sim->playerY - ground <= config->jump.contactClearance) contactDamage();
  castAbilities();
  updateProjectiles();
  collectXpGems();
  removeDeadEnemies();

  if (healSeconds > 0.0f) {
    healSeconds -= dt;
    health = std::min(maxHealth(), health + healRate * dt);
  }
  shieldSeconds = std::max(0.0f, shieldSeconds - dt);
  const auto& p = config->player;
  health = std::min(maxHealth(), health + (p.healthRegen + setup.bonuses.healthRegen) * dt);
  mana = std::min(maxMana(),
                  mana + (p.manaRegen + setup.bonuses.manaRegen + p.manaRegenPerFocus * stats.attributes[kFocus]) * dt);

  // These may switch the state to a choice screen, which is why later steps check for kRunPlaying.
  collectPickups();
  checkMilestones();
  tickBuffs();

  if (setup.pitBout && setup.pit.trickle && state == kRunPlaying) pitTrickle();
  bannerSeconds = std::max(0.0f, bannerSeconds - dt);

  if (portalOpen && state == kRunPlaying) {
    const float dx = sim->playerX - portal.x, dz = sim->playerZ - portal.z;
    const float r = config->portal.radius;
    if (dx * dx + dz * dz < r * r) {
      state = kRunWon;
      if (setup.rules) rewards.specTokens += setup.rules->tokens.victory.specialization;
      sim->frozen = true;
    }
  }
  // Level-ups open only while still playing, so a chest screen opened this tick comes first.
  if (pendingLevelUps > 0 && state == kRunPlaying) openLevelUp();
  rulesMs = msSince(tRules);
  tickMs = msSince(t0);
}

void Run::tickDying() {
  deathSeconds += kTickSeconds;
  // Dying keeps the world moving with no input so enemies finish their motion.
  sim->step({}, playerPos());
  updateChargers();
  removeDeadEnemies();
}

void Run::pitTrickle() {
  // Due when the timer is within one tick; it then restarts at the full interval.
  const bool due = trickleTimer <= kTickSeconds;
  trickleTimer -= kTickSeconds;
  if (!due) return;
  trickleTimer = setup.pit.trickleInterval;
  const float a = nextUnitFloat(rng) * 6.2831855f;
  const float r = setup.pit.arenaRadius;
  // Trickle enemies appear on the arena's rim at a random angle.
  spawnEnemy(0, setup.arenaCentre.x + r * std::cos(a), setup.arenaCentre.z + r * std::sin(a), false);
}

void Run::openLevelUp() {
  // A roll that finds nothing to offer uses up that level-up, so the run never sits in a
  // choice state with no cards.
  while (pendingLevelUps > 0) {
    choices = rollLevelUpChoices(*config, abilityLevels, stats, rng, setup.loadout);
    if (!choices.empty()) {
      state = kRunLevelUp;
      return;
    }
    --pendingLevelUps;
  }
}

void Run::updateJump() {
  const auto& j = config->jump;
  const float dt = kTickSeconds;
  const bool held = jumpHeld != 0;
  // Pressed and released are the edges between this tick and the last.
  const bool pressed = held && !jumpWasHeld;
  const bool released = !held && jumpWasHeld;
  jumpWasHeld = held ? 1 : 0;
  const float g = std::max(j.gravity, 0.1f);

  if (sim->grounded) {
    airJumpsUsed = 0;
    if (held) {
      // Short stamina charges partly: half a tick's stamina adds half a tick's worth of charge.
      if (jumpCharge < 1.0f && stamina > 0.0f) {
        const float rate = j.staminaPerSecond * dt;
        const float spend = std::min(stamina, rate);
        const float f = rate > 0.0f ? spend / rate : 1.0f;
        jumpCharge = std::min(1.0f, jumpCharge + f * dt / std::max(j.chargeSeconds, 0.01f));
        stamina -= spend;
      }
      // Returning skips the regen at the end.
      return;  // stamina does not recover while a jump is held on the ground
    }
    if (released) {
      // Example: min 1, max 3, charge 0.5 gives 2 m times jumpHeightScale.
      const float height = (j.minHeight + (j.maxHeight - j.minHeight) * jumpCharge) * jumpHeightScale;
      ++jumpCount;
      lastJumpHeight = height;
      // Launch speed sqrt(2gh) reaches the height under gravity g; the gravity floor keeps it
      // above 0.
      sim->velY = std::sqrt(2.0f * g * std::max(height, 0.0f));
      // The jump carries the ground velocity into the air.
      sim->airVelX = sim->playerVelX;
      sim->airVelZ = sim->playerVelZ;
      sim->grounded = false;
    }
    jumpCharge = 0.0f;
  } else {
    jumpCharge = 0.0f;
    if (pressed) {
      // airJumps may be fractional: k full air jumps, then one at strength airJumps - k if that
      // exceeds 0.05. Example: 1.5 gives one full jump and one at half height; the 0.0001 absorbs
      // rounding below a whole number.
      const float k = std::floor(airJumps + 0.0001f);
      float strength = 0.0f;
      if (static_cast<float>(airJumpsUsed) < k) {
        strength = 1.0f;
      } else if (static_cast<float>(airJumpsUsed) == k && airJumps - k > 0.05f) {
        strength = airJumps - k;
      }
      if (strength > 0.0f && stamina >= j.airJumpStamina) {
        stamina -= j.airJumpStamina;
        const float height = j.maxHeight * jumpHeightScale * j.airJumpFraction * strength;
        ++jumpCount;
        lastJumpHeight = height;
        sim->velY = std::sqrt(2.0f * g * std::max(height, 0.0f));
        sim->grounded = false;
        ++airJumpsUsed;
      }
    }
  }
  // Stamina recovers in the air and on the ground when the jump is not held, capped at maxStamina.
  stamina = std::min(maxStamina(), stamina + (j.staminaRegen + j.staminaRegenPerQuickness * stats.attributes[kQuickness]) * dt);
}

}  // namespace ve

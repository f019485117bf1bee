/*
 * Fills the frame's per-model instance lists from run state, each entry a position, yaw, scale,
 * tint and, for the player, animation rows. The lists are keyed by static model id and must be
 * emptied with clearInstanceLists before the add functions append to them. Every add function
 * first asks the lookup whether the model loaded and, for most items, tests a bounding sphere
 * against the frustum. Simulation pools store height in y, so their y and z are swapped into the
 * renderer's (ground x, ground z, height) axes. Bout snapshots already arrive in those axes.
 * playerPose must run once per frame before playerInstance, since it advances the jump and landing
 * timers in PlayerAnimation.
 */
#include "app/run_scene_instances.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/model_animation.hpp"
#include "render/baked_model.hpp"
#include "render/model_instances.hpp"

namespace ve {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Alpha is always 1; only the RGB tint varies per call.
ModelInstance instanceAt(float x, float y, float z, float yaw, float scale, float r, float g, float b) {
  ModelInstance instance;
  instance.x = x;
  instance.y = y;
  instance.z = z;
  instance.yaw = yaw;
  instance.scale = scale;
  instance.tintR = r;
  instance.tintG = g;
  instance.tintB = b;
  instance.tintA = 1.0f;
  return instance;
}

constexpr std::array<float, 3> kHostileTint{1.2f, 0.35f, 1.1f};
constexpr std::array<float, 3> kRowlessTint{1.0f, 0.2f, 0.4f};

}  // namespace

void clearInstanceLists(StaticInstanceLists& lists) {
  // Only the vectors are cleared; the keys and their capacity stay for the next frame.
  for (auto& [id, list] : lists) list.clear();
}

namespace {

constexpr uint32_t kMaxSpriteTrail = 16;

// The glowing sprite and its afterimages trailing back along the velocity, facing the camera.
void addSpriteTrail(std::vector<ModelInstance>& list, const AbilityDef& row, const std::array<float, 3>& tint,
                    float index, float x, float y, float z, float vx, float vy, float vz, float t,
                    float cameraYaw) {
  // The rules allow 16 afterimages; a row that skipped their check must not loop for ever.
  const uint32_t trail = std::min(row.trail, kMaxSpriteTrail);
  // The loop includes k == trail, so trail + 1 instances are added, and k = 0 is the sprite
  // itself. Each step sits 0.035 s of velocity further back, is 14 % smaller and dimmer: at k = 0
  // the glow is 2.2, at k = 1 it is 2.2 / 1.8 ≈ 1.22. The yaw of cameraYaw + pi/2 turns the quad
  // toward the camera.
  for (uint32_t k = 0; k <= trail; ++k) {
    const float fk = static_cast<float>(k);
    const float s = std::sin(30.0f * t + index + fk);
    const float e = (1.0f - 0.14f * fk) * row.spriteScale;
    const float glow = 2.2f / (0.8f * fk + 1.0f);
    list.push_back(instanceAt(x - 0.035f * fk * vx, y - 0.035f * fk * vy,
                              z - 0.035f * fk * vz - e * (0.27f + 0.03f * s), cameraYaw + kPi / 2,
                              (0.9f + 0.1f * s) * e, tint[0] * glow, tint[1] * glow, tint[2] * glow));
  }
}

// A projectile's own model, lowered by its scale; anything but a missile spins.
ModelInstance projectileModelInstance(const AbilityDef* row, bool hostile, float x, float y, float z,
                                      float yaw, float t) {
  // A rowless projectile gets scale 0.7 and the rowless tint. Every tint is brightened by 1.6.
  const float scale = row ? row->modelScale : 0.7f;
  const std::array<float, 3> tint = !row ? kRowlessTint : hostile ? kHostileTint : row->tint;
  const bool spins = !(row && row->schoolMissile);
  return instanceAt(x, y, z - 0.3f * scale, yaw + (spins ? 6.0f * t : 0.0f), scale, tint[0] * 1.6f,
                    tint[1] * 1.6f, tint[2] * 1.6f);
}

}  // namespace

void addProjectileInstances(const ProjectilePool& pool, const std::vector<AbilityDef>& abilities,
                            bool pitBout, float t, float cameraYaw, const FrustumPlanes& planes,
                            const StaticModelLookup& models, StaticInstanceLists& lists) {
  for (size_t i = 0; i < pool.size(); ++i) {
    const bool hostile = pool.hostile[i] != 0;
    const AbilityDef* row = nullptr;
    // In a horde run a hostile projectile gets no row. It therefore falls to the first ability's
    // model with the rowless tint, while in a Pit bout it keeps its own ability's looks.
    if (!(hostile && !pitBout) && pool.ability[i] < abilities.size()) row = &abilities[pool.ability[i]];
    // The swap from the pool's (x, y height, z ground) into render axes. The velocity passed below
    // is swapped the same way.
    const float x = pool.x[i], y = pool.z[i], z = pool.y[i];

    if (row && row->sprite != 0) {
      if (!models(row->sprite) || !sphereInFrustum(planes, x, y, z, 1.5f)) continue;
      addSpriteTrail(lists[row->sprite], *row, hostile ? kHostileTint : row->tint, static_cast<float>(i), x,
                     y, z, pool.vx[i], pool.vz[i], pool.vy[i], t, cameraYaw);
      continue;
    }

    // Without ability rows there is no model to borrow: nothing is drawn.
    uint32_t id = row ? row->model : 0;
    if (id == 0 && !abilities.empty()) id = abilities.front().model;
    if (id == 0 || !models(id) || !sphereInFrustum(planes, x, y, z, 1.0f)) continue;
    lists[id].push_back(projectileModelInstance(row, hostile, x, y, z, pool.yaw[i], t));
  }
}

// Bout snapshots give only a direction angle. The sprite trail's velocity is rebuilt as direction
// times the ability's speed, with no vertical part.
void addBoutProjectileInstances(const std::vector<BoutProjectile>& projectiles,
                                const std::vector<AbilityDef>& abilities, float t, float cameraYaw,
                                const FrustumPlanes& planes, const StaticModelLookup& models,
                                StaticInstanceLists& lists) {
  for (size_t i = 0; i < projectiles.size(); ++i) {
    const BoutProjectile& p = projectiles[i];
    if (p.ability >= abilities.size() || !sphereInFrustum(planes, p.x, p.y, p.z, 1.5f)) continue;
    const AbilityDef& row = abilities[p.ability];
    const bool hostile = p.flag != 0;
    if (row.sprite != 0) {
      if (!models(row.sprite)) continue;
      // Snapshots carry no velocity: the afterimages trail along the direction of travel.
      addSpriteTrail(lists[row.sprite], row, hostile ? kHostileTint : row.tint, static_cast<float>(i), p.x,
                     p.y, p.z, std::cos(p.direction) * row.speed, std::sin(p.direction) * row.speed, 0.0f, t,
                     cameraYaw);
      continue;
    }
    if (row.model == 0 || !models(row.model)) continue;
    // The snapshot gives the angle of travel; a model's yaw is a facing, atan2(-dx, dz) of it.
    const float facing = p.direction - kPi / 2;
    lists[row.model].push_back(projectileModelInstance(&row, hostile, p.x, p.y, p.z, facing, t));
  }
}

void addGemInstances(const GemPool& gems, const GameConfig::Pickup& pickup, float t,
                     const FrustumPlanes& planes, const StaticModelLookup& models,
                     StaticInstanceLists& lists) {
  // Every gem uses the one pickup model, so a missing model skips them all.
  if (!models(pickup.setup)) return;
  std::vector<ModelInstance>& list = lists[pickup.setup];
  for (size_t i = 0; i < gems.size(); ++i) {
    const float x = gems.x[i], y = gems.z[i], z = gems.y[i];
    if (!sphereInFrustum(planes, x, y, z + 0.4f, 0.6f)) continue;
    const float fi = static_cast<float>(i);
    const bool elite = gems.elite[i] != 0;
    // Each gem floats 0.35 m up and bobs 0.12 m, turning at 2 rad/s. Its index offsets both phases
    // so neighbours do not move in step.
    list.push_back(instanceAt(x, y, z + 0.35f + 0.12f * std::sin(fi + 3.0f * t), 2.0f * t + fi,
                              elite ? pickup.eliteScale : pickup.scale, elite ? 1.6f : 0.9f,
                              elite ? 1.2f : 1.1f, 1.6f));
  }
}

void addPortalInstance(const Run& run, const MapData& map, uint32_t portalSetup, float t,
                       const StaticModelLookup& models, StaticInstanceLists& lists) {
  if (!run.portalOpen || !models(portalSetup)) return;
  // k pulses between 0.9 and 1.5 four radians a second, scaling the blue-white tint.
  const float k = 1.2f + 0.3f * std::sin(4.0f * t);
  lists[portalSetup].push_back(instanceAt(run.portal.x, run.portal.z,
                                          map.heightAt(run.portal.x, run.portal.z), 0.0f, 1.3f, 0.8f * k,
                                          0.9f * k, 1.3f * k));
}

int32_t addLifestoneInstances(const Run& run, const MapData& map, const GameConfig& config,
                              const LifestoneView& view, const FrustumPlanes& planes,
                              const StaticModelLookup& models, StaticInstanceLists& lists) {
  const uint32_t pickupId = config.pickup.setup;
  if (!models(pickupId)) return 0;
  const GameConfig::Lifestone& rules = config.lifestone;
  const float t = view.t;
  int32_t hidden = 0;
  size_t n = 0;
  for (const Placement& placement : map.placements) {
    // Lifestone placements are matched to run.lifestones in map order by index n. Placements
    // beyond the state list are ignored.
    if (n >= run.lifestones.size()) break;
    if (placement.category != PlacementCategory::Lifestone) continue;
    const LifestoneState& stone = run.lifestones[n];
    const float fn = static_cast<float>(n);
    // n advances before the model check, so a placement with a missing model still takes its state
    // slot and the pairing stays aligned.
    ++n;
    const BakedModel* model = models(placement.model);
    if (!model) continue;
    const float x = placement.x, y = placement.z, z = placement.y;
    if (!sphereInFrustum(planes, x, y, z + 1.5f, 6.0f)) continue;

    // c is the charge fraction, clamped to 0..1, with a 0.01 s floor against a zero charge time. g
    // is the glow fraction, 0 when glowing is disabled.
    const float c = std::clamp(stone.charge / std::max(0.01f, rules.chargeSeconds), 0.0f, 1.0f);
    const float g = rules.glowSeconds > 0.0f ? stone.glow / rules.glowSeconds : 0.0f;
    const bool ready = !stone.used && stone.cooldown <= 0.0f;
    // A ready stone breathes between 0.8 and 1.0, offset per stone; a used or cooling one is held
    // at 0.35. With c = 0.5, charging adds 0.9 plus a flicker of ±0.175 that quickens as c grows.
    // Glow can only raise b.
    float b = ready ? 0.9f + 0.1f * std::sin(1.5f * t + 1.7f * fn) : 0.35f;
    if (c > 0.0f) b += 1.8f * c + 0.35f * c * std::sin((10.0f * c + 6.0f) * t);
    if (g > 0.0f) b = std::max(b, 0.35f + g * (2.6f + 1.2f * std::sin(14.0f * t)));

    // A stone the camera is inside is counted and skipped so it does not fill the view, and its
    // ring and sparks below are still added.
    if (view.insideCull && model->containsPoint(x, y, z, placement.yaw, placement.scale, view.eyeX, view.eyeY,
                                                view.eyeZ, view.insideMargin)) {
      ++hidden;
    } else {
      lists[placement.model].push_back(
          instanceAt(x, y, z, placement.yaw + 1.5f * t * g,
                     (1.0f + g * (0.12f + 0.06f * std::sin(14.0f * t))) * placement.scale, 0.85f * b,
                     0.95f * b, 1.3f * b));
    }

    std::vector<ModelInstance>& motes = lists[pickupId];
    const float dx = view.playerX - x, dy = view.playerZ - y;
    const float radius = rules.radius;
    // The ring shows for a ready stone when the player is within sqrt(6) ≈ 2.45 radii, or while it
    // charges.
    if (ready && (dx * dx + dy * dy < 6.0f * radius * radius || c > 0.0f)) {
      // lit rounds 28·c, so c = 0.5 lights 14 of the 28 motes. The angle step times 28 is one full
      // turn, spacing them evenly from the placement's yaw.
      const int lit = static_cast<int>(28.0f * c + 0.5f);
      for (int j = 0; j < 28; ++j) {
        const float fj = static_cast<float>(j);
        const float a = fj * 0.22439949f + placement.yaw;
        const float mx = x + radius * std::cos(a), my = y + radius * std::sin(a);
        const bool on = j < lit;
        const float e = on ? 2.4f + 0.6f * std::sin(0.5f * fj + 8.0f * t) : 0.55f;
        motes.push_back(instanceAt(mx, my, map.heightAt(mx, my) + 0.12f, 2.0f * t + fj, on ? 0.5f : 0.3f,
                                   0.7f * e, 1.05f * e, 1.5f * e));
      }
    }

    int sparks = 0;
    float f = 0.0f;
    // Glowing gives 36 sparks; charging gives 6 + 18·c, so 15 at c = 0.5. f is how fast each
    // spark's u cycles through 0..1.
    if (g > 0.0f) {
      sparks = 36;
      f = 1.6f;
    } else if (c > 0.0f) {
      sparks = 6 + static_cast<int>(18.0f * c);
      f = c + 0.6f;
    }
    const float w = g > 0.0f ? 2.5f : 1.2f;
    for (int j = 0; j < sparks; ++j) {
      const float fj = static_cast<float>(j);
      // u is the spark's progress along its path, staggered by stone and spark index so the sparks
      // do not rise together.
      const float u = std::fmod(1.7f * fn + fj / static_cast<float>(sparks) + f * t, 1.0f);
      const float a = w * t + 2.39996f * fj;
      float r = 0.0f, h = 0.0f, scale = 0.0f, e = 0.0f;
      if (g > 0.0f) {
        // Glow sparks spread outward to about 5 m and rise 5 m; charging sparks spiral inward from
        // 1.35 m to 0.25 m while rising 3.8 m. Both shrink and fade as u grows.
        r = 0.6f + (1.0f - 0.3f * g) * 4.5f * u;
        h = z + 0.4f + 5.0f * u;
        scale = (1.0f - 0.5f * u) * 0.7f;
        e = (1.0f - 0.6f * u) * (0.4f + 3.2f * g);
      } else {
        r = 1.35f - 1.1f * u;
        h = z + 0.2f + 3.8f * u;
        scale = (1.0f - 0.5f * u) * (0.38f + 0.2f * c);
        e = (1.0f - 0.6f * u) * (1.4f + 1.6f * c);
      }
      motes.push_back(
          instanceAt(x + r * std::cos(a), y + r * std::sin(a), h, a, scale, 0.75f * e, e, 1.45f * e));
    }
  }
  return hidden;
}

FigurePose playerPose(const BakedModel& model, const Simulation& sim, const Run& run,
                      const GameConfig& config, float dt, float dyingSeconds, PlayerAnimation& animation) {
  FigurePose base;
  if (sim.playerAnimState == kPlayerMoving) {
    base.slot = kSlotRun;
    // Run-clip time is scaled by moveSpeed / runSpeed so the stride matches ground speed;
    // moveSpeed 6 and runSpeed 4 play it at 1.5×.
    base.time = sim.playerAnimTime * (model.runSpeed > 0.0f ? sim.moveSpeed / model.runSpeed : 1.0f);
  } else {
    base.slot = kSlotReady;
    base.time = sim.playerAnimTime;
  }
  FigurePose pose = base;
  if (run.state != kRunDying) {
    const bool airborne = !sim.grounded;
    // A changed jump count means a new jump, so the jump timer restarts. The timers start at 1e6 s
    // so no jump or landing pose shows before the first one.
    if (run.jumpCount != animation.lastJumpCount) {
      animation.jumpAnimSeconds = 0.0f;
      animation.lastJumpCount = run.jumpCount;
    }
    // On the frame the player touches down, the landing timer restarts and remembers whether the
    // landing was running.
    if (animation.wasAirborne && !airborne) {
      animation.landSeconds = 0.0f;
      animation.landedRunning = sim.playerAnimState == kPlayerMoving;
    }
    animation.wasAirborne = airborne;
    animation.jumpAnimSeconds += dt;
    animation.landSeconds += dt;
    if (model.hasJumpClips) {
      if (airborne) {
        const float launch = clipDuration(model, kSlotLaunch);
        if (animation.jumpAnimSeconds < launch)
          pose = {kSlotLaunch, animation.jumpAnimSeconds};
        else
          pose = {kSlotFalling, animation.jumpAnimSeconds - launch};
      } else if (run.jumpCharge > 0.0f) {
        // Crouch depth follows the jump charge, capped at 98 % of the clip so it never reaches the
        // clip's end.
        pose = {kSlotCrouch, clipDuration(model, kSlotCrouch) * run.jumpCharge * 0.98f};
      } else {
        const int32_t land = animation.landedRunning ? kSlotLandRun : kSlotLand;
        if (animation.landSeconds < clipDuration(model, land)) pose = {land, animation.landSeconds};
      }
    } else if (airborne) {
      // Without jump clips the figure holds one frame 30 % into the run clip while airborne.
      pose = {kSlotRun, clipDuration(model, kSlotRun) * 0.3f};
    }
  } else {
    const AnimationToggle& death = config.animations.playerDeath;
    if (model.hasDeath && (run.setup.pitBout ? death.pit : death.horde)) {
      // The death clip plays once and holds at 98 % of its length. With no death clip, or the
      // toggle off for this kind of run, the base pose continues.
      return {kSlotDeath, std::min(clipDuration(model, kSlotDeath) * 0.98f, dyingSeconds)};
    }
  }
  // The action clip replaces only the ready pose, with its time rising as castSeconds runs down.
  if (run.castSeconds > 0.0f && pose.slot == kSlotReady && model.hasAction)
    pose = {kSlotAction, 0.45f - run.castSeconds};
  return pose;
}

ModelInstance playerInstance(const BakedModel& model, const Simulation& sim, float alpha, float x, float y,
                             float z, const FigurePose& pose) {
  ModelInstance instance = instanceAt(x, y, z, interpolateYaw(sim.playerPrevFacing, sim.playerFacing, alpha),
                                      1.0f, 1.0f, 1.0f, 1.0f);
  // A slot outside the table yields clip -1, which is handed to sampleClip as is.
  const int32_t clip = pose.slot >= 0 && pose.slot < kClipSlotCount ? model.clipSlots[pose.slot] : -1;
  const ClipRows rows = sampleClip(model.animation, clip, pose.time);
  instance.rowA = static_cast<float>(rows.rowA);
  instance.rowB = static_cast<float>(rows.rowB);
  instance.blend = rows.blend;
  return instance;
}

}  // namespace ve

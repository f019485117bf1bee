#pragma once
// The horde as parallel columns: row i of every column is enemy i (structure of arrays,
// so a step over all enemies reads contiguous values), plus what a spawn is made from.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/entity_registry.hpp"

namespace ve {

// A vector on the ground plane, metres.
struct P2 {
  float x = 0.0f;
  float z = 0.0f;
};

// The registry component of an enemy entity: the enemy's current row.
struct CEnemy {
  uint32_t index = 0;
};

// Behaviour states, written by the run rules.
inline constexpr uint8_t kEnemyChase = 0;
inline constexpr uint8_t kEnemyWindUp = 1;
inline constexpr uint8_t kEnemyDash = 2;
inline constexpr uint8_t kEnemyDying = 3;

// Animation clips.
inline constexpr uint8_t kClipIdle = 0;
inline constexpr uint8_t kClipWalk = 1;
inline constexpr uint8_t kClipRun = 2;
inline constexpr uint8_t kClipDeath = 3;
inline constexpr uint8_t kClipAttack = 4;

// Per creature type; the defaults belong to the model side and hold for types it did not fill.
struct EnemyAnimInfo {
  float walkSpeed = 1.2f;  // m/s the walk clip is made for
  float runSpeed = 3.5f;
  float extra = 3.0f;  // a third value the model side fills; the movement model does not read it
  float radius = 0.5f;
  std::array<float, 5> clipSeconds{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};  // idle, walk, run, death, attack
};

struct EnemySpawn {
  uint8_t animIndex = 0;
  float x = 0.0f;
  float z = 0.0f;
  float speed = 0.0f;
  float scale = 1.0f;
  float radius = 0.5f;
  float health = 1.0f;
  float damage = 0.0f;
  float xp = 0.0f;
  uint8_t kind = 0;   // 0 swarmer, 1 brute, 2 charger, 3 final boss, 4 clone opponent
  uint8_t flags = 0;  // 1 elite, 8 giant
  std::array<float, 3> tint{1.0f, 1.0f, 1.0f};
};

struct EnemyColumns {
  std::vector<float> x, z, y;
  std::vector<float> prevX, prevZ, prevY;
  std::vector<float> velX, velZ;
  std::vector<float> facing, prevFacing;
  std::vector<float> speed;
  std::vector<float> animTime, shownAnimTime;
  std::vector<float> scale;
  std::vector<float> tintR, tintG, tintB;
  std::vector<float> radius;
  std::vector<float> health, maxHealth;
  std::vector<float> damage;
  std::vector<float> xp;
  std::vector<float> stateTimer;
  std::vector<float> contactTimer;
  std::vector<float> dashDirX, dashDirZ;
  std::vector<float> dashSpeed;
  std::vector<float> flash;
  std::vector<uint8_t> animIndex;
  std::vector<uint8_t> animState;
  std::vector<uint8_t> lodParity;
  std::vector<uint8_t> far;
  std::vector<uint8_t> state;
  std::vector<uint8_t> kind;
  std::vector<uint8_t> flags;
  std::vector<Entity> entity;

  size_t size() const { return x.size(); }

  // Calls f(column) for every column, so row-wide operations cannot miss one.
  template <class F>
  void forEachColumn(F&& f) {
    f(x), f(z), f(y), f(prevX), f(prevZ), f(prevY), f(velX), f(velZ), f(facing), f(prevFacing), f(speed);
    f(animTime), f(shownAnimTime), f(scale), f(tintR), f(tintG), f(tintB), f(radius), f(health);
    f(maxHealth), f(damage), f(xp), f(stateTimer), f(contactTimer), f(dashDirX), f(dashDirZ), f(dashSpeed);
    f(flash), f(animIndex), f(animState), f(lodParity), f(far), f(state), f(kind), f(flags), f(entity);
  }
};

}  // namespace ve

#pragma once
// Simulation: the movement model of the player's body and the horde. The run rules spawn,
// change and remove enemies through it and call step once per 1/60 s tick; the renderer
// reads the positions, facings and animation times it leaves.
#include <cstdint>
#include <random>
#include <vector>

#include "platform/entity_registry.hpp"
#include "platform/task_scheduler.hpp"
#include "run/enemy_columns.hpp"
#include "run/enemy_hash.hpp"
#include "run/map_data.hpp"

namespace ve {

inline constexpr int32_t kStepsPerSecond = 60;
inline constexpr float kStepSeconds = 1.0f / kStepsPerSecond;
// The player's animation states.
inline constexpr int32_t kPlayerIdle = 0;
inline constexpr int32_t kPlayerMoving = 2;
inline constexpr uint32_t kEnemyMinRange = 32;  // rows per task range at least

class Simulation {
 public:
  // The scheduler is not owned and must outlive the simulation; null runs every step on the
  // calling thread.
  explicit Simulation(TaskScheduler* scheduler);

  // Empties the horde and puts the player on the map's spawn; null leaves the player where it is.
  void setMap(const MapData* map);
  uint32_t addEnemy(const EnemySpawn& spawn);
  void removeEnemy(uint32_t row);
  // One fixed step: move is the player's input direction (length 0 to 1), focus the point
  // far enemies are judged from.
  void step(P2 move, P2 focus);

  float separationScale = 1.0f;
  float separationWeight = 8.0f;
  float contactSlack = 0.6f;
  float steerAccel = 10.0f;
  bool farLod = true;
  float farLodDistance = 25.0f;
  float playerX = 0.0f, playerZ = 0.0f;
  float playerPrevX = 0.0f, playerPrevZ = 0.0f;
  float playerY = 0.0f, playerPrevY = 0.0f;
  float playerFacing = 0.0f, playerPrevFacing = 0.0f;
  float moveSpeed = 5.0f;
  float playerAnimTime = 0.0f;
  int32_t playerAnimState = 0;  // kPlayerIdle or kPlayerMoving
  float playerVelX = 0.0f, playerVelZ = 0.0f;
  float impulseX = 0.0f, impulseZ = 0.0f;
  bool frozen = false;
  bool enemyAttackAnim = true;
  bool enemyDeathAnim = true;
  bool grounded = true;
  bool landed = false;
  float velY = 0.0f;
  float gravity = 22.0f;
  float airControl = 5.0f;
  float stepUp = 0.35f;
  float airVelX = 0.0f, airVelZ = 0.0f;
  TaskScheduler* scheduler = nullptr;
  EntityRegistry<CEnemy> registry;
  EnemyColumns enemies;
  std::vector<EnemyAnimInfo> enemyAnims;
  EnemyHash hash;
  double stepMs = 0.0, hashMs = 0.0, taskMs = 0.0;
  int32_t touching = 0;
  int32_t farCount = 0;
  uint64_t frame = 0;
  P2 focus;
  const MapData* map = nullptr;
  std::mt19937 rng{1234};

  // The animation entry of a row's creature type; the defaults when animIndex is outside the list.
  const EnemyAnimInfo& animInfo(uint8_t animIndex) const;

 private:
  void stepPlayer(P2 move);
  void stepEnemies(uint64_t playerDoneNs);
  void updateEnemies(uint32_t begin, uint32_t end, int32_t& touchingOut, int32_t& farOut);
};

}  // namespace ve

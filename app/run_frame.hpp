#pragma once
// What one frame of a shown run reads and leaves: the keys held, the move vector handed to the
// fixed steps, the player's drawn position, and the reused instance lists and timings of drawing.
#include <vector>

#include "app/run_scene_instances.hpp"
#include "render/arena_scene.hpp"
#include "render/model_renderer.hpp"
#include "run/enemy_columns.hpp"

namespace ve {

// The keyboard as the run reads it, by key position.
struct RunKeys {
  bool forward = false;  // W
  bool back = false;     // S
  bool left = false;     // A
  bool right = false;    // D
  bool jump = false;     // Space
  bool uiWantsKeyboard = false;
  double loopSeconds = 0.0;  // since the frame loop started
};

// What a shown run keeps from frame to frame: the time scale, the fixed steps' backlog and the
// interpolation between the last two steps, the automation's clocks, the step timings'
// averages, and the time since the run ended and since the player started dying.
struct RunPacing {
  float timeScale = 1.0f;
  double stepAccumulator = 0.0;
  float alpha = 1.0f;
  float autoMovePhase = 0.0f;
  float bossCountdown = -1.0f;
  double tickMsAverage = 0.0;
  double simMsAverage = 0.0;
  float endSeconds = 0.0f;    // in an ended run
  float dyingSeconds = 0.0f;  // while dying
};

struct RunFrame {
  P2 move;
  // The player between the last two steps, in the renderer's axes (ground x, ground z, height).
  float drawnX = 0.0f, drawnY = 0.0f, drawnZ = 0.0f;
  StaticInstanceLists statics;
  std::vector<std::vector<ModelInstance>> creatures;  // one list per creature model
  std::vector<ModelInstance> player;
  SceneDrawStats sceneStats;
  int32_t hiddenLifestones = 0;
  double sceneMs = 0.0;
  double crowdMs = 0.0;
};

}  // namespace ve

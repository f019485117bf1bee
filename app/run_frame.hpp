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

#pragma once
// The player's input to a run each frame: the keyboard walk relative to the camera, or the
// automation options (automatic walk, jump demo, camera in a tree, chest and lifestone seeking,
// chest picks, bench top-ups, boss kill and end timers).
#include <cstdint>

#include "run/enemy_columns.hpp"
#include "run/map_data.hpp"
#include "run/model_footprint.hpp"
#include "run/run.hpp"
#include "run/simulation.hpp"

namespace ve {

struct CameraRig;
struct CameraSettings;

// Keyboard walk: W/S along the camera's forward (-cos yaw, -sin yaw), D/A along its right
// (-sin yaw, cos yaw); normalised, or zero when the keys cancel.
P2 keyboardMoveVector(bool forward, bool back, bool left, bool right, float cameraYaw);

// The automatic walk circles 30 m around the spawn point; phase advances by dt / 4. While the
// portal is open the walk heads for it instead.
P2 autoMoveVector(float& phase, double dt, const MapData& map, const Simulation& sim, bool portalOpen,
                  P2 portal);

// The jump demo holds jump for the first 0.8 s of every 2 s since the loop started.
bool jumpDemoHeld(double secondsSinceLoopStart);

// Puts the player on the ground at (x, z), with no movement to interpolate.
void placePlayer(Simulation& sim, const MapData& map, float x, float z);

// Camera inside the tall tree (at least 5 m) nearest the spawn: the player stands 9 m east of it
// and the camera looks back from 70 % of the tree's height. False when the map has no such tree.
bool placeCameraInTree(Simulation& sim, const MapData& map, const FootprintProvider& footprints,
                       CameraRig& camera, CameraSettings& block);

// While the run has found no item: the player is put beside its first chest.
void seekChest(Simulation& sim, const MapData& map, const Run& run);

// Walks to (or jumps next to) the nearest lifestone not yet used: true with the move vector (zero
// once within 1.8 m); false, nothing changed, when every lifestone is used.
bool seekLifestone(Simulation& sim, const MapData& map, const Run& run, P2& move);

// --kill-boss-after: counts frame time down while the boss is alive and kills it at zero.
void killBossCountdown(Run& run, float& countdown, float killAfter, double dt);

}  // namespace ve

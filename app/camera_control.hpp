#pragma once
// The run camera: the camera block of the rules brought into range and applied, mouse orbit and
// zoom, and the per-frame follow with its terrain clearance.
#include <filesystem>
#include <string>

#include "gamedata/camera_settings.hpp"
#include "gamedata/game_config.hpp"
#include "render/camera_rig.hpp"
#include "run/map_data.hpp"

namespace ve {

inline constexpr float kDegreesToRadians = 0.0174532942f;
// The camera looks at a point this high above the player's feet.
inline constexpr float kCameraTargetHeight = 1.2f;
// Metres a second at which a camera pulled in to keep its view on the map moves back out.
inline constexpr float kCameraPullOutSpeed = 4.0f;

// Clamps the block into range, then the rig to it; with reset the rig takes the block's distance
// and pitch first. The rig's target and yaw are left alone.
void applyCameraSettings(CameraSettings& block, CameraRig& rig, bool reset);

// The stands' values in place of the block's distance, pitch and their limits.
void useLobbyCamera(CameraSettings& block);

// What the follow keeps from frame to frame.
struct CameraFollow {
  bool snap = true;         // the next frame places the target without smoothing
  float pulledFrom = 0.0f;  // the distance before last frame's pull-in to keep the view on the map
  float pulledTo = 0.0f;    // the distance it left; 0 when it pulled nothing
};

// Applies the block with reset and starts the follow afresh: the distance set is the chosen one
// even where it equals last frame's pull-in, and the next frame places the target at once.
void resetCamera(CameraSettings& block, CameraRig& rig, CameraFollow& follow);

// Re-reads the camera block of dataDir / "game.json"; on success resets the camera to it. The
// message says what happened; on failure the camera and its follow keep their values.
void reloadCameraConfig(const std::filesystem::path& dataDir, GameConfig& config, CameraRig& rig,
                        CameraFollow& follow, std::string& message);

// Mouse motion in pixels turns the camera; the pitch stays within the block's limits.
void orbitCamera(CameraRig& rig, const CameraSettings& block, float dx, float dy);

// A wheel turn w scales the distance the player chose by zoomStep^w within the block's limits.
// While the follow holds the camera pulled in, that is the distance it would have had: the camera
// comes in at once when the new one is nearer, and out only as far as the view allows.
void zoomCamera(CameraRig& rig, const CameraSettings& block, CameraFollow& follow, float wheel);

// Once per frame of a run: the target moves to the player's drawn position (x, z, height) 1.2 m up,
// smoothed unless snap is set (snap is cleared), then the eye is kept over the map and at least 1 m
// above the ground, and the camera is pulled in for as long as the view (of width / height
// `aspect`) would look past the map's end; once the view is clear it glides back out to its
// distance at kCameraPullOutSpeed.
void followCamera(CameraRig& rig, const CameraSettings& block, CameraFollow& follow, float dt, float px,
                  float pz, float ph, const MapData& map, float aspect);

// The clearance step alone: while the eye is beyond the map's edge or less than 1 m above the
// ground, raises the pitch, then pulls the camera in, for at most 40 tries.
void keepCameraAboveGround(CameraRig& rig, const CameraSettings& block, const MapData& map);

// Pulls the camera in to the first distance, coming in from its own in 5 % steps, at which no part
// of the view looks past the map's end and the eye stays clear, down to 1.5 m; when even that is
// not clear, leaves it.
void keepViewOnMap(CameraRig& rig, const MapData& map, float aspect);

// True when the view of the rig, `aspect` wide to its height, looks past the map's end somewhere:
// a ray below the horizon leaves the map before it meets the terrain. A map without terrain has no
// end.
bool viewPassesMapEnd(const CameraRig& rig, const MapData& map, float aspect);

// The share of the view that looks past the map's end, from one ray through the middle of each cell
// of a columns x rows grid over the frame.
float viewSharePastMapEnd(const CameraRig& rig, const MapData& map, float aspect, int columns, int rows);

}  // namespace ve

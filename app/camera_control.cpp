#include "app/camera_control.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/renderer.hpp"

namespace ve {

void applyCameraSettings(CameraSettings& block, CameraRig& rig, bool reset) {
  block.minDistance = std::max(block.minDistance, 0.5f);
  block.maxDistance = std::max(block.maxDistance, block.minDistance);
  block.maxPitch = std::clamp(block.maxPitch, -89.0f, 89.0f);
  block.minPitch = block.minPitch > block.maxPitch ? block.maxPitch : std::max(block.minPitch, -89.0f);
  block.zoomStep = std::clamp(block.zoomStep, 0.5f, 0.999f);
  if (reset) {
    rig.distance = block.distance;
    rig.pitch = block.pitch * kDegreesToRadians;
  }
  rig.distance = std::clamp(rig.distance, block.minDistance, block.maxDistance);
  rig.pitch = std::clamp(rig.pitch, block.minPitch * kDegreesToRadians, block.maxPitch * kDegreesToRadians);
  rig.fovDegrees = block.fov;
}

void useLobbyCamera(CameraSettings& block) {
  block.distance = block.lobby.distance;
  block.pitch = block.lobby.pitch;
  block.minDistance = block.lobby.minDistance;
  block.maxDistance = block.lobby.maxDistance;
  block.minPitch = block.lobby.minPitch;
  block.maxPitch = block.lobby.maxPitch;
}

void resetCamera(CameraSettings& block, CameraRig& rig, CameraFollow& follow) {
  applyCameraSettings(block, rig, true);
  follow = CameraFollow{};
}

void reloadCameraConfig(const std::filesystem::path& dataDir, GameConfig& config, CameraRig& rig,
                        CameraFollow& follow, std::string& message) {
  std::string error;
  if (!reloadCameraSettings(dataDir, config, &error)) {
    message = "Reload failed: " + error;
    return;
  }
  resetCamera(config.camera, rig, follow);
  message = "Reloaded " + (dataDir / "game.json").string();
}

void orbitCamera(CameraRig& rig, const CameraSettings& block, float dx, float dy) {
  rig.yaw -= block.orbitSensitivity * dx;
  rig.pitch = std::clamp(rig.pitch + block.orbitSensitivity * dy, block.minPitch * kDegreesToRadians,
                         block.maxPitch * kDegreesToRadians);
}

void zoomCamera(CameraRig& rig, const CameraSettings& block, CameraFollow& follow, float wheel) {
  const auto zoomed = [&](float distance) {
    return std::clamp(distance * std::pow(block.zoomStep, wheel), block.minDistance, block.maxDistance);
  };
  if (!(follow.pulledTo > 0.0f && rig.distance == follow.pulledTo)) {
    rig.distance = zoomed(rig.distance);
    return;
  }
  // Pulled in to keep the view on the map: the wheel changes the distance the player chose, which
  // the follow glides back out to once the view allows; the camera itself comes no farther out.
  follow.pulledFrom = zoomed(follow.pulledFrom);
  if (follow.pulledFrom < follow.pulledTo) {
    rig.distance = follow.pulledFrom;
    follow.pulledTo = 0.0f;
  }
}

namespace {

// Beyond the map's edge there is no terrain to see from: the eye would look back at the edge's
// outside and into the void (a Pit arena is small enough to walk to its rim). A map without
// terrain (none loaded yet) has no edge: flat ground at height 0.
bool eyeClear(const MapData& map, const float eye[3]) {
  if (map.size <= 0) return eye[2] >= 1.0f;
  const auto size = static_cast<float>(map.size);
  if (!(eye[0] >= 0.0f && eye[0] <= size && eye[1] >= 0.0f && eye[1] <= size)) return false;
  return eye[2] >= map.heightAt(eye[0], eye[1]) + 1.0f;
}

// Along the ray from the eye: true when it ends past the map's end, leaving the map's square above
// the terrain or never crossing it. Rays at or above the horizon look at the sky, not past the map.
bool rayLeavesMap(const MapData& map, const float eye[3], const float dir[3]) {
  if (!(dir[2] < 0.0f)) return false;
  const auto size = static_cast<float>(map.size);
  float enter = 0.0f, exit = std::numeric_limits<float>::max();
  for (int axis = 0; axis < 2; ++axis) {
    if (std::fabs(dir[axis]) > 1e-6f) {
      const float t0 = -eye[axis] / dir[axis], t1 = (size - eye[axis]) / dir[axis];
      enter = std::max(enter, std::min(t0, t1));
      exit = std::min(exit, std::max(t0, t1));
    } else if (eye[axis] < 0.0f || eye[axis] > size) {
      return true;
    }
  }
  if (enter > exit) return true;
  auto underground = [&](float t) {
    return eye[2] + t * dir[2] <= map.heightAt(eye[0] + t * dir[0], eye[1] + t * dir[1]);
  };
  // Metre steps (the terrain's own spacing) near the eye, growing with the distance where detail
  // matters less.
  for (float t = enter; t < exit; t += std::max(1.0f, 0.02f * t)) {
    if (underground(t)) return false;
  }
  return !underground(exit);
}

// The rays of a columns x rows lattice over the frame that look past the map's end: through the
// middle of each cell (inset 0.5) or from border to border (inset 0).
int raysPastMapEnd(const CameraRig& rig, const MapData& map, float aspect, int columns, int rows, float inset,
                   bool stopAtFirst) {
  if (map.size <= 0 || columns <= 0 || rows <= 0) return 0;
  float eye[3];
  orbitEye(rig, eye);
  const float cp = std::cos(rig.pitch), sp = std::sin(rig.pitch);
  const float forward[3] = {-cp * std::cos(rig.yaw), -cp * std::sin(rig.yaw), -sp};
  const float flat = std::sqrt(forward[0] * forward[0] + forward[1] * forward[1]);
  if (!(flat > 1e-6f)) return 0;
  const float right[3] = {forward[1] / flat, -forward[0] / flat, 0.0f};
  const float up[3] = {right[1] * forward[2] - right[2] * forward[1],
                       right[2] * forward[0] - right[0] * forward[2],
                       right[0] * forward[1] - right[1] * forward[0]};
  const float tanV = std::tan(rig.fovDegrees * kDegreesToRadians * 0.5f);
  const float tanH = tanV * aspect;
  auto across = [inset](int i, int n) {
    const float span = static_cast<float>(n - 1) + 2.0f * inset;
    return span > 0.0f ? 2.0f * (static_cast<float>(i) + inset) / span - 1.0f : 0.0f;
  };
  int past = 0;
  // From the top of the frame down: the farthest rays are the likeliest to pass the end.
  for (int row = rows - 1; row >= 0; --row) {
    const float sy = tanV * across(row, rows);
    for (int column = 0; column < columns; ++column) {
      const float sx = tanH * across(column, columns);
      float dir[3];
      for (int k = 0; k < 3; ++k) dir[k] = forward[k] + sx * right[k] + sy * up[k];
      const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
      for (float& v : dir) v /= length;
      if (rayLeavesMap(map, eye, dir)) {
        ++past;
        if (stopAtFirst) return past;
      }
    }
  }
  return past;
}

}  // namespace

float viewSharePastMapEnd(const CameraRig& rig, const MapData& map, float aspect, int columns, int rows) {
  if (columns <= 0 || rows <= 0) return 0.0f;
  return static_cast<float>(raysPastMapEnd(rig, map, aspect, columns, rows, 0.5f, false)) /
         static_cast<float>(columns * rows);
}

bool viewPassesMapEnd(const CameraRig& rig, const MapData& map, float aspect) {
  // Border to border: the void past the map's end reaches into the frame from its border.
  return raysPastMapEnd(rig, map, aspect, 17, 10, 0.0f, true) > 0;
}

void keepCameraAboveGround(CameraRig& rig, const CameraSettings& block, const MapData& map) {
  const float pitchLimit = block.maxPitch * kDegreesToRadians;
  for (int attempt = 0; attempt < 40; ++attempt) {
    float eye[3];
    orbitEye(rig, eye);
    if (eyeClear(map, eye)) return;
    if (rig.pitch < pitchLimit - 0.001f) {
      rig.pitch = std::min(rig.pitch + 0.02f, pitchLimit);
    } else {
      // Only ever pulls in: a camera already closer than 1.5 m is not pushed out.
      rig.distance = std::min(rig.distance, std::max(1.5f, rig.distance * 0.95f));
    }
  }
}

void keepViewOnMap(CameraRig& rig, const MapData& map, float aspect) {
  auto clearAt = [&](float distance) {
    CameraRig at = rig;
    at.distance = distance;
    float eye[3];
    orbitEye(at, eye);
    return eyeClear(map, eye) && !viewPassesMapEnd(at, map, aspect);
  };
  if (clearAt(rig.distance)) return;
  // The first clear distance below the wanted one, sought from above in 5 % steps and then to a
  // few centimetres: it moves with the player, so the camera glides in and out. (Whether a
  // distance is clear is not monotonic: halving between the nearest and the wanted distance may
  // settle on either side of a blocked stretch and jump metres from one frame to the next.)
  const float nearest = std::min(rig.distance, 1.5f);
  float blocked = rig.distance, clear = rig.distance;
  do {
    blocked = clear;
    clear = std::max(nearest, clear * 0.95f);
    // When even the nearest camera looks past the end (the player high on the map's rim), coming
    // in only shows more of it: the camera stays.
    if (clear == nearest && !clearAt(nearest)) return;
  } while (clear > nearest && !clearAt(clear));
  for (int step = 0; step < 4; ++step) {
    const float middle = 0.5f * (clear + blocked);
    (clearAt(middle) ? clear : blocked) = middle;
  }
  rig.distance = clear;
}

void followCamera(CameraRig& rig, const CameraSettings& block, CameraFollow& follow, float dt, float px,
                  float pz, float ph, const MapData& map, float aspect) {
  const float nx = px, ny = pz, nz = ph + kCameraTargetHeight;
  if (block.followSmoothing > 0.0f && !follow.snap) {
    const float k = 1.0f - std::exp(-dt / block.followSmoothing);
    rig.targetX += k * (nx - rig.targetX);
    rig.targetY += k * (ny - rig.targetY);
    rig.targetZ += k * (nz - rig.targetZ);
  } else {
    rig.targetX = nx;
    rig.targetY = ny;
    rig.targetZ = nz;
  }
  follow.snap = false;
  // The clearance works on the chosen distance: last frame's pull-in is set aside, unless the
  // distance was set since (a zoom, a reset).
  const bool pulled = follow.pulledTo > 0.0f && rig.distance == follow.pulledTo;
  if (pulled) rig.distance = follow.pulledFrom;
  keepCameraAboveGround(rig, block, map);
  const float wanted = rig.distance;
  // A pull-in is let out again a little a frame: the camera glides back instead of springing out
  // and in again as the view's need for it comes and goes.
  if (pulled) rig.distance = std::min(wanted, follow.pulledTo + kCameraPullOutSpeed * dt);
  keepViewOnMap(rig, map, aspect);
  follow.pulledFrom = wanted;
  follow.pulledTo = rig.distance < wanted ? rig.distance : 0.0f;
}

}  // namespace ve

#include "app/camera_control.hpp"

#include <algorithm>
#include <cmath>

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

void reloadCameraConfig(const std::filesystem::path& dataDir, GameConfig& config, CameraRig& rig,
                        std::string& message) {
  std::string error;
  if (!reloadCameraSettings(dataDir, config, &error)) {
    message = "Reload failed: " + error;
    return;
  }
  applyCameraSettings(config.camera, rig, true);
  message = "Reloaded " + (dataDir / "game.json").string();
}

void orbitCamera(CameraRig& rig, const CameraSettings& block, float dx, float dy) {
  rig.yaw -= block.orbitSensitivity * dx;
  rig.pitch = std::clamp(rig.pitch + block.orbitSensitivity * dy, block.minPitch * kDegreesToRadians,
                         block.maxPitch * kDegreesToRadians);
}

void zoomCamera(CameraRig& rig, const CameraSettings& block, float wheel) {
  rig.distance =
      std::clamp(rig.distance * std::pow(block.zoomStep, wheel), block.minDistance, block.maxDistance);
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

}  // namespace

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

void followCamera(CameraRig& rig, const CameraSettings& block, bool& snap, float dt, float px, float pz,
                  float ph, const MapData& map) {
  const float nx = px, ny = pz, nz = ph + kCameraTargetHeight;
  if (block.followSmoothing > 0.0f && !snap) {
    const float k = 1.0f - std::exp(-dt / block.followSmoothing);
    rig.targetX += k * (nx - rig.targetX);
    rig.targetY += k * (ny - rig.targetY);
    rig.targetZ += k * (nz - rig.targetZ);
  } else {
    rig.targetX = nx;
    rig.targetY = ny;
    rig.targetZ = nz;
  }
  snap = false;
  keepCameraAboveGround(rig, block, map);
}

}  // namespace ve

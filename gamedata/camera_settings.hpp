#pragma once
// The camera block of game.json: the run camera and the Pit stands camera. The only
// part of the rule files the game writes back, in place, leaving every other byte.
#include <filesystem>
#include <string>

#include "gamedata/json_read.hpp"

namespace ve {

struct GameConfig;

struct CameraSettings {
  // Used instead of the run values while the player is in the Pit stands.
  struct Lobby {
    float distance = 8.0f;
    float pitch = 24.0f;
    float minDistance = 2.5f;
    float maxDistance = 18.0f;
    float minPitch = 2.0f;
    float maxPitch = 70.0f;
    bool operator==(const Lobby&) const = default;
  };
  Lobby lobby;
  float distance = 17.0f;  // metres
  float pitch = 43.0f;     // degrees
  float minDistance = 5.0f;
  float maxDistance = 60.0f;
  float minPitch = 5.0f;
  float maxPitch = 86.0f;
  float orbitSensitivity = 0.008f;  // radians per pixel
  float zoomStep = 0.9f;
  float followSmoothing = 0.0f;  // seconds
  float fov = 55.0f;             // degrees
  bool allowZoom = true;
  bool allowOrbit = true;
  bool insideCull = true;
  bool mouseLook = true;
  float insideCullMargin = 0.75f;  // metres
  bool operator==(const CameraSettings&) const = default;
};

// Fills the keys present in the "camera" value.
void readCameraSettings(const Json& camera, CameraSettings& settings);

// Re-reads the camera block of dataDir / "game.json" over the defaults and copies it
// into `config`; on failure the live block stays and `error` gets the reason.
bool reloadCameraSettings(const std::filesystem::path& dataDir, GameConfig& config,
                          std::string* error = nullptr);

// The block as written into game.json: a fixed layout for a key one level deep.
std::string formatCameraBlock(const CameraSettings& settings);

// Replaces the top-level "camera" object of dataDir / "game.json" (or inserts one) and
// leaves every other byte of the file as it was. On failure the file is unchanged.
bool saveCameraToGameJson(const std::filesystem::path& dataDir, const CameraSettings& settings,
                          std::string* error = nullptr);

}  // namespace ve

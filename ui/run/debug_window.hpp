#pragma once
// The developer window (F1): frame and run timings, the time scale, god mode, spawning, the
// boss shortcuts, and the camera block tuned live, saved to game.json or reloaded.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "gamedata/camera_settings.hpp"
#include "render/camera_rig.hpp"
#include "render/render_timings.hpp"
#include "ui/run/work_area.hpp"

namespace ve {

class Run;
struct GameConfig;

// The frame loop's smoothed run timings, in milliseconds.
struct RunTimings {
  double tickMs = 0.0;
  double simMs = 0.0;
  double sceneMs = 0.0;
  double crowdMs = 0.0;
};

struct DebugInputs {
  std::string gpuName;
  // The frame loop's ring of recent frame times in milliseconds (only the entries written so far,
  // until it has gone round), and where it is written next.
  std::span<const float> frameMs;
  uint32_t frameIndex = 0;
  bool datFonts = false;
  std::string server;  // the server's display name, "offline" without one
  bool inRun = false;
  Run* run = nullptr;
  size_t enemies = 0;
  RunTimings timings;
  RenderTimings render;
  uint64_t runSeed = 0;
  double mapGenMs = 0.0;
  double loadMs = 0.0;
  float* timeScale = nullptr;
  GameConfig* config = nullptr;
  CameraRig* camera = nullptr;
  // The run camera's block while the player is in the Pit stands (the live block then holds the
  // stands' values), else null.
  const CameraSettings* standsSavedCamera = nullptr;
  uint32_t hiddenObjects = 0;
  std::filesystem::path dataDir;
  std::function<void()> reloadCamera;  // the F5 reload, which writes its own message
  std::string* message = nullptr;
};

void drawDebugWindow(const DebugInputs& in);

// Where the window first opens: below the band the screens keep at the top of the work area for
// their titles and the hub's account line.
ImVec2 debugWindowPosition(const WorkArea& area);
// The frame graph's height, scaled with the in-run unit u.
float frameGraphHeight(float u);

// Makes the camera block consistent and pulls the rig into its ranges.
void settleCameraBlock(CameraSettings& block, CameraRig& rig);
// The block written to game.json: the live one, except in the stands, where the run values
// come from the saved run camera and the live values go into "lobby".
CameraSettings cameraBlockToSave(const CameraSettings& live, const CameraSettings* standsSavedCamera);
// The mean of the frame times; 0 without any.
float frameAverageMs(std::span<const float> frameMs);
// "Skip to boss": the clock jumps to the boss's time, never back.
float skipToBossSeconds(float seconds, float bossAtSecond, float timelineScale);

}  // namespace ve

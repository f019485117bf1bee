/*
 * Draws the F1 developer window with ImGui and writes its edits straight into the run, config and
 * camera objects that DebugInputs points at. drawDebugWindow shows the frame figures first, then
 * the run section (only during a run), then the camera section. The camera section edits the rig
 * and the config's camera block side by side. settleCameraBlock runs after every camera edit so
 * that slider and range values leave the block consistent, and the save button writes the block
 * through cameraBlockToSave. The free helpers hold the arithmetic and need no ImGui context.
 */
#include "ui/run/debug_window.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <numbers>
#include <numeric>

#include "gamedata/game_config.hpp"
#include "run/run.hpp"

namespace ve {
namespace {

// Turns radians into degrees; the rig holds pitch in radians, while the block and the sliders use
// degrees.
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

void drawRunSection(const DebugInputs& in) {
  Run& run = *in.run;
  ImGui::Text("Tick %.2f ms (sim %.2f)  scene %.2f  crowd %.2f", in.timings.tickMs, in.timings.simMs,
              in.timings.sceneMs, in.timings.crowdMs);
  ImGui::Text("Submit %.2f ms  GPU %.2f ms  draws %u", in.render.submitMs, in.render.gpuMs, in.render.draws);
  ImGui::Text("Enemies %zu  projectiles %zu  pickups %zu", in.enemies, run.projectiles.size(), run.gems.size());
  ImGui::Text("Seed %llu  map gen %.0f ms  load %.0f ms", static_cast<unsigned long long>(in.runSeed), in.mapGenMs,
              in.loadMs);
  ImGui::SliderFloat("Time scale", in.timeScale, 0.0f, 8.0f, "%.2fx");
  // The run keeps god mode and spawning as integers, so each checkbox edits a bool copy and writes
  // 1 or 0 back only when clicked.
  bool god = run.god != 0;
  if (ImGui::Checkbox("God mode", &god)) run.god = god ? 1 : 0;
  ImGui::SameLine();
  bool spawning = run.spawning != 0;
  if (ImGui::Checkbox("Spawning", &spawning)) run.spawning = spawning ? 1 : 0;
  if (ImGui::Button("Skip to boss"))
    run.seconds = skipToBossSeconds(run.seconds, in.config->bossAtSecond, run.setup.timelineScale);
  ImGui::SameLine();
  if (ImGui::Button("Kill boss")) run.killBoss();
}

void drawCameraSection(const DebugInputs& in) {
  CameraSettings& block = in.config->camera;
  CameraRig& rig = *in.camera;
  ImGui::Text("Current distance %.2f   pitch %.1f deg", static_cast<double>(rig.distance),
              static_cast<double>(rig.pitch * kDegrees));
  // Whichever slider moved, the block's stored distance and pitch are refreshed from the rig, so a
  // later save keeps the tuned view. The pitch slider works on a copy in degrees and converts it
  // back.
  const bool distanceChanged =
      ImGui::SliderFloat("Distance", &rig.distance, block.minDistance, block.maxDistance, "%.2f");
  float pitchDegrees = rig.pitch * kDegrees;
  if (ImGui::SliderFloat("Pitch", &pitchDegrees, block.minPitch, block.maxPitch, "%.1f deg")) {
    rig.pitch = pitchDegrees / kDegrees;
    block.distance = rig.distance;
    block.pitch = pitchDegrees;
  } else if (distanceChanged) {
    block.distance = rig.distance;
    block.pitch = rig.pitch * kDegrees;
  }
  // The range drags can leave a minimum above its maximum; settleCameraBlock below repairs that in
  // the same frame.
  ImGui::DragFloatRange2("Distance limits", &block.minDistance, &block.maxDistance, 0.1f, 0.5f, 500.0f, "%.1f");
  ImGui::DragFloatRange2("Pitch limits", &block.minPitch, &block.maxPitch, 0.5f, -89.0f, 89.0f, "%.1f");
  ImGui::SliderFloat("Orbit sensitivity", &block.orbitSensitivity, 0.001f, 0.03f, "%.4f rad/px");
  ImGui::SliderFloat("Zoom step", &block.zoomStep, 0.5f, 0.99f, "%.3f");
  ImGui::SliderFloat("Follow smoothing", &block.followSmoothing, 0.0f, 1.0f, "%.3f s");
  ImGui::SliderFloat("Field of view", &block.fov, 20.0f, 100.0f, "%.1f deg");
  ImGui::Checkbox("Allow zoom", &block.allowZoom);
  ImGui::SameLine();
  ImGui::Checkbox("Allow orbit", &block.allowOrbit);
  ImGui::SameLine();
  ImGui::Checkbox("Mouse-look default", &block.mouseLook);
  ImGui::Checkbox("Hide objects the camera is inside", &block.insideCull);
  ImGui::SameLine();
  ImGui::Text("%u hidden", in.hiddenObjects);
  ImGui::SliderFloat("Inside margin", &block.insideCullMargin, 0.0f, 3.0f, "%.2f m");
  // This must follow every edit above, so that the rig is pulled back inside any limits narrowed
  // this frame.
  settleCameraBlock(block, rig);

  if (ImGui::Button("Save to game.json")) {
    // During a run the rig's current view is folded into the block first, so the saved defaults
    // match what is on screen.
    if (in.inRun) {
      block.distance = rig.distance;
      block.pitch = rig.pitch * kDegrees;
    }
    std::string error;
    // The outcome goes into the shared message, which stays shown under the buttons until
    // something replaces it.
    if (saveCameraToGameJson(in.dataDir, cameraBlockToSave(block, in.standsSavedCamera), &error))
      *in.message = "Saved to " + (in.dataDir / "game.json").string();
    else
      *in.message = "Save failed: " + error;
  }
  ImGui::SameLine();
  if (ImGui::Button("Reload (F5)") && in.reloadCamera) in.reloadCamera();
  if (!in.message->empty()) ImGui::TextWrapped("%s", in.message->c_str());
}

}  // namespace

void settleCameraBlock(CameraSettings& block, CameraRig& rig) {
  // The minimum distance is at least 0.5 and the maximum never falls below it, so limits of 0.2
  // and 0.3 become 0.5 and 0.5.
  block.minDistance = std::max(block.minDistance, 0.5f);
  block.maxDistance = std::max(block.maxDistance, block.minDistance);
  block.maxPitch = std::clamp(block.maxPitch, -89.0f, 89.0f);
  // Pitch limits stay within plus or minus 89 degrees, and a minimum above the maximum collapses
  // onto it, so 60 over 40 becomes 40.
  block.minPitch = block.minPitch > block.maxPitch ? block.maxPitch : std::max(block.minPitch, -89.0f);
  block.zoomStep = std::clamp(block.zoomStep, 0.5f, 0.999f);
  rig.distance = std::clamp(rig.distance, block.minDistance, block.maxDistance);
  // The rig's pitch is clamped in degrees against the block's limits, then turned back into the
  // rig's units.
  rig.pitch = std::clamp(rig.pitch * kDegrees, block.minPitch, block.maxPitch) * 0.017453294f;
  rig.fovDegrees = block.fov;
}

CameraSettings cameraBlockToSave(const CameraSettings& live, const CameraSettings* standsSavedCamera) {
  if (!standsSavedCamera) return live;
  CameraSettings block = live;
  block.distance = standsSavedCamera->distance;
  block.pitch = standsSavedCamera->pitch;
  block.minDistance = standsSavedCamera->minDistance;
  block.maxDistance = standsSavedCamera->maxDistance;
  block.minPitch = standsSavedCamera->minPitch;
  block.maxPitch = standsSavedCamera->maxPitch;
  // In the stands the live values are the stands' view, so they go to the lobby entry, while the
  // run values come from the saved run camera.
  block.lobby = {.distance = live.distance,
                 .pitch = live.pitch,
                 .minDistance = live.minDistance,
                 .maxDistance = live.maxDistance,
                 .minPitch = live.minPitch,
                 .maxPitch = live.maxPitch};
  return block;
}

float frameAverageMs(std::span<const float> frameMs) {
  // With no frames the average is 0 rather than a division by zero.
  if (frameMs.empty()) return 0.0f;
  return std::accumulate(frameMs.begin(), frameMs.end(), 0.0f) / static_cast<float>(frameMs.size());
}

float skipToBossSeconds(float seconds, float bossAtSecond, float timelineScale) {
  // With the boss at 600 s and a scale of 0.5 the target is 300 s; a clock already at 400 s stays
  // at 400.
  return std::max(seconds, bossAtSecond * timelineScale);
}

ImVec2 debugWindowPosition(const WorkArea& area) {
  // The hub's title and account line end 80 design pixels down.
  return area.at(10.0f, 10.0f + 80.0f * area.u);
}

float frameGraphHeight(float u) { return 50.0f * u; }

void drawDebugWindow(const DebugInputs& in) {
  const WorkArea area = workArea();
  ImGui::SetNextWindowPos(debugWindowPosition(area), ImGuiCond_FirstUseEver, ImVec2(0.0f, 0.0f));
  // Opaque: the screens' texts under it would show through the theme's window colour.
  ImGui::SetNextWindowBgAlpha(1.0f);
  if (ImGui::Begin("Debug (F1)")) {
    ImGui::Text("GPU %s", in.gpuName.c_str());
    const std::span<const float> ring = in.frameMs;
    const float average = frameAverageMs(ring);
    // An average of 0 shows 0 FPS instead of dividing by zero.
    ImGui::Text("%.0f FPS  %.2f ms", average > 0.0f ? 1000.0 / average : 0.0, static_cast<double>(average));
    // Until the ring has gone round it holds fewer frames, the oldest first. The label stands
    // above the graph: laid over it, the line crossed it.
    const auto oldest = ring.empty() ? 0 : static_cast<int>(in.frameIndex % ring.size());
    ImGui::TextUnformatted("frame ms");
    // The offset starts the plot at the oldest sample, and the 0 to 33 ms scale fixes the vertical
    // range, so spikes above 33 ms are cut off at the top.
    ImGui::PlotLines("##ft", ring.data(), static_cast<int>(ring.size()), oldest, nullptr, 0.0f, 33.0f,
                     ImVec2(-FLT_MIN, frameGraphHeight(area.u)));
    ImGui::Text("DAT fonts %s, server %s", in.datFonts ? "on" : "fallback", in.server.c_str());
    // The run section needs both a run in progress and a run pointer.
    if (in.inRun && in.run) drawRunSection(in);
    if (ImGui::CollapsingHeader("Camera", ImGuiTreeNodeFlags_DefaultOpen)) drawCameraSection(in);
  }
  // ImGui needs End even when Begin reports the window as collapsed.
  ImGui::End();
}

}  // namespace ve

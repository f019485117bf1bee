#include "ui/run/debug_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "gamedata/game_config.hpp"
#include "tests/support/imgui_harness.hpp"

namespace ve {
namespace {

TEST(DebugWindow, HandEditedCameraLimitsAreSettledAndTheRigPulledIn) {
  CameraSettings block;
  block.minDistance = 0.2f;
  block.maxDistance = 0.3f;
  block.minPitch = 50.0f;
  block.maxPitch = 120.0f;
  block.zoomStep = 1.5f;
  block.fov = 70.0f;
  CameraRig rig;
  rig.distance = 9.0f;
  rig.pitch = 10.0f * std::numbers::pi_v<float> / 180.0f;
  settleCameraBlock(block, rig);
  EXPECT_FLOAT_EQ(block.minDistance, 0.5f);
  EXPECT_FLOAT_EQ(block.maxDistance, 0.5f);
  EXPECT_FLOAT_EQ(block.maxPitch, 89.0f);
  EXPECT_FLOAT_EQ(block.minPitch, 50.0f);
  EXPECT_FLOAT_EQ(block.zoomStep, 0.999f);
  EXPECT_FLOAT_EQ(rig.distance, 0.5f);
  EXPECT_NEAR(rig.pitch, 50.0f * 0.017453294f, 1e-6f);
  EXPECT_FLOAT_EQ(rig.fovDegrees, 70.0f);

  // A minimum pitch above the maximum ends equal to it.
  block.minPitch = 80.0f;
  block.maxPitch = 30.0f;
  settleCameraBlock(block, rig);
  EXPECT_FLOAT_EQ(block.minPitch, 30.0f);
  EXPECT_FLOAT_EQ(block.minPitch, block.maxPitch);
  block.minPitch = -120.0f;
  settleCameraBlock(block, rig);
  EXPECT_FLOAT_EQ(block.minPitch, -89.0f);
}

TEST(DebugWindow, SavingInTheStandsKeepsTheRunCameraAndWritesTheLiveValuesAsTheLobby) {
  CameraSettings run;
  run.distance = 17.0f;
  run.pitch = 43.0f;
  CameraSettings live = run;
  // The stands put their six values into the live block.
  live.distance = 9.5f;
  live.pitch = 21.0f;
  live.minDistance = 3.0f;
  live.maxDistance = 15.0f;
  live.minPitch = 4.0f;
  live.maxPitch = 60.0f;
  live.fov = 61.0f;

  const CameraSettings outside = cameraBlockToSave(live, nullptr);
  EXPECT_EQ(outside, live);

  const CameraSettings stands = cameraBlockToSave(live, &run);
  EXPECT_FLOAT_EQ(stands.distance, 17.0f);
  EXPECT_FLOAT_EQ(stands.pitch, 43.0f);
  EXPECT_FLOAT_EQ(stands.minDistance, run.minDistance);
  EXPECT_FLOAT_EQ(stands.maxPitch, run.maxPitch);
  EXPECT_FLOAT_EQ(stands.lobby.distance, 9.5f);
  EXPECT_FLOAT_EQ(stands.lobby.pitch, 21.0f);
  EXPECT_FLOAT_EQ(stands.lobby.minDistance, 3.0f);
  EXPECT_FLOAT_EQ(stands.lobby.maxDistance, 15.0f);
  EXPECT_FLOAT_EQ(stands.lobby.minPitch, 4.0f);
  EXPECT_FLOAT_EQ(stands.lobby.maxPitch, 60.0f);
  EXPECT_FLOAT_EQ(stands.fov, 61.0f);  // the tuning beyond the six values is the live one
}

TEST(DebugWindow, SkipToBossNeverMovesTheClockBack) {
  EXPECT_FLOAT_EQ(skipToBossSeconds(10.0f, 840.0f, 1.0f), 840.0f);
  EXPECT_FLOAT_EQ(skipToBossSeconds(10.0f, 840.0f, 0.5f), 420.0f);
  EXPECT_FLOAT_EQ(skipToBossSeconds(900.0f, 840.0f, 1.0f), 900.0f);
}

// The box of the frame graph's line: the vertices drawn in the plot's line colour.
ImVec4 drawnGraph(test::ImGuiHarness& harness, std::span<const float> frameMs, uint32_t frameIndex) {
  DebugInputs in;
  in.frameMs = frameMs;
  in.frameIndex = frameIndex;
  GameConfig config;
  CameraRig rig;
  std::string message;
  in.config = &config;
  in.camera = &rig;
  in.message = &message;
  for (int i = 0; i < 2; ++i) harness.frame([&] { drawDebugWindow(in); });
  return test::colourBox(harness.lists(), ImGui::GetColorU32(ImGuiCol_PlotLines))
      .value_or(ImVec4(0, 0, 0, 0));
}

// Steady frames draw a level line across the whole graph, whether the ring has gone round or the
// frame loop hands over only the few frames recorded so far.
TEST(DebugWindow, TheFrameGraphDrawsEveryFrameItIsGivenAcrossItsWidth) {
  test::ImGuiHarness harness;
  const std::vector<float> early(5, 16.5f);
  const ImVec4 few = drawnGraph(harness, early, 5);
  ASSERT_LT(few.x, few.z) << "a line is drawn";
  EXPECT_LT(few.w - few.y, 4.0f) << "level (a line of AA width), at the frames' time";
  std::array<float, 240> ring{};
  ring.fill(16.5f);
  const ImVec4 full = drawnGraph(harness, ring, 7);
  EXPECT_LT(full.w - full.y, 4.0f);
  EXPECT_NEAR(few.x, full.x, 2.0f) << "from the graph's left edge";
  EXPECT_NEAR(few.z, full.z, 2.0f) << "to its right edge";
  EXPECT_NEAR(few.y, full.y, 1.0f);
  // Frames of no time sit on the graph's floor, lower than the steady ones.
  const ImVec4 idle = drawnGraph(harness, std::vector<float>(5, 0.0f), 5);
  EXPECT_GT(idle.y, full.y + 10.0f);
}

TEST(DebugWindow, TheFrameAverageIsTheRingsMean) {
  const std::array<float, 4> ring{10.0f, 20.0f, 0.0f, 30.0f};
  EXPECT_FLOAT_EQ(frameAverageMs(ring), 15.0f);
  EXPECT_FLOAT_EQ(frameAverageMs({}), 0.0f) << "no frames yet";
}

}  // namespace
}  // namespace ve

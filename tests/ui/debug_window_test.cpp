#include "ui/run/debug_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "gamedata/game_config.hpp"
#include "tests/support/imgui_harness.hpp"
#include "tests/support/sample_archives.hpp"
#include "tests/ui/hub_fixture.hpp"
#include "ui/legacy/ui_startup.hpp"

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

// The window first opens below the top band, where the hub draws its title and account line,
// and its frame graph grows and shrinks with the UI: 40 pixels at 720 lines, 50 at 900.
TEST(DebugWindow, OpensBelowTheTopBandWithAGraphScaledToTheWindow) {
  const struct {
    float height;
    float top;
    float graph;
  } cases[] = {{720.0f, 74.0f, 40.0f}, {900.0f, 90.0f, 50.0f}, {1080.0f, 106.0f, 60.0f}};
  for (const auto& c : cases) {
    const WorkArea area{0.0f, 0.0f, c.height * 16.0f / 9.0f, c.height, c.height / kDesignHeight};
    EXPECT_FLOAT_EQ(debugWindowPosition(area).x, 10.0f) << c.height;
    EXPECT_FLOAT_EQ(debugWindowPosition(area).y, c.top) << c.height;
    EXPECT_FLOAT_EQ(frameGraphHeight(area.u), c.graph) << c.height;
  }
  const WorkArea shifted{100.0f, 20.0f, 1600.0f, 900.0f, 1.0f};
  EXPECT_FLOAT_EQ(debugWindowPosition(shifted).x, 110.0f) << "in the work area";
  EXPECT_FLOAT_EQ(debugWindowPosition(shifted).y, 110.0f);
}

// The developer window open over the hub, with the sample set's fonts, at a display size.
struct DebugWindowOverHub : test::HubFixture {
  explicit DebugWindowOverHub(ImVec2 display) {
    std::string error;
    const std::filesystem::path folder = test::sampleArchives(VE_SAMPLE_EXE, &error);
    EXPECT_FALSE(folder.empty()) << error;
    set = std::make_unique<DatSet>(folder);
    cache = std::make_unique<DatCache>(set.get());
    EXPECT_TRUE(loadUiFonts(ui, *cache));
    ImGui::GetIO().DisplaySize = display;
    CharacterRecord tester;
    tester.id = 1;
    tester.name = "Tester";
    tester.heritage = "Aluvian";
    tester.className = "War Mage";
    roster = {tester};
    // Frames of 0 and 33 ms: the graph's line spans its whole height.
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = i % 2 ? 33.0f : 0.0f;
    in.frameMs = frames;
    in.config = &debugConfig;
    in.camera = &rig;
    in.message = &message;
    for (int frame = 0; frame < 3; ++frame) {
      harness.frame([&] {
        applyUiScale(ui);
        hub.draw(data);
        drawDebugWindow(in);
      });
    }
    window = ImGui::FindWindowByName("Debug (F1)");
  }

  std::unique_ptr<DatSet> set;
  std::unique_ptr<DatCache> cache;
  std::array<float, 240> frames{};
  GameConfig debugConfig;
  CameraRig rig;
  std::string message;
  DebugInputs in;
  ImGuiWindow* window = nullptr;
};

bool overlaps(const ImVec4& a, const ImVec4& b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; }

ImVec4 boxOf(const std::vector<test::DrawnQuad>& quads) {
  ImVec4 box(1e9f, 1e9f, -1e9f, -1e9f);
  for (const test::DrawnQuad& q : quads)
    box = ImVec4(std::min(box.x, q.min.x), std::min(box.y, q.min.y), std::max(box.z, q.max.x),
                 std::max(box.w, q.max.y));
  return box;
}

// At both window sizes the developer window stands clear of the hub's title and account line, is
// opaque over the roster, and draws its graph's label apart from the graph, the graph scaled.
TEST(DebugWindow, OverTheHubItIsOpaqueClearOfTheAccountLineAndItsGraphLabelApart) {
  for (const ImVec2 display : {ImVec2(1280, 720), ImVec2(1600, 900)}) {
    SCOPED_TRACE(display.y);
    DebugWindowOverHub scene(display);
    ASSERT_NE(scene.window, nullptr);
    const ImVec4 window(scene.window->Pos.x, scene.window->Pos.y, scene.window->Pos.x + scene.window->Size.x,
                        scene.window->Pos.y + scene.window->Size.y);
    const std::vector<const ImDrawList*> lists = scene.harness.lists();
    for (const char* text : {"Offline test mode: nothing is saved", "Velmora's Stalwarts"}) {
      const std::vector<test::DrawnQuad> line = test::textQuads(lists, text);
      ASSERT_FALSE(line.empty()) << text;
      EXPECT_FALSE(overlaps(boxOf(line), window)) << text;
    }

    // The background under the title bar: the theme's window colour at full alpha.
    const ImU32 opaque = ImGui::GetColorU32(ImGuiCol_WindowBg) | IM_COL32_A_MASK;
    bool background = false;
    for (const test::DrawnQuad& q : test::quadsOf(*scene.window->DrawList)) {
      background |= q.colour == opaque && q.min.x <= window.x + 1.0f && q.max.x >= window.z - 1.0f &&
                    q.max.y >= window.w - 1.0f;
    }
    EXPECT_TRUE(background) << "opaque";

    const std::vector<test::DrawnQuad> label = test::textQuads({scene.window->DrawList}, "frame ms");
    ASSERT_FALSE(label.empty());
    const std::optional<ImVec4> graph =
        test::colourBox({scene.window->DrawList}, ImGui::GetColorU32(ImGuiCol_PlotLines));
    ASSERT_TRUE(graph);
    EXPECT_FALSE(overlaps(boxOf(label), *graph)) << "the label apart from the graph";
    // The line spans the graph, 50 design pixels high, inside its frame's padding, the width of a
    // line more or less.
    const float inside = 50.0f * display.y / kDesignHeight - 2.0f * ImGui::GetStyle().FramePadding.y;
    EXPECT_NEAR(graph->w - graph->y, inside, 2.0f);
  }
}

}  // namespace
}  // namespace ve

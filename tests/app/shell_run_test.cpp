// A Shell over the sample archives and the shipped rules on the recording back end: a run started
// headless on a generated map, stepped frame by frame, and its frame drawn in order, with a watched
// bout's projectiles in the stands; and the menus' backdrop and creation inset.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/lobby_link.hpp"
#include "net/server_api.hpp"
#include "platform/clock.hpp"
#include "platform/gfx_frame.hpp"
#include "platform/gfx_recording.hpp"
#include "tests/app/shell_world.hpp"
#include "tests/support/temp_folder.hpp"
#include "ui/legacy/char_screen_data.hpp"

namespace ve {
namespace {

constexpr double kStep = 1.0 / 60.0;

class ShellRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(world_.buildOnSampleSet(nullptr, error)) << error;
  }
  void frame(double dt = kStep, const RunKeys& keys = {}) { world_.frame(dt, keys); }

  test::ShellWorld world_;
  Shell& shell_ = world_.shell;
  LaunchOptions& options_ = world_.options;
  Simulation& simulation_() { return *world_.simulation; }
  ModelRenderer& modelRenderer_ = world_.modelRenderer;
};

TEST_F(ShellRunTest, StartRunGeneratesTheMapBuildsTheSceneAndMakesARunInPlay) {
  options_.god = true;
  const CharacterRecord wanderer = shell_.context.makeCharacter("Wanderer");
  EXPECT_FALSE(wanderer.heritage.empty()) << "the sample character-generation table holds the class template";
  shell_.startRun(wanderer, 4242);
  ASSERT_TRUE(shell_.session.run());
  EXPECT_TRUE(shell_.inRun());
  EXPECT_EQ(shell_.session.seed(), 4242u);
  EXPECT_EQ(shell_.session.character().name, "Wanderer");
  EXPECT_EQ(shell_.session.startedCharacter(), &shell_.session.character());
  EXPECT_EQ(shell_.session.run()->state, kRunPlaying);
  EXPECT_EQ(shell_.session.run()->god, 1);
  EXPECT_FLOAT_EQ(shell_.session.run()->seconds, 0.0f);
  EXPECT_FLOAT_EQ(shell_.session.setup().timelineScale, 1.0f);
  EXPECT_EQ(shell_.session.map().seed, 4242u);
  EXPECT_GT(shell_.session.map().size, 0);
  EXPECT_GT(shell_.session.mapGenMs(), 0.0);
  const int32_t perSide = (shell_.session.map().size + 63) / 64;
  EXPECT_EQ(world_.scene->terrain().chunks.size(), static_cast<size_t>(perSide * perSide));
  EXPECT_FLOAT_EQ(simulation_().playerX, shell_.session.map().spawnX);
  EXPECT_FLOAT_EQ(simulation_().playerZ, shell_.session.map().spawnZ);
  EXPECT_NE(shell_.session.playerModel(), nullptr);
  EXPECT_TRUE(shell_.session.cameraSnapping());
  EXPECT_FALSE(shell_.session.finished());
  // Chests, lifestones and shrines come from the map's placements.
  size_t chests = 0;
  for (const Placement& p : shell_.session.map().placements) chests += p.category == PlacementCategory::Chest;
  EXPECT_EQ(shell_.session.setup().chests.size(), chests);
  // The props the map placed are in the scene.
  size_t placed = 0;
  for (const SceneModel& entry : world_.scene->models()) placed += entry.placed.size();
  EXPECT_GT(placed, 0u);
}

TEST_F(ShellRunTest, SkipToAndRunMinutesSetTheStartingClockAndANewRunReplacesTheOld) {
  struct Case {
    float runMinutes, skipTo, clock;
  };
  for (const Case c : {Case{15.0f, 120.0f, 120.0f}, Case{30.0f, 120.0f, 240.0f}, Case{0.0f, 120.0f, 4.0f},
                       Case{15.0f, -1.0f, 0.0f}, Case{15.0f, 1e30f, 2300.0f}}) {
    options_.runMinutes = c.runMinutes;
    options_.skipTo = c.skipTo;
    const ve::Run* before = shell_.session.run();
    shell_.startRun(shell_.context.makeCharacter("Wanderer"), 7);
    ASSERT_TRUE(shell_.session.run());
    if (before) {
      EXPECT_NE(shell_.session.run(), before);
    }
    // Never past the run's end: 900 s and the 1400 / 60 minutes the overtime's alive cap grows.
    EXPECT_NEAR(shell_.session.run()->seconds, c.clock, 1e-2f) << c.runMinutes << " " << c.skipTo;
  }
}

TEST_F(ShellRunTest, FramesFeedFixedStepsAndTheCameraFollows) {
  shell_.startRun(shell_.context.makeCharacter("Wanderer"), 99);
  frame(0.05);  // three whole steps, a third of a step left over
  EXPECT_NEAR(shell_.session.run()->seconds, 3.0f / 60.0f, 1e-4f);
  EXPECT_NEAR(shell_.session.pacing().alpha, (0.05 - 3 * kStep) * 60.0, 1e-3);
  EXPECT_FALSE(shell_.session.cameraSnapping());
  EXPECT_FLOAT_EQ(shell_.session.camera().targetX, shell_.session.frame().drawnX);
  EXPECT_FLOAT_EQ(shell_.session.camera().targetY, shell_.session.frame().drawnY);
  EXPECT_FLOAT_EQ(shell_.session.camera().targetZ, shell_.session.frame().drawnZ + 1.2f);

  // Walking forward moves the player away from the camera's eye.
  const float startX = simulation_().playerX, startZ = simulation_().playerZ;
  shell_.session.camera().yaw = 0.0f;  // the eye lies towards +x, so forward is -x
  for (int i = 0; i < 30; ++i) frame(kStep, {.forward = true});
  EXPECT_LT(simulation_().playerX, startX - 1.0f);
  EXPECT_NEAR(simulation_().playerZ, startZ, 0.5f);

  // A slow frame adds at most 0.1 s at time scale 10: 8 steps, the rest dropped.
  shell_.session.useTimeScale(10.0f);
  const float before = shell_.session.run()->seconds;
  frame(0.1);
  EXPECT_NEAR(shell_.session.run()->seconds - before, 8.0f / 60.0f, 1e-4f);
  EXPECT_EQ(shell_.session.pacing().stepAccumulator, 0.0);
}

TEST_F(ShellRunTest, AnEndedRunStaysInItsEndStateAndCountsItsTime) {
  options_.endAfter = 0.05f;
  shell_.startRun(shell_.context.makeCharacter("Wanderer"), 5);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(shell_.session.run()->state, kRunDying);
  EXPECT_GT(shell_.session.pacing().dyingSeconds, 0.0f);
  EXPECT_FLOAT_EQ(shell_.session.pacing().endSeconds, shell_.session.pacing().dyingSeconds);
  EXPECT_EQ(shell_.session.pacing().alpha, 1.0f);
  const float clock = shell_.session.run()->seconds;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(shell_.session.run()->state, kRunDying);
  EXPECT_TRUE(shell_.inRun());
  EXPECT_NEAR(shell_.session.run()->seconds, clock, 0.5f);
}

TEST_F(ShellRunTest, TheRunFrameDrawsSceneCreaturesStaticsAndThePlayerInOrder) {
  options_.bench = "bench.txt";  // the bench's top-ups fill the run with creatures, bolts and gems
  options_.god = true;
  shell_.startRun(shell_.context.makeCharacter("Wanderer"), 11);
  for (int i = 0; i < 30; ++i) frame();
  const gfx::Frame& recorded = gfx::recording().lastFrame;
  ASSERT_FALSE(recorded.draws.empty());
  // The clear is the biome's fog colour.
  EXPECT_EQ(recorded.views[0].clearRgba, 0xC1C6DBFFu);

  std::vector<gfx::Draw> draws = recorded.draws;
  std::sort(draws.begin(), draws.end(),
            [](const gfx::Draw& a, const gfx::Draw& b) { return a.sequence < b.sequence; });
  const auto isModel = [&](const gfx::Draw& d) { return d.program == modelRenderer_.program; };
  const auto additive = [](const gfx::Draw& d) { return (d.state & gfx::kStateBlendMask) != 0; };
  // Terrain chunks come first.
  EXPECT_EQ(draws.front().program, world_.scene->terrain().program);
  EXPECT_GT(shell_.session.frame().sceneStats.chunksDrawn, 0);
  // The player is the last submit, opaque, after the creature batches.
  ASSERT_TRUE(isModel(draws.back()));
  EXPECT_FALSE(additive(draws.back()));
  EXPECT_EQ(draws.back().instances.num, 1u);
  size_t lastCreature = 0;
  const size_t creatureModels = shell_.session.models().creatureModels.size();
  for (size_t i = 0; i < draws.size(); ++i)
    if (isModel(draws[i]) && draws[i].instances.num > 1) lastCreature = std::max(lastCreature, i);
  EXPECT_LT(lastCreature, draws.size() - 1);
  EXPECT_GT(creatureModels, 0u);
  // The creature batches carry the horde the bench keeps topped up.
  size_t creatures = 0;
  for (const auto& list : shell_.session.frame().creatures) creatures += list.size();
  EXPECT_GT(creatures, 0u);
  EXPECT_GT(shell_.session.frame().crowdMs, 0.0);
}

TEST_F(ShellRunTest, SpellBoltsGlowThroughTheirSpriteModels) {
  for (const AbilityDef& ability : world_.config.abilities) {
    if (ability.sprite == 0) continue;
    EXPECT_NE(world_.caches->preloadModel(ability.sprite), nullptr) << ability.key;
    EXPECT_TRUE(shell_.session.spriteModels().count(ability.sprite)) << ability.key;
  }
  options_.god = true;
  shell_.startRun(shell_.context.makeCharacter("Wanderer"), 11);
  // The starting fire bolt flies once creatures come near; a few seconds of play are enough.
  const auto boltInFlight = [&] {
    const ProjectilePool& pool = shell_.session.run()->projectiles;
    for (size_t i = 0; i < pool.size(); ++i)
      if (pool.hostile[i] == 0 && world_.config.abilities.at(pool.ability[i]).sprite != 0) return true;
    return false;
  };
  for (int i = 0; i < 1200 && !boltInFlight(); ++i) frame();
  ASSERT_TRUE(boltInFlight());
  size_t glowing = 0;
  for (const gfx::Draw& d : gfx::recording().lastFrame.draws)
    glowing +=
        d.program == modelRenderer_.program && (d.state & gfx::kStateBlendMask) != 0 ? d.instances.num : 0;
  EXPECT_GT(glowing, 0u);
}

TEST_F(ShellRunTest, AWatchedBoutsProjectilesJoinTheStandsFrameWhileItsSnapshotIsFresh) {
  shell_.startRun(shell_.context.makeCharacter("Wanderer"), 11);
  frame();
  uint8_t ability = 0;
  while (ability < world_.config.abilities.size() && world_.config.abilities[ability].sprite == 0) ++ability;
  ASSERT_LT(ability, world_.config.abilities.size());
  const AbilityDef& row = world_.config.abilities[ability];
  // One bolt above the player, where the camera looks; both fighters hidden.
  LobbyLink link;
  link.showBout = true;
  BoutSnapshot snapshot;
  for (FighterState& fighter : snapshot.fighters) fighter.flags = 4;
  snapshot.projectiles.push_back({.x = shell_.session.frame().drawnX,
                                  .y = shell_.session.frame().drawnY,
                                  .z = shell_.session.frame().drawnZ + 1.0f,
                                  .direction = 0.5f,
                                  .ability = ability,
                                  .flag = 0});
  const double now = 100.0;
  link.snapshots.push_back({now, snapshot});
  const auto sprites = [&](bool inStands, LobbyLink* watched) {
    shell_.context.objects.lobbyLink = watched;
    shell_.renderRun(inStands, now);
    gfx::frame();
    shell_.context.objects.lobbyLink = nullptr;
    const StaticInstanceLists& statics = shell_.session.frame().statics;
    const auto list = statics.find(row.sprite);
    return list == statics.end() ? size_t{0} : list->second.size();
  };
  const size_t own = sprites(false, nullptr);  // the run's own bolts, if any
  EXPECT_EQ(sprites(true, &link), own + row.trail + 1);
  EXPECT_EQ(sprites(false, &link), own) << "only in the stands";
  link.snapshots.front().time = now - 1.5;
  EXPECT_EQ(sprites(true, &link), own) << "a stale snapshot is not drawn";
  link.snapshots.front().time = now;
  link.showBout = false;
  EXPECT_EQ(sprites(true, &link), own) << "no bout shown";
}

// The model draws of the last submitted frame, in submission order.
std::vector<gfx::Draw> modelDraws(const ModelRenderer& models) {
  std::vector<gfx::Draw> draws;
  for (const gfx::Draw& d : gfx::recording().lastFrame.draws)
    if (d.program == models.program) draws.push_back(d);
  std::sort(draws.begin(), draws.end(),
            [](const gfx::Draw& a, const gfx::Draw& b) { return a.sequence < b.sequence; });
  return draws;
}

TEST_F(ShellRunTest, TheMenuBackdropShowsThePortalAndTheHubsCharacter) {
  shell_.setupMenus();
  shell_.menus.storeCharacter(shell_.context.makeCharacter("Ann"));
  const auto menuFrame = [&] {
    shell_.renderMenuFrame(1.0f, 1.0f);
    gfx::frame();
    return modelDraws(modelRenderer_);
  };
  const BakedModel* portal = world_.caches->preloadModel(world_.config.portal.setup);
  ASSERT_NE(portal, nullptr);

  // The hub without a selection: the portal alone, without fog.
  shell_.menus.showScreen(Screen::Hub);
  std::vector<gfx::Draw> draws = menuFrame();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].vertices.handle.idx, portal->vertexBuffer.idx);
  EXPECT_EQ(modelRenderer_.fogParams[0], 0.0f);

  // A selected character stands in front of it, in the selected character's own look.
  shell_.menus.selectCharacter(0);
  draws = menuFrame();
  ASSERT_EQ(draws.size(), 2u);
  const std::shared_ptr<const BakedModel> look = world_.caches->previewForCharacter(shell_.menus.roster()[0]);
  ASSERT_TRUE(look);
  EXPECT_EQ(draws[1].vertices.handle.idx, look->vertexBuffer.idx);
  EXPECT_EQ(draws[1].instances.num, 1u);

  // A character of an unknown heritage falls back to the hub's preview model.
  CharacterRecord stranger = shell_.menus.roster()[0];
  stranger.heritage = "Nowhere";
  shell_.menus.storeCharacter(stranger);
  draws = menuFrame();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].vertices.handle.idx,
            world_.caches->buildPlayerModel(kFallbackSetupId)->vertexBuffer.idx);

  // Character select draws nothing behind its screen when no login is needed.
  shell_.menus.showScreen(Screen::Select);
  EXPECT_TRUE(menuFrame().empty());
}

TEST_F(ShellRunTest, TheLoginOverlayShowsTheBackdropAndNoCreationInset) {
  shell_.setupMenus();
  shell_.menus.storeCharacter(shell_.context.makeCharacter("Ann"));
  shell_.menus.selectCharacter(0);
  CharScreenData screens;
  screens.heritages = &world_.tables.heritages;
  shell_.context.objects.charScreens = &screens;
  shell_.menus.creation().previewRect = {100.0f, 100.0f, 400.0f, 500.0f};  // as the creation screen records it
  const auto menuFrame = [&] {
    shell_.renderMenuFrame(1.0f, 1.0f);
    gfx::frame();
    return modelDraws(modelRenderer_);
  };
  const auto onView = [](const std::vector<gfx::Draw>& draws, gfx::ViewId view) {
    return std::count_if(draws.begin(), draws.end(), [view](const gfx::Draw& d) { return d.view == view; });
  };

  // The creation screen alone: its inset, no backdrop.
  shell_.menus.showScreen(Screen::Creation);
  std::vector<gfx::Draw> draws = menuFrame();
  EXPECT_EQ(onView(draws, kViewOverlay), 1);
  EXPECT_EQ(onView(draws, kViewScene), 0);
  // A rectangle that covers no pixel's centre draws nothing, not into the last frame's inset.
  for (const std::array<float, 4> thin : {std::array<float, 4>{100.0f, 100.0f, 100.5f, 500.0f},
                                          std::array<float, 4>{100.0f, 100.6f, 400.0f, 101.4f}}) {
    shell_.menus.creation().previewRect = thin;
    EXPECT_EQ(onView(menuFrame(), kViewOverlay), 0) << thin[2] << " " << thin[3];
  }
  // A layout may place the inset anywhere a float holds: the view's rectangle saturates at what
  // it can hold instead of overflowing or wrapping.
  struct Wide {
    std::array<float, 4> rect;
    gfx::Rect view;
  };
  for (const Wide& wide : {Wide{{100.0f, 100.0f, 3e9f, 5e9f}, {100, 100, 65535, 65535}},
                           Wide{{-3e9f, -1e30f, 70000.0f, 300.0f}, {0, 0, 65535, 65535}},
                           Wide{{70000.0f, 100.0f, 70100.0f, 200.0f}, {65535, 100, 100, 100}}}) {
    shell_.menus.creation().previewRect = wide.rect;
    EXPECT_EQ(onView(menuFrame(), kViewOverlay), 1) << wide.rect[2];
    EXPECT_EQ(gfx::recording().lastFrame.views[kViewOverlay].rect, wide.view) << wide.rect[2];
  }
  shell_.menus.creation().previewRect = {100.0f, 100.0f, 400.0f, 500.0f};

  // A service without a session: the login overlay stands over the backdrop on any screen, and
  // the creation screen is not drawn, so the rectangle it left behind shows nothing.
  test::TempFolder folder;
  ServerApi api(ServerConfig{}, folder.path(),
                [](const HttpRequest&) { return HttpResult{false, 0, "", "offline", 0.0}; });
  shell_.context.objects.serverApi = &api;
  EXPECT_TRUE(shell_.menus.loginNeeded());
  for (const Screen screen : {Screen::Select, Screen::Creation}) {
    shell_.menus.showScreen(screen);
    draws = menuFrame();
    EXPECT_EQ(onView(draws, kViewScene), 2) << static_cast<int>(screen);  // the portal and the character
    EXPECT_EQ(onView(draws, kViewOverlay), 0) << static_cast<int>(screen);
  }
  shell_.context.objects.serverApi = nullptr;
}

}  // namespace
}  // namespace ve

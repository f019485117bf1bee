// The run's interface drawn in a headless Dear ImGui frame: the HUD's lines, clicks on level-up
// and chest cards, and the results panel's texts and buttons.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "ui/run/choice_cards.hpp"
#include "ui/run/results_panel.hpp"
#include "ui/run/run_hud.hpp"
#include "app/key_actions.hpp"
#include "app/shell.hpp"
#include "net/server_api.hpp"
#include "run/run.hpp"
#include "tests/run/run_fixtures.hpp"
#include "tests/ui/ui_fixture.hpp"
#include "ui/legacy/ui_startup.hpp"

namespace ve {
namespace {

// Glyph quads carry no spaces, so texts are compared without them.
bool shows(const std::string& drawn, std::string text) {
  std::erase(text, ' ');
  return drawn.find(text) != std::string::npos;
}

class RunScreensTest : public test::UiFixture {
 protected:
  void SetUp() override {
    open();
    rules_ = test::quietRules();
    AbilityDef bolt;
    bolt.key = "bolt";
    bolt.spells = {27};
    bolt.startUnlocked = true;
    AbilityDef ward = bolt;
    ward.key = "ward";
    ward.startUnlocked = false;
    rules_.abilities = {bolt, ward};
    world_ = std::make_unique<test::RunWorld>(rules_, RunSetup{});
    sources_ = {.config = &world_->rules, .rules = &progression_, .tables = &tables_, .character = nullptr};
  }
  ve::Run& run() { return *world_->run; }
  // A shell over this fixture's rules and simulation.
  void bind(Shell& shell) {
    shell.context.objects.options = &options_;
    shell.context.objects.gameConfig = &world_->rules;
    shell.context.objects.rules = &progression_;
    shell.context.objects.legacyTables = &tables_;
    shell.context.objects.simulation = &world_->sim();
  }
  // Auto-sized windows are measured in a hidden first frame; the second shows them.
  std::string frameText(const std::function<void()>& draw) {
    imgui_->frame(draw);
    imgui_->frame(draw);
    return test::drawnText(imgui_->lists());
  }

  GameConfig rules_;
  LaunchOptions options_;
  ProgressionRules progression_;
  LegacyTables tables_;
  std::unique_ptr<test::RunWorld> world_;
  AbilityIconSources sources_;
  std::unique_ptr<ServerApi> serverApi_;
};

TEST_F(RunScreensTest, HudShowsLevelClockKillsAndWave) {
  run().seconds = 61.5f;
  run().kills = 7;
  const std::string text = frameText([&] { drawRunHud(ui_, {.run = &run(), .sources = sources_}); });
  EXPECT_TRUE(shows(text, "Level 1")) << text;
  EXPECT_TRUE(shows(text, "01:01")) << text;  // no tiers: elapsed time
  EXPECT_TRUE(shows(text, "Kills 7")) << text;
  EXPECT_TRUE(shows(text, "Wave 0")) << text;  // no waves at all
  EXPECT_FALSE(shows(text, "Overtime")) << text;
  EXPECT_FALSE(shows(text, "Giant")) << text;
}

TEST_F(RunScreensTest, ClickingALevelUpCardChoosesIt) {
  run().state = kRunLevelUp;
  run().pendingLevelUps = 1;
  LevelUpChoice keep;
  keep.type = LevelUpChoice::kAttribute;
  keep.attribute = 0;
  LevelUpChoice learn;
  learn.type = LevelUpChoice::kNewAbility;
  learn.ability = 1;
  run().choices = {keep, learn};
  const int32_t before = run().abilityLevels[1];
  const auto draw = [&] { applyRunCommand(run(), choiceCommand(drawChoiceCards(ui_, run(), sources_, 0.0))); };
  const std::string text = frameText(draw);
  EXPECT_TRUE(shows(text, "Choose one  (1, 2, 3 or click)")) << text;
  EXPECT_TRUE(shows(text, "Strength")) << text;
  EXPECT_TRUE(shows(text, "New ability, level I")) << text;
  EXPECT_TRUE(shows(text, "Free  (5 of 5 left this run)")) << text;
  // Two cards, 300 x 190 u at 900 px high: the second card's centre.
  const float x = (1600.0f - (2 * 324.0f - 24.0f)) / 2.0f + 324.0f + 150.0f;
  imgui_->click(ImVec2(x, 450.0f), draw);
  EXPECT_EQ(run().state, kRunPlaying);
  EXPECT_EQ(run().abilityLevels[1], before + 1);
}

TEST_F(RunScreensTest, AnUnknownChestItemStillTakesAndClosesTheChest) {
  run().state = kRunChest;
  run().chestTaken = -1;
  run().chestOffer = {0xDEAD, 0xBEEF, 0xF00D};
  const auto draw = [&] { applyRunCommand(run(), choiceCommand(drawChoiceCards(ui_, run(), sources_, 0.0))); };
  const std::string text = frameText(draw);
  EXPECT_TRUE(shows(text, "Treasure Chest")) << text;
  EXPECT_TRUE(shows(text, "Regular")) << text;
  EXPECT_TRUE(shows(text, "Unknown item")) << text;
  EXPECT_TRUE(shows(text, "New")) << text;
  // The first card's centre: 250 x 300 u cards, 280 u apart.
  imgui_->click(ImVec2((1600.0f - 810.0f) / 2.0f + 125.0f, 450.0f), draw);
  EXPECT_EQ(run().state, kRunPlaying);
  ASSERT_EQ(run().rewards.items.size(), 1u);
  EXPECT_EQ(run().rewards.items[0], 0xDEADu);
}

TEST_F(RunScreensTest, RerollAndSkipStayReachableAfterAClickOnTheOverlay) {
  for (const uint8_t state : {kRunLevelUp, kRunChest}) {
    run().state = state;
    run().chestTaken = -1;
    run().chestOffer = {0xDEAD, 0xBEEF, 0xF00D};
    run().pendingLevelUps = 1;
    LevelUpChoice keep;
    keep.type = LevelUpChoice::kAttribute;
    run().choices = {keep};
    run().paidChoices = 0;
    // A window made before the cards, as the debug window opened earlier.
    bool earlierClicked = false;
    const auto draw = [&] {
      ImGui::SetNextWindowPos(ImVec2(20.0f, 20.0f));
      ImGui::Begin("##earlier", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize);
      earlierClicked |= ImGui::Button("Earlier", ImVec2(100.0f, 40.0f));
      ImGui::End();
      applyRunCommand(run(), choiceCommand(drawChoiceCards(ui_, run(), sources_, 0.0)));
    };
    frameText(draw);
    // Empty space of the full-screen overlay, away from every card.
    imgui_->click(ImVec2(40.0f, 860.0f), draw);
    EXPECT_EQ(run().paidChoices, 0) << int{state};
    imgui_->frame(draw);
    const std::optional<ImVec2> reroll = test::textCentre(imgui_->lists(), "Reroll");
    ASSERT_TRUE(reroll) << int{state};
    imgui_->click(*reroll, draw);
    EXPECT_EQ(run().paidChoices, 1) << "the reroll button took the click, " << int{state};
    EXPECT_EQ(run().state, state);
    imgui_->click(ImVec2(20.0f + 8.0f + 50.0f, 20.0f + 8.0f + 20.0f), draw);
    EXPECT_TRUE(earlierClicked) << int{state};
  }
}

TEST_F(RunScreensTest, AMinimisedWindowDrawsNoInterface) {
  Shell shell;
  bind(shell);
  run().state = kRunLevelUp;
  run().pendingLevelUps = 1;
  run().choices = {LevelUpChoice{}};
  shell.showAdoptedRun(std::move(world_->run));
  shell.context.loop.debugOpen = true;
  pushStatus(shell.context.statusList, "Welcome back", 1.0f);

  // The platform back end reports a minimised window as a display of 0 x 0.
  test::ImGuiHarness minimised(ImVec2(0.0f, 0.0f));
  for (int frame = 0; frame < 2; ++frame) {
    minimised.frame([&] {
      applyUiScale(ui_);
      shell.frameInterface(ui_, serverApi_, 1.0f / 60.0f, 0.0, "", RenderTimings{});
    });
  }
  EXPECT_TRUE(minimised.lists().empty());
  // The frame's work goes on without drawing.
  ASSERT_EQ(shell.context.statusList.size(), 1u);
  EXPECT_NEAR(shell.context.statusList[0].seconds, 1.0f - 2.0f / 60.0f, 1e-5f);
}

// A few frames into the loop the debug window's graph shows those frames across its width, not
// a line along its floor for the frames the ring has not recorded yet.
TEST_F(RunScreensTest, TheDebugGraphShowsTheFirstFramesRecorded) {
  Shell shell;
  bind(shell);
  shell.showAdoptedRun(std::move(world_->run));
  shell.context.loop.debugOpen = true;
  for (int frame = 0; frame < 3; ++frame) {
    shell.context.loop.frameMs.record(16.5f);
    imgui_->frame([&] {
      applyUiScale(ui_);
      shell.frameInterface(ui_, serverApi_, 1.0f / 60.0f, 0.0, "", RenderTimings{});
    });
  }
  const ImGuiWindow* window = ImGui::FindWindowByName("Debug (F1)");
  ASSERT_NE(window, nullptr);
  const std::optional<ImVec4> line =
      test::colourBox({window->DrawList}, ImGui::GetColorU32(ImGuiCol_PlotLines));
  ASSERT_TRUE(line) << "the graph draws a line";
  EXPECT_LT(line->w - line->y, 4.0f) << "steady frames make a level line";
  EXPECT_GT(line->z - line->x, window->Size.x * 0.5f) << "across the graph";
}

TEST_F(RunScreensTest, ResultsPanelOfADeathWithNothingFound) {
  run().state = kRunDying;
  const ResultsInputs dying{.run = &run(), .rules = &progression_, .deathClock = 2.0f};
  ResultsAction action = ResultsAction::None;
  const std::string text = frameText([&] { action = drawResultsPanel(ui_, dying); });
  EXPECT_TRUE(shows(text, "You have died.")) << text;
  EXPECT_TRUE(shows(text, "Rewards kept (half of each find survives death)")) << text;
  EXPECT_TRUE(shows(text, "Nothing this time.")) << text;
  EXPECT_TRUE(shows(text, "Return to hub")) << text;
  EXPECT_EQ(action, ResultsAction::None);
  // Two seconds after death the buttons do not answer yet.
  const ImGuiWindow* window = ImGui::FindWindowByName("##results");
  ASSERT_NE(window, nullptr);
  imgui_->click(ImVec2(window->Pos.x + 14.0f + 75.0f, window->Pos.y + window->Size.y - 12.0f - 16.0f),
                [&] { action = drawResultsPanel(ui_, dying); });
  EXPECT_EQ(action, ResultsAction::None);

  // Under 1.5 s of dying nothing is drawn at all.
  const ResultsInputs early{.run = &run(), .rules = &progression_, .deathClock = 1.0f};
  EXPECT_FALSE(shows(frameText([&] { drawResultsPanel(ui_, early); }), "You have died."));
}

TEST_F(RunScreensTest, PlayAgainAnswersOnAWonRun) {
  run().state = kRunWon;
  RunRewards banked;
  banked.skillTokens = 2;
  const std::string note = "Run saved. Your Pit build is level 3.";
  ResultsInputs won{.run = &run(), .rules = &progression_, .runFinished = true, .bankedRewards = &banked,
                    .resultNote = &note, .quick = true};
  ResultsAction action = ResultsAction::None;
  const auto draw = [&] {
    const ResultsAction now = drawResultsPanel(ui_, won);
    if (now != ResultsAction::None) action = now;
  };
  const std::string text = frameText(draw);
  EXPECT_TRUE(shows(text, "You escaped through the portal!")) << text << text;
  EXPECT_TRUE(shows(text, "Skill unlock tokens: 2")) << text;
  EXPECT_TRUE(shows(text, note)) << text;
  EXPECT_TRUE(shows(text, "Quit")) << text;
  // The panel is centred and 520 u wide: "Play again" sits at its left under the text.
  imgui_->frame(draw);
  const ImGuiWindow* window = ImGui::FindWindowByName("##results");
  ASSERT_NE(window, nullptr);
  const ImVec2 button(window->Pos.x + 14.0f + 75.0f, window->Pos.y + window->Size.y - 12.0f - 16.0f);
  imgui_->click(button, draw);
  EXPECT_EQ(action, ResultsAction::PlayAgain);
}

}  // namespace
}  // namespace ve

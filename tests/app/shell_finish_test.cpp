// The end of a horde run on a Shell over the sample archives: loot and statistics banked once,
// the roster entry replaced or appended, the Pit build kept, and the run posted to the loopback
// game service with its reply replacing the roster entry.
#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <nlohmann/json.hpp>
#include <tuple>

#include "ui/run/results_text.hpp"
#include "gamedata/character_json.hpp"
#include "gamedata/clone_snapshot_json.hpp"
#include "tests/app/shell_world.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/imgui_harness.hpp"
#include "tests/support/temp_folder.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {
namespace {

// Each test gets a ShellWorld built over the sample set. shell_ is a reference into that world, so
// world_ must be declared before it. goOnline adds a loopback service and a logged-in api.
class ShellFinishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(world_.buildOnSampleSet(nullptr, error)) << error;
  }

  // A run of `character` that ended: won with its boss killed, or died.
  void endRun(const CharacterRecord& character, bool won) {
    // Seed 99 starts the run. The replay test later expects replaySeed(99) from it.
    shell_.startRun(character, 99);
    ASSERT_TRUE(shell_.session.run());
    // These fixed numbers are what the banking tests check: 40 kills, 321 s, 2 skill tokens and
    // 500 pyreals spent.
    ve::Run& run = *shell_.session.run();
    run.kills = 40;
    run.seconds = 321.0f;
    run.rewards.skillTokens = 2;
    run.pyrealsSpent = 500;
    run.bossSpawned = 1;
    // A boss has spawned. bossActive 0 on a win counts it as killed, while a death leaves it
    // active, so no boss kill is counted.
    run.bossActive = won ? 0 : 1;
    run.state = won ? kRunWon : kRunDying;
  }

  void goOnline() {
    service_ = std::make_unique<test::TestService>();
    service_->addAccount("ann", "password1");
    const ServerConfig config = test::configFor(*service_);
    // The api keeps its files in a "save" folder under the test's temporary folder.
    api_ = std::make_unique<ServerApi>(config, folder_.path() / "save", test::trustingTransport(config, *service_));
    std::string password = "password1";
    bool done = false;
    // Any reply ends the wait. Later tests rely on the requests that follow, not on this reply.
    api_->login("ann", password, false, [&](const ApiReply&) { done = true; });
    ASSERT_TRUE(test::pumpUntil(*api_, [&] { return done; }));
    // From here the shell's finishRun posts runs to the service.
    shell_.context.objects.serverApi = api_.get();
  }

  CharacterRecord serviceCharacter() {
    CharacterRecord made;
    bool done = false;
    // The character is made straight through the api, not through the menus, so the test holds the
    // service's record and its id.
    api_->enqueue("POST", "/v1/characters",
                  nlohmann::json{{"name", "Runner"}, {"heritage", world_.tables.heritages.at(0).name},
                                 {"class", world_.config.classTemplate}}
                      .dump(),
                  [&](const ApiReply& reply) {
                    // The record is parsed inside the callback and filled in before pumpUntil
                    // returns.
                    EXPECT_TRUE(parseCharacterRecord(reply.body, made)) << reply.status << " " << reply.body;
                    done = true;
                  },
                  true);
    EXPECT_TRUE(test::pumpUntil(*api_, [&] { return done; }));
    return made;
  }

  test::TempFolder folder_;
  test::ShellWorld world_;
  Shell& shell_ = world_.shell;
  std::unique_ptr<test::TestService> service_;
  std::unique_ptr<ServerApi> api_;
};

TEST_F(ShellFinishTest, OfflineTheRewardsAndStatisticsAreBankedOnceAndTheRosterEntryReplaced) {
  CharacterRecord hero = shell_.context.makeCharacter("Hero");
  hero.id = 7;
  // The run spent 500 against 120 held, so the banked amount is clamped to 0 rather than going
  // negative.
  hero.pyreals = 120;  // less than the run spent
  shell_.menus.useRoster({hero});
  // This note, left over from an earlier run, must be cleared by the finish.
  shell_.session.setResultNote("an old run's line");
  endRun(hero, true);

  // finishRun is called three times, but the counters show a single banking: one run and 2 extra
  // skill tokens.
  shell_.session.finishRun();
  shell_.session.finishRun();
  shell_.session.finishRun();
  EXPECT_TRUE(shell_.session.finished());
  EXPECT_EQ(shell_.session.bankedRewards().skillTokens, 2);
  const CharacterRecord& banked = shell_.session.character();
  EXPECT_EQ(banked.runs, 1);
  EXPECT_EQ(banked.victories, 1);
  EXPECT_EQ(banked.bossKills, 1);
  EXPECT_EQ(banked.totalKills, 40u);
  EXPECT_FLOAT_EQ(banked.bestSeconds, 321.0f);
  EXPECT_EQ(banked.pyreals, 0);  // never below 0
  EXPECT_EQ(banked.skillTokens, hero.skillTokens + 2);
  ASSERT_EQ(shell_.menus.roster().size(), 1u);
  // The roster entry with id 7 is replaced by the banked record, not added to.
  EXPECT_EQ(shell_.menus.roster()[0], banked);
  // The build reached is kept for the Pit, and no old line stands beside this run's rewards.
  CloneSnapshot kept;
  EXPECT_TRUE(parseCloneSnapshot(banked.lastBuild.text(), kept)) << banked.lastBuild.text();
  EXPECT_EQ(kept.name, "Hero");
  EXPECT_EQ(shell_.session.resultNote(), "");
}

TEST_F(ShellFinishTest, ADeathBeforeTheBossDiedCountsOnlyTheRunAndAnUnstoredCharacterIsAppended) {
  CharacterRecord other = shell_.context.makeCharacter("Other");
  other.id = 3;
  shell_.menus.useRoster({other});
  // A character with id 0 matches no roster entry, so it is appended after Other.
  CharacterRecord fresh = shell_.context.makeCharacter("Fresh");  // id 0: stored nowhere yet
  endRun(fresh, false);
  shell_.session.finishRun();
  const CharacterRecord& banked = shell_.session.character();
  EXPECT_EQ(banked.runs, 1);
  EXPECT_EQ(banked.victories, 0);
  EXPECT_EQ(banked.bossKills, 0);
  EXPECT_TRUE(banked.lastBuild.empty());  // id 0 keeps no Pit build
  ASSERT_EQ(shell_.menus.roster().size(), 2u);
  EXPECT_EQ(shell_.menus.roster()[1].name, "Fresh");
}

TEST_F(ShellFinishTest, OnlineTheRunIsPostedOnceAndTheReplyReplacesTheRosterEntry) {
  goOnline();
  const CharacterRecord runner = serviceCharacter();
  shell_.menus.useRoster({runner});
  // Old requests are cleared, so the single request expected below is the run post.
  service_->clearRequests();
  endRun(runner, true);
  // Level 4 is the level that the success note reports.
  shell_.session.run()->level = 4;
  shell_.session.finishRun();
  // The repeated finish must not queue a second post, so pending stays at 1.
  shell_.session.finishRun();
  EXPECT_EQ(shell_.session.resultNote(), "Saving the run on the server...");
  EXPECT_EQ(shell_.menus.hub().pending, 1);
  ASSERT_TRUE(test::pumpUntil(*api_, [&] { return shell_.menus.hub().pending == 0; }));
  EXPECT_EQ(shell_.session.resultNote(), "Run saved. Your Pit build is level 4.");

  const std::vector<test::RecordedRequest> requests = service_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v1/characters/" + std::to_string(runner.id) + "/run");
  const nlohmann::json body = nlohmann::json::parse(requests[0].body);
  EXPECT_EQ(body["kills"], 40);
  EXPECT_EQ(body["victory"], true);
  // The roster holds the service's own record now.
  CharacterRecord stored;
  ASSERT_TRUE(parseCharacterRecord(service_->characterJson(runner.id), stored));
  ASSERT_EQ(shell_.menus.roster().size(), 1u);
  // The reply replaced the roster entry, which now equals the service's stored record.
  EXPECT_EQ(shell_.menus.roster()[0], stored);
}

TEST_F(ShellFinishTest, AForfeitAndAStopInOneFrameStillSendTheRun) {
  goOnline();
  const CharacterRecord runner = serviceCharacter();
  shell_.menus.useRoster({runner});
  service_->clearRequests();
  shell_.startRun(runner, 99);
  ASSERT_TRUE(shell_.session.run());

  // One frame's events forfeit the run; the same frame takes a stop signal, which ends the loop
  // before the frame's update; then the end of the session sends what is queued.
  SDL_Event escape{};
  escape.type = SDL_EVENT_KEY_DOWN;
  escape.key.key = SDLK_ESCAPE;
  // Escape forfeits the run and puts it into kRunDying without a frame update.
  shell_.handleEvent(escape, false, false);
  ASSERT_EQ(shell_.session.run()->state, kRunDying);
  // The stop ends the loop before any update. The finished run must still reach the send queue.
  shell_.endLoop("sigterm");
  EXPECT_FALSE(shell_.context.loop.running);
  EXPECT_EQ(shell_.context.loop.exitReason, "sigterm");
  // finishQueued drains what is queued, and one run post with victory false goes out.
  EXPECT_TRUE(api_->finishQueued(60.0));

  const std::vector<test::RecordedRequest> requests = service_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v1/characters/" + std::to_string(runner.id) + "/run");
  EXPECT_EQ(nlohmann::json::parse(requests[0].body)["victory"], false);
}

// The service banks a run as offline play does: a forfeited 3 s run is the best time so far.
TEST_F(ShellFinishTest, AForfeitedRunCountsTheSameOnlineAndOffline) {
  goOnline();
  const CharacterRecord runner = serviceCharacter();
  // Both passes start from the same service record, so their results can be compared field by
  // field.
  auto forfeitRun = [&] {
    shell_.menus.useRoster({runner});
    endRun(runner, false);  // a forfeit ends the run as a death does
    shell_.session.run()->seconds = 3.5f;
    shell_.session.finishRun();
  };
  // With no api, the first pass banks offline.
  shell_.context.objects.serverApi = nullptr;
  forfeitRun();
  const CharacterRecord offline = shell_.session.character();
  // The second pass posts to the service, and the reply replaces the roster entry that is
  // compared.
  shell_.context.objects.serverApi = api_.get();
  forfeitRun();
  ASSERT_TRUE(test::pumpUntil(*api_, [&] { return shell_.menus.hub().pending == 0; }));
  ASSERT_EQ(shell_.menus.roster().size(), 1u);
  const CharacterRecord& online = shell_.menus.roster()[0];
  EXPECT_FLOAT_EQ(offline.bestSeconds, 3.5f);
  EXPECT_FLOAT_EQ(online.bestSeconds, offline.bestSeconds);
  EXPECT_EQ(online.pyreals, offline.pyreals);
  EXPECT_EQ(std::tie(online.runs, online.victories, online.bossKills, online.totalKills),
            std::tie(offline.runs, offline.victories, offline.bossKills, offline.totalKills));
  EXPECT_EQ(std::tie(online.attributeTokens, online.skillTokens, online.specTokens),
            std::tie(offline.attributeTokens, offline.skillTokens, offline.specTokens));
}

TEST_F(ShellFinishTest, ARejectedBuildKeepsItsRejectionOfflineAndAfterTheServiceSavedTheRun) {
  const std::string rejected = "Build not kept for the Pit: level out of range";
  CharacterRecord hero = shell_.context.makeCharacter("Hero");
  hero.id = 5;
  shell_.menus.useRoster({hero});
  endRun(hero, true);
  // Level 301 is refused for the Pit build, so the run banks without a build and the note says
  // why.
  shell_.session.run()->level = 301;  // beyond what the rules allow
  shell_.session.finishRun();
  EXPECT_EQ(shell_.session.resultNote(), rejected);
  EXPECT_TRUE(shell_.session.character().lastBuild.empty());

  goOnline();
  const CharacterRecord runner = serviceCharacter();
  shell_.menus.useRoster({runner});
  service_->clearRequests();
  endRun(runner, true);
  shell_.session.run()->level = 301;
  shell_.session.finishRun();
  // Online, the saving note shows first, and the reply then brings back the same rejection text.
  EXPECT_EQ(shell_.session.resultNote(), "Saving the run on the server...");
  ASSERT_TRUE(test::pumpUntil(*api_, [&] { return shell_.menus.hub().pending == 0; }));
  EXPECT_EQ(shell_.session.resultNote(), rejected);
  const std::vector<test::RecordedRequest> requests = service_->requests();
  ASSERT_EQ(requests.size(), 1u);
  // value() yields "missing" only when the key is absent, so this checks that "build" was sent as
  // an empty string.
  EXPECT_EQ(nlohmann::json::parse(requests[0].body).value("build", std::string("missing")), "");
}

TEST_F(ShellFinishTest, ARefusedOrUnreadableReplyIsShownAndTheRosterFetchedAgain) {
  goOnline();
  const CharacterRecord runner = serviceCharacter();
  shell_.menus.useRoster({runner});
  const std::string path = "/v1/characters/" + std::to_string(runner.id) + "/run";

  // A 200 reply whose body is not a character is reported as a refusal with "unknown error".
  service_->forceReply("POST", path, 200, "not a character");
  endRun(runner, true);
  shell_.session.finishRun();
  ASSERT_TRUE(test::pumpUntil(*api_, [&] { return shell_.menus.hub().pending == 0; }));
  EXPECT_EQ(shell_.session.resultNote(), "The server did not accept this run: unknown error");

  // Saved, but its answer was refused for its shape: never told as a run the server did not accept.
  service_->forceReply("POST", path, 200, std::string(100, '[') + std::string(100, ']'));
  endRun(runner, true);
  shell_.session.finishRun();
  ASSERT_TRUE(test::pumpUntil(*api_, [&] { return shell_.menus.hub().pending == 0; }));
  EXPECT_EQ(shell_.session.resultNote(),
            "The run was saved, but the server's answer could not be read: POST " + path +
                ": the service's reply was refused (nested deeper than 64 levels); the service or something "
                "between "
                "it and the game is broken");

  service_->forceReply("POST", path, 409, R"({"error": "that run was already saved"})");
  // Requests are cleared before this case, so the GET found below belongs to the 409 refusal.
  service_->clearRequests();
  endRun(runner, false);
  shell_.session.finishRun();
  ASSERT_TRUE(test::pumpUntil(*api_, [&] { return shell_.menus.hub().pending == 0; }));
  EXPECT_EQ(shell_.session.resultNote(), "The server did not accept this run: that run was already saved");
  bool refetched = false;
  for (const test::RecordedRequest& r : service_->requests())
    refetched |= r.method == "GET" && r.target == "/v1/characters";
  EXPECT_TRUE(refetched);
}

TEST_F(ShellFinishTest, PlayAgainStartsANewRunWithTheReplaySeed) {
  test::ImGuiHarness imgui;
  UiContext ui;
  ui.init(*world_.cache, world_.renderer);
  const CharacterRecord hero = shell_.context.makeCharacter("Hero");
  endRun(hero, true);
  shell_.session.finishRun();
  const auto draw = [&] { shell_.drawRunScreens(ui); };
  // Two frames are drawn so the results window exists and has a size before the test looks it up.
  imgui.frame(draw);
  imgui.frame(draw);
  const ImGuiWindow* panel = ImGui::FindWindowByName("##results");
  ASSERT_NE(panel, nullptr);
  // "Play again" is the first button on the panel's last line.
  imgui.click(ImVec2(panel->Pos.x + 14.0f + 75.0f, panel->Pos.y + panel->Size.y - 12.0f - 16.0f), draw);
  // Play again reuses the finished run's seed through replaySeed and starts a new playing run.
  EXPECT_EQ(shell_.session.seed(), replaySeed(99));
  ASSERT_TRUE(shell_.session.run());
  EXPECT_EQ(shell_.session.run()->state, kRunPlaying);
  EXPECT_FALSE(shell_.session.finished());
  EXPECT_EQ(shell_.session.character().runs, 1);  // the finished run's statistics carry into the next
  EXPECT_TRUE(shell_.inRun());
}

}  // namespace
}  // namespace ve

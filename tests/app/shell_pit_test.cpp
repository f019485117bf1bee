// The shell's Pit flows: the stands offline and against the loopback game service and Pit
// peer, local bouts, their results and the lobby link's announcements.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/shell.hpp"
#include "gamedata/biome.hpp"
#include "gamedata/clone_snapshot_json.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "gamedata/shop.hpp"
#include "net/lobby_link.hpp"
#include "net/server_api.hpp"
#include "platform/clock.hpp"
#include "run/simulation.hpp"
#include "tests/app/shell_rules.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/imgui_harness.hpp"
#include "tests/support/pit_test_peer.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/pit/pit_texts.hpp"

namespace ve {
namespace {

class ShellPitTest : public ::testing::Test, protected test::ShellRules {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(load(error)) << error;
    wire(shell);
    shell.context.objects.lobbyLink = &link;
  }
  void TearDown() override { link.close(); }

  CharacterRecord character(int64_t id = 5, std::string name = "Ann") const {
    CharacterRecord c;
    c.id = id;
    c.name = std::move(name);
    c.heritage = "Aluvian";
    c.className = config.classTemplate;
    c.attributes.fill(10.0f);
    return c;
  }

  float distanceFromCentre() const {
    const float c = static_cast<float>(shell.session.map().size) * 0.5f;
    return std::hypot(sim.playerX - c, sim.playerZ - c);
  }

  std::vector<std::string> statusTexts() const {
    std::vector<std::string> texts;
    for (const StatusEntry& e : shell.context.statusList) texts.push_back(e.text);
    return texts;
  }

  LobbyLink link;
  Shell shell;
};

TEST_F(ShellPitTest, EnteringAndLeavingTheStandsOffline) {
  CharacterRecord ann = character();
  const CameraSettings before = config.camera;
  shell.enterPit(ann, 0.0);
  EXPECT_TRUE(shell.inRun());
  EXPECT_TRUE(shell.inStands());
  EXPECT_TRUE(shell.session.finished());
  EXPECT_TRUE(shell.session.cameraSnapping());
  EXPECT_EQ(shell.session.startedCharacter(), &shell.session.character());
  EXPECT_EQ(shell.session.character().name, "Ann");
  ASSERT_TRUE(shell.session.run());
  EXPECT_EQ(shell.session.run()->setup.stands, 1);
  EXPECT_EQ(shell.session.run()->setup.seed, 7u);
  EXPECT_EQ(shell.session.run()->god, 1);
  EXPECT_NEAR(shell.session.run()->setup.standsRadius, 30.6f, 1e-5f);
  EXPECT_EQ(shell.session.map().size, 150);
  EXPECT_EQ(sim.map, &shell.session.map());
  EXPECT_EQ(link.state, LinkState::Idle);  // offline: no link

  // On the outer edge of the first tread, on the ground, facing the camera's way.
  EXPECT_NEAR(distanceFromCentre(), 37.1f, 1e-3f);
  EXPECT_EQ(sim.playerX, sim.playerPrevX);
  // The grid's bilinear height there: the first tread, its ramp starting just outside.
  EXPECT_EQ(sim.playerY, shell.session.map().heightAt(sim.playerX, sim.playerZ));
  EXPECT_EQ(sim.playerPrevY, sim.playerY);
  EXPECT_GE(sim.playerY, 2.6f - 1e-4f);
  EXPECT_LT(sim.playerY, 3.7f);
  const float c = 75.0f;
  EXPECT_NEAR(std::atan2(sim.playerZ - c, sim.playerX - c), std::remainder(shell.session.camera().yaw, 2 * 3.14159265f),
              1e-3f);

  // The stands' camera, the run's kept aside.
  EXPECT_EQ(shell.session.savedRunCamera(), before);
  EXPECT_EQ(config.camera.distance, before.lobby.distance);
  EXPECT_EQ(config.camera.maxPitch, before.lobby.maxPitch);

  // A few steps in the stands: no enemies, no damage.
  for (int i = 0; i < 30; ++i) shell.session.run()->tick({1.0f, 0.0f});
  EXPECT_EQ(sim.enemies.size(), 0u);

  shell.pit.challengeOnceConnected("a1:2");
  config.camera.lobby.distance = 9.5f;  // zoomed in the stands
  shell.leavePit();
  EXPECT_FALSE(shell.inRun());
  EXPECT_FALSE(shell.inStands());
  EXPECT_TRUE(shell.pit.challengeTarget().empty());
  CameraSettings expected = before;
  expected.lobby.distance = 9.5f;
  EXPECT_EQ(config.camera, expected);
  EXPECT_TRUE(shell.session.run());  // kept until the next run replaces it
}

TEST_F(ShellPitTest, SavingTheCameraInTheStandsKeepsTheRunCamera) {
  test::TempFolder data;
  std::filesystem::copy_file(VE_SOURCE_DIR "/data/game.json", data.path() / "game.json");
  shell.context.objects.dataDir = data.path();
  config.camera.distance = 21.0f;
  config.camera.lobby.distance = 7.5f;
  CharacterRecord ann = character();
  shell.enterPit(ann, 0.0);
  shell.context.loop.debugOpen = true;

  test::ImGuiHarness imgui;
  UiContext ui;
  const auto draw = [&] { shell.drawOverlays(ui, "", RenderTimings{}); };
  imgui.frame(draw);
  imgui.frame(draw);
  const std::optional<ImVec2> save = test::textCentre(imgui.lists(), "Save to game.json");
  ASSERT_TRUE(save) << test::drawnText(imgui.lists());
  imgui.click(*save, draw);
  EXPECT_EQ(shell.session.cameraMessage(), "Saved to " + (data.path() / "game.json").string());

  const nlohmann::json saved = nlohmann::json::parse(data.read("game.json"))["camera"];
  EXPECT_FLOAT_EQ(saved["distance"].get<float>(), 21.0f) << "the run camera stays the main block";
  EXPECT_FLOAT_EQ(saved["lobby"]["distance"].get<float>(), 7.5f) << "the stands' values go to the lobby";
}

TEST_F(ShellPitTest, ReturningToTheStands) {
  CharacterRecord ann = character();
  shell.enterPit(ann, 0.0);
  // Out in the arena at a bearing of 1 radian: back on the first tier on the same bearing.
  sim.playerX = 75.0f + 10.0f * std::cos(1.0f);
  sim.playerZ = 75.0f + 10.0f * std::sin(1.0f);
  shell.pit.returnToStands(0.0);
  EXPECT_NEAR(distanceFromCentre(), 37.1f, 1e-3f);
  EXPECT_NEAR(std::atan2(sim.playerZ - 75.0f, sim.playerX - 75.0f), 1.0f, 1e-4f);
  EXPECT_EQ(sim.playerPrevZ, sim.playerZ);
  EXPECT_NEAR(sim.playerY, shell.session.map().heightAt(sim.playerX, sim.playerZ), 1e-5f);
  // Within 1 m of the centre: a drawn bearing, still on the first tier.
  sim.playerX = 75.5f;
  sim.playerZ = 75.0f;
  shell.pit.returnToStands(0.0);
  EXPECT_NEAR(distanceFromCentre(), 37.1f, 1e-3f);
}

TEST_F(ShellPitTest, TheEntryBearingGoesByTheTimeHandedIn) {
  CharacterRecord ann = character();
  const auto bearing = [&] { return std::atan2(sim.playerZ - 75.0f, sim.playerX - 75.0f); };
  shell.enterPit(ann, 100.0);
  const float first = bearing();
  shell.leavePit();
  shell.enterPit(ann, 100.0);
  EXPECT_EQ(bearing(), first) << "the same time, the same bearing";
  // Back from the centre of the arena at that time: the same bearing again.
  sim.playerX = 75.5f;
  sim.playerZ = 75.0f;
  shell.pit.returnToStands(100.0);
  EXPECT_NEAR(bearing(), first, 1e-4f);
  EXPECT_NEAR(distanceFromCentre(), 37.1f, 1e-3f);
  // Another visit, another time: another bearing.
  shell.leavePit();
  shell.enterPit(ann, 250.0);
  EXPECT_GT(std::abs(bearing() - first), 0.01f);
  EXPECT_NEAR(distanceFromCentre(), 37.1f, 1e-3f);
}

TEST_F(ShellPitTest, PlayerSetupFor) {
  EXPECT_EQ(shell.pit.firstUsableHeritageSetup("Aluvian", 0), config.player.setup);  // no heritages at all
  Heritage a;
  a.name = "Aluvian";
  a.genderSetups = {0x02000010, 0};
  Heritage b = a;
  b.genderSetups = {0x02000020, 0x02000021};
  tables.heritages = {a, b};
  EXPECT_EQ(shell.pit.firstUsableHeritageSetup("Aluvian", 0), 0x02000010u);
  EXPECT_EQ(shell.pit.firstUsableHeritageSetup("Aluvian", 1), 0x02000021u);  // the first with a non-zero id there
  EXPECT_EQ(shell.pit.firstUsableHeritageSetup("Aluvian", 2), config.player.setup);
  EXPECT_EQ(shell.pit.firstUsableHeritageSetup("Aluvian", -1), config.player.setup);
  EXPECT_EQ(shell.pit.firstUsableHeritageSetup("Sho", 0), config.player.setup);
}

TEST_F(ShellPitTest, PitBuildOfACharacterWithoutAKeptBuild) {
  CharacterRecord ann = character();
  ann.pitWins = 3;
  ann.pitLosses = 4;
  ann.equipped = {300, 0, 0, 0, 0, 0, 0, 7, 0};
  ann.itemLevels = {{300, 2}, {99, 5}};
  const CloneSnapshot build = shell.pit.pitBuildSnapshot(ann);
  EXPECT_EQ(build.level, 1);
  EXPECT_EQ(build.id, "local:5");
  EXPECT_EQ(build.playerId, "local");
  EXPECT_EQ(build.name, "Ann");
  EXPECT_EQ(build.equipped, ann.equipped);
  EXPECT_EQ(build.itemLevels, (std::array<int32_t, 9>{2, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(build.wins, 3);
  EXPECT_EQ(build.losses, 4);
}

TEST_F(ShellPitTest, PitBuildKeepsAValidBuildAndRefusesAnInvalidOne) {
  CharacterRecord ann = character();
  CloneSnapshot kept = characterToCloneSnapshot("a9", ann, config.abilities, rules);
  kept.id = "a9:77";
  kept.name = "Old name";
  kept.className = "Kept Class";  // no heritage table: class and heritage are not checked
  kept.schemaVersion = 2;
  ann.lastBuild = readKeptBuild(cloneSnapshotToJson(kept));
  ann.equipped[0] = 300;
  CloneSnapshot build = shell.pit.pitBuildSnapshot(ann);
  EXPECT_EQ(build.className, "Kept Class");
  EXPECT_EQ(build.id, "local:5");
  EXPECT_EQ(build.playerId, "local");
  EXPECT_EQ(build.characterId, 5);
  EXPECT_EQ(build.name, "Ann");
  EXPECT_EQ(build.equipped[0], 300u);

  // A build the rules cannot produce falls back to the level-1 build.
  kept.abilities.push_back({"no such ability", 9});
  ann.lastBuild = readKeptBuild(cloneSnapshotToJson(kept));
  build = shell.pit.pitBuildSnapshot(ann);
  EXPECT_EQ(build.className, ann.className);
  EXPECT_EQ(build.level, 1);
  ann.lastBuild = readKeptBuild("{broken");
  EXPECT_EQ(shell.pit.pitBuildSnapshot(ann).className, ann.className);
}

TEST_F(ShellPitTest, ResultMessageWithAndWithoutACatalogueItem) {
  ASSERT_FALSE(rules.items.empty());
  const ItemDef& item = rules.items.front();
  shell.pit.pitResultMessage(true, "Gorm", 7, 120, item.wcid);
  EXPECT_EQ(shell.pit.reportLines(),
            (std::vector<std::string>{"Victory vs Gorm (level 7): +120 pyreals", "Reward chest: " + item.name}));
  EXPECT_EQ(shell.menus.hub().lastPitReport, shell.pit.reportLines());
  EXPECT_EQ(shell.menus.hub().lastPitRewardItem, item.wcid);
  EXPECT_TRUE(shell.menus.hub().lastPitWon);
  EXPECT_EQ(shell.session.bankedRewards().items, (std::vector<uint32_t>{item.wcid}));

  // An item unknown to the catalogue is banked but not named.
  shell.pit.pitResultMessage(false, "Gorm", 7, 40, 0xDEAD);
  EXPECT_EQ(shell.pit.reportLines(), (std::vector<std::string>{"Defeat vs Gorm (level 7): +40 pyreals"}));
  EXPECT_EQ(shell.session.bankedRewards().items, (std::vector<uint32_t>{0xDEAD}));
  EXPECT_FALSE(shell.menus.hub().lastPitWon);

  shell.pit.pitResultMessage(true, "Gorm", 7, 40, 0);
  EXPECT_TRUE(shell.session.bankedRewards().items.empty());
  EXPECT_EQ(shell.pit.reportLines().size(), 1u);

  shell.pit.pitResultMessage(true, std::string(300, 'x'), 7, 40, 0);
  EXPECT_EQ(shell.pit.reportLines()[0].size(), 199u);
}

TEST_F(ShellPitTest, ALocalBoutFromStartToTheHub) {
  shell.menus.useRoster({character(4, "Other"), character()});
  CloneSnapshot gorm = characterToCloneSnapshot("bot", character(90, "Gorm"), config.abilities, rules);
  gorm.level = 3;
  gorm.bot = true;
  shell.menus.setPitDifficulty(2);
  options.skipTo = 4.0f;
  shell.startPitBout(shell.menus.roster()[1], gorm, 1234);
  ASSERT_TRUE(shell.session.run());
  EXPECT_TRUE(shell.inRun());
  EXPECT_FALSE(shell.session.finished());
  EXPECT_FALSE(shell.inStands());
  EXPECT_EQ(shell.session.seed(), 1234u);
  EXPECT_EQ(shell.pit.boutOpponent().name, "Gorm");
  EXPECT_EQ(shell.session.map().kind, kMapKindPitArena);
  EXPECT_EQ(shell.session.run()->setup.pitBout, 1);
  EXPECT_EQ(shell.session.run()->setup.difficulty, 2);
  EXPECT_EQ(shell.session.run()->setup.opponent.name, "Gorm");
  EXPECT_EQ(shell.session.run()->setup.startLevel, 1);
  EXPECT_GE(shell.session.run()->seconds, 4.0f);
  EXPECT_EQ(shell.session.run()->god, 0);

  shell.session.run()->forfeit();
  ASSERT_EQ(shell.session.run()->state, kRunDying);
  const int64_t pyrealsBefore = shell.menus.roster()[1].pyreals;
  // The frame loop calls the finish step every frame; it acts once.
  for (int frame = 0; frame < 3; ++frame) shell.pit.finishPitBout();
  EXPECT_EQ(shell.session.character().pitLosses, 1);
  EXPECT_EQ(shell.session.character().pitWins, 0);
  ASSERT_EQ(shell.menus.roster().size(), 2u);
  EXPECT_EQ(shell.menus.roster()[1].pitLosses, 1);
  EXPECT_EQ(shell.menus.roster()[1].pyreals, pyrealsBefore + rules.pitRewards.lossPyreals);
  EXPECT_EQ(shell.menus.roster()[0].pitLosses, 0);
  EXPECT_EQ(shell.menus.hub().lastPitReport,
            (std::vector<std::string>{pitResultLine(false, "Gorm", 3, rules.pitRewards.lossPyreals)}));

  // A lost bout goes back to the hub's Pit tab after 3.5 s.
  shell.session.pacing().endSeconds = 3.4f;
  shell.returnFromPitBout();
  EXPECT_TRUE(shell.inRun());
  shell.session.pacing().endSeconds = 3.6f;
  shell.returnFromPitBout();
  EXPECT_FALSE(shell.inRun());
  EXPECT_EQ(shell.menus.hub().tab, HubTab::Pit);
  EXPECT_EQ(shell.session.character().pitLosses, 1);
}

TEST_F(ShellPitTest, AWonBoutIsCountedOnceAndReturnsSooner) {
  shell.menus.useRoster({});
  CharacterRecord ann = character();
  CloneSnapshot gorm = characterToCloneSnapshot("bot", character(90, "Gorm"), config.abilities, rules);
  gorm.level = 6;
  shell.startPitBout(ann, gorm, 99);
  shell.session.run()->state = kRunWon;
  shell.session.pacing().endSeconds = 2.6f;
  shell.returnFromPitBout();  // not before the finish step ran
  EXPECT_TRUE(shell.inRun());
  shell.session.pacing().endSeconds = 2.4f;
  shell.pit.finishPitBout();
  shell.returnFromPitBout();
  EXPECT_EQ(shell.session.character().pitWins, 1);
  ASSERT_EQ(shell.menus.roster().size(), 1u);  // not in the roster before: appended
  EXPECT_EQ(shell.menus.roster()[0].pitWins, 1);
  const PitReward reward = ann.rollPitReward(rules, true, 6, 99);
  EXPECT_EQ(shell.menus.roster()[0].pyreals, reward.pyreals);
  EXPECT_EQ(shell.menus.hub().lastPitReport[0], pitResultLine(true, "Gorm", 6, reward.pyreals));
  EXPECT_TRUE(shell.inRun());
  shell.session.pacing().endSeconds = 2.6f;
  shell.returnFromPitBout();
  EXPECT_FALSE(shell.inRun());
  EXPECT_EQ(ann.pitWins, 0);  // the hub's copy is replaced through the roster only
}

// The hub's Pit actions offline: the lobby button shows the stands, a challenge starts a local
// bout; the runner changes the mode from what the Pit says it started.
TEST_F(ShellPitTest, TheHubsPitActionsChangeTheModeThroughTheRunner) {
  shell.menus.useRoster({character(8, "Ann")});
  shell.menus.selectCharacter(0);
  shell.handleHubAction(HubAction::EnterLobby);
  EXPECT_EQ(shell.mode(), ShellMode::Stands);
  ASSERT_TRUE(shell.session.run());
  EXPECT_EQ(shell.session.run()->setup.stands, 1);
  shell.leavePit();
  EXPECT_EQ(shell.mode(), ShellMode::Menus);

  shell.menus.hub().pitOpponent = characterToCloneSnapshot("bot", character(90, "Gorm"), config.abilities, rules);
  shell.handleHubAction(HubAction::Challenge);
  EXPECT_EQ(shell.mode(), ShellMode::Run);
  ASSERT_TRUE(shell.session.run());
  EXPECT_EQ(shell.session.run()->setup.pitBout, 1);
  EXPECT_EQ(shell.session.run()->setup.opponent.name, "Gorm");
  shell.leaveRun();
  EXPECT_EQ(shell.mode(), ShellMode::Menus);

  // Without a selected character neither starts anything.
  shell.menus.selectCharacter(-1);
  for (const HubAction action : {HubAction::EnterLobby, HubAction::Challenge}) {
    shell.handleHubAction(action);
    EXPECT_EQ(shell.mode(), ShellMode::Menus) << static_cast<int>(action);
  }
}

TEST_F(ShellPitTest, LobbyOptionEntersOnceWithTheFirstCharacter) {
  options.lobby = true;
  options.challenge = "a4:2";
  EXPECT_FALSE(shell.pit.autoEnterLobby(true, 0.0));  // no roster yet
  shell.menus.useRoster({character(8, "First"), character(9, "Second")});
  EXPECT_FALSE(shell.pit.autoEnterLobby(false, 0.0));  // not arrived
  EXPECT_TRUE(shell.autoEnterLobby());
  EXPECT_TRUE(shell.inStands());
  EXPECT_EQ(shell.session.character().name, "First");
  EXPECT_EQ(shell.pit.challengeTarget(), "a4:2");
  shell.leavePit();
  EXPECT_FALSE(shell.autoEnterLobby());  // once only
  EXPECT_FALSE(shell.inStands());
}

TEST_F(ShellPitTest, LobbyMessagesBecomeStatusEntries) {
  link.toasts = {"You have been challenged by %s%n", "second"};
  link.results.push_back({3, "Ann", "Bo"});
  shell.pit.drainLobbyMessages();
  EXPECT_EQ(statusTexts(), (std::vector<std::string>{"You have been challenged by %s%n", "second",
                                                     "Ann defeated Bo in the Pit"}));
  EXPECT_EQ(shell.context.statusList[0].seconds, 6.0f);
  EXPECT_TRUE(link.toasts.empty());
  EXPECT_TRUE(link.results.empty());
}

// The stands against the loopback game service and a scripted Pit server.
class ShellStandsOnlineTest : public ShellPitTest {
 protected:
  static constexpr uint32_t kSession = 31;

  ShellStandsOnlineTest() : peer(kSession, test::testSessionKey()) {}

  void SetUp() override {
    ShellPitTest::SetUp();
    test::TestServiceOptions serviceOptions;
    serviceOptions.gamePort = peer.port();
    serviceOptions.sessionKey = test::testSessionKeyHex();
    serviceOptions.sessionId = kSession;
    service = std::make_unique<test::TestService>(serviceOptions);
    service->addAccount("ann", "pw");
    const ServerConfig serverConfig = test::configFor(*service);
    api = std::make_unique<ServerApi>(serverConfig, folder.path(), test::trustingTransport(serverConfig, *service));
    std::string password = "pw";
    bool loggedIn = false;
    api->login("ann", password, false, [&](const ApiReply&) { loggedIn = true; });
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return loggedIn; }));
    service->clearRequests();
    shell.context.objects.serverApi = api.get();
  }

  void TearDown() override {
    link.close();
    api.reset();
  }

  // One frame of the stands, 50 ms after the last: the link's update with the player's state,
  // then the peer reads what came and answers with what it has queued. The stands are entered
  // at the clock's time.
  void frame() {
    clock += 0.05;
    shell.pit.updateStands(clock);
    peer.poll(clock, 20);
    if (peer.flush(clock) > 0 && link.socket) link.socket->waitReadable(1000);
    shell.pit.updateStands(clock);
  }

  void joinStands(CharacterRecord& character) {
    shell.enterPit(character, clock);
    ASSERT_EQ(link.state, LinkState::Requesting);
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return link.state != LinkState::Requesting; }));
    ASSERT_EQ(link.state, LinkState::Connecting) << link.error;
    for (int i = 0; i < 20 && link.state != LinkState::Connected; ++i) frame();
    ASSERT_EQ(link.state, LinkState::Connected) << link.error;
  }

  // The Pit server has had one challenge, of this clone at this skill.
  void expectOneChallenge(const std::string& clone, uint8_t skill) {
    ASSERT_EQ(peer.count(MsgKind::Challenge), 1u);
    std::string cloneId;
    uint8_t sentSkill = 0;
    ASSERT_TRUE(test::decodeChallenge(peer.last(MsgKind::Challenge).payload, cloneId, sentSkill));
    EXPECT_EQ(cloneId, clone);
    EXPECT_EQ(sentSkill, skill);
  }

  size_t sessionRequests() const {
    size_t n = 0;
    for (const test::RecordedRequest& r : service->requests()) n += r.target == "/v1/game/session" ? 1 : 0;
    return n;
  }

  test::PitTestPeer peer;
  test::TempFolder folder;
  std::unique_ptr<test::TestService> service;
  std::unique_ptr<ServerApi> api;
  double clock = 0.0;
};

TEST_F(ShellStandsOnlineTest, SeeAnotherPlayerChallengeAndSeeTheOutcome) {
  CharacterRecord ann = character(12, "Ann");
  shell.pit.challengeOnceConnected("a2:9");  // chosen in the hub before the link was up
  shell.menus.setPitDifficulty(2);
  joinStands(ann);
  EXPECT_EQ(sessionRequests(), 1u);
  int64_t hello = 0;
  ASSERT_TRUE(test::decodeHello(peer.last(MsgKind::Hello).payload, hello));
  EXPECT_EQ(hello, 12);

  // The waiting challenge goes out once the link is up.
  frame();
  ASSERT_NO_FATAL_FAILURE(expectOneChallenge("a2:9", 2));
  EXPECT_TRUE(shell.pit.challengeTarget().empty());

  // The Pit server sees this player where the stands put them: states go out on the link's
  // interval of the time handed in.
  for (int i = 0; i < 40 && peer.count(MsgKind::LobbyState) == 0; ++i) frame();
  ASSERT_GE(peer.count(MsgKind::LobbyState), 1u);
  LobbyState seen;
  ASSERT_TRUE(test::decodeLobbyState(peer.last(MsgKind::LobbyState).payload, seen));
  EXPECT_EQ(seen.x, sim.playerX);
  EXPECT_EQ(seen.y, sim.playerZ);
  EXPECT_EQ(seen.z, sim.playerY);

  // Another player joins and moves; this player sees them.
  peer.sendReliable(MsgKind::PlayerJoined, test::encodePlayerJoined({7, 1, "Bo", "Sho", "{}"}));
  LobbyState bo;
  bo.x = 80.0f;
  bo.y = 40.0f;
  bo.z = 2.6f;
  peer.sendUnreliable(MsgKind::Positions, test::encodePositions({{7, bo}}));
  frame();
  ASSERT_EQ(link.players.size(), 1u);
  EXPECT_EQ(link.players.at(7).name, "Bo");
  EXPECT_EQ(pitStandsTitle(true, link.state, link.players.size(), link.error),
            "The Pit - 1 other player in the stands");
  bo.x = 82.0f;
  peer.sendUnreliable(MsgKind::Positions, test::encodePositions({{7, bo}}));
  frame();
  PlayerPose pose;
  ASSERT_TRUE(link.samplePlayer(link.players.at(7), clock + 1.0, pose));
  EXPECT_EQ(pose.x, 82.0f);

  // The server answers the challenge, starts the bout and runs it in the arena below.
  peer.sendReliable(MsgKind::ChallengeAnswer, test::encodeIdAndText(41, "%s first in line"));
  frame();
  EXPECT_EQ(link.myEntry, 41u);
  EXPECT_EQ(pitQueueView(link, false).notice.text, "%s first in line");
  peer.sendReliable(MsgKind::BoutStart, test::encodeBoutStart({41, 0, "", 0}));
  BoutInfo info;
  info.bout = 41;
  info.names = {"Ann", "Bo"};
  peer.sendReliable(MsgKind::BoutInfo, test::encodeBoutInfo(info));
  BoutSnapshot snapshot;
  snapshot.bout = 41;
  snapshot.tick = 1;
  snapshot.fighters[0].x = 70.0f;  // far from the stands: the player is moved there
  snapshot.fighters[0].y = 75.0f;
  peer.sendUnreliable(MsgKind::BoutSnapshot, test::encodeBoutSnapshot(snapshot));
  frame();
  ASSERT_TRUE(link.inBout);
  EXPECT_EQ(pitQueueView(link, false).status.text, "You are fighting!");
  shell.pit.followNetworkedBout({1.0f, 0.0f}, true, clock);
  EXPECT_EQ(shell.session.run()->standsBarrier, 0);
  EXPECT_EQ(link.input.moveX, 1.0f);
  EXPECT_EQ(link.input.jump, 1);
  EXPECT_EQ(sim.playerX, 70.0f);
  EXPECT_EQ(sim.playerZ, 75.0f);
  sim.playerX = 71.0f;  // close: pulled 8 % of the way
  shell.pit.followNetworkedBout({}, false, clock);
  EXPECT_NEAR(sim.playerX, 71.0f - 0.08f, 1e-5f);

  // The outcome and the bout's result.
  ASSERT_FALSE(rules.items.empty());
  const ItemDef& item = rules.items.front();
  peer.sendReliable(MsgKind::BoutOutcome, test::encodeBoutOutcome({41, 1, 250, item.wcid, 0, "Bo"}));
  peer.sendReliable(MsgKind::BoutResult, test::encodeBoutResult({41, "Ann", "Bo"}));
  frame();
  shell.pit.drainLobbyMessages();
  EXPECT_FALSE(link.inBout);
  EXPECT_FALSE(link.showBout);
  EXPECT_EQ(statusTexts(), (std::vector<std::string>{"Your bout begins!", "Victory vs Bo: +250 pyreals",
                                                     "Reward chest: " + item.name, "Ann defeated Bo in the Pit"}));
  EXPECT_EQ(shell.menus.hub().lastPitReport, (std::vector<std::string>{"Victory vs Bo: +250 pyreals"}));
  EXPECT_EQ(shell.menus.hub().lastPitRewardItem, item.wcid);
  EXPECT_TRUE(shell.menus.hub().lastPitWon);

  // Back on the first tier, and free to challenge again.
  shell.pit.followNetworkedBout({}, false, clock);
  EXPECT_EQ(shell.session.run()->standsBarrier, 1);
  EXPECT_NEAR(distanceFromCentre(), 37.1f, 1e-3f);
  EXPECT_EQ(pitQueueView(link, false).action, QueueAction::Challenge);
  EXPECT_TRUE(link.challenge("a3:1", 1));
}

// The stands' board lists the menus' opponents for the selected character; its challenge goes
// out at the hub's opponent skill and closes it.
TEST_F(ShellStandsOnlineTest, TheStandsBoardChallengesAtTheHubsSkill) {
  shell.menus.useRoster({character(4, "Ann")});
  shell.menus.selectCharacter(0);
  shell.menus.setPitDifficulty(2);
  CloneSnapshot bot;
  bot.id = "bot:1";
  bot.name = "Gorm";
  bot.bot = true;
  bot.level = 2;
  // Ann's opponents asked for as the stands ask, then a list with the bot taken.
  shell.menus.refreshPitBoard(shell.menus.roster()[0], 0.0f);
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return shell.menus.pitListReceived(); }));
  shell.menus.hub().takePitList({bot}, true);
  shell.menus.hub().pitRefreshSeconds = 20.0f;
  CharacterRecord ann = shell.menus.roster()[0];
  joinStands(ann);

  PitStandsView view = shell.pit.standsView(0.016f, clock);
  EXPECT_TRUE(view.queueShown);
  EXPECT_TRUE(view.canChallenge);
  EXPECT_FALSE(view.board) << "closed until asked for";
  shell.pit.carryOut({false, true, false, ""});  // open the board
  view = shell.pit.standsView(0.016f, clock);
  ASSERT_TRUE(view.board);
  ASSERT_EQ(view.board->rows.size(), 1u);
  EXPECT_EQ(view.board->rows[0].name, "Gorm");
  EXPECT_EQ(view.board->ownLevel, 1);
  EXPECT_TRUE(view.board->listReceived);

  shell.pit.carryOut({false, false, false, "bot:1"});  // challenge Gorm
  EXPECT_FALSE(shell.pit.boardOpen());
  frame();
  ASSERT_NO_FATAL_FAILURE(expectOneChallenge("bot:1", 2));

  shell.pit.carryOut({false, true, false, ""});  // open the board
  EXPECT_TRUE(shell.pit.boardOpen());
  shell.pit.carryOut({false, false, true, ""});  // close it
  EXPECT_FALSE(shell.pit.boardOpen());

  // Without a selected character there is no board.
  shell.pit.carryOut({false, true, false, ""});  // open the board
  shell.menus.selectCharacter(-1);
  view = shell.pit.standsView(0.016f, clock);
  EXPECT_FALSE(view.canChallenge);
  EXPECT_FALSE(view.board);
}

// The stands' board says why the opponent list failed instead of asking for it for ever.
TEST_F(ShellStandsOnlineTest, TheStandsBoardSaysWhyItsListFailed) {
  shell.menus.useRoster({character(4, "Ann")});
  shell.menus.selectCharacter(0);
  CharacterRecord ann = shell.menus.roster()[0];
  joinStands(ann);
  service->forceReply("GET", "/v1/clones", 500, R"({"error":"the clone store is down"})");
  shell.pit.carryOut({false, true, false, ""});  // open the board: it asks for the list
  PitStandsView view = shell.pit.standsView(0.016f, clock);
  ASSERT_TRUE(view.board);
  EXPECT_EQ(view.board->problem, "");
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return !shell.menus.pitListProblem().empty(); }));
  view = shell.pit.standsView(0.016f, clock);
  ASSERT_TRUE(view.board);
  EXPECT_FALSE(view.board->listReceived);
  EXPECT_EQ(view.board->problem, "Could not get the opponents: the clone store is down");
}

TEST_F(ShellStandsOnlineTest, EnteringTwiceIgnoresTheFirstReply) {
  CharacterRecord ann = character(12, "Ann");
  service->setReplyDelayMs(150);
  shell.enterPit(ann, clock);
  const uint32_t firstGeneration = link.generation;
  shell.leavePit();
  shell.enterPit(ann, clock);
  EXPECT_GT(link.generation, firstGeneration);
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return link.state != LinkState::Requesting; }));
  // The first reply came first and changed nothing; the second opened the channel.
  EXPECT_EQ(link.state, LinkState::Connecting) << link.error;
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return sessionRequests() == 2; }));
  for (int i = 0; i < 20 && link.state != LinkState::Connected; ++i) frame();
  EXPECT_EQ(link.state, LinkState::Connected) << link.error;
  EXPECT_EQ(peer.count(MsgKind::Hello), 1u);
}

}  // namespace
}  // namespace ve

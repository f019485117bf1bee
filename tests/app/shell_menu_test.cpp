// The menu flow of a Shell over the sample archives against the loopback game service: account,
// log-in, roster, hub actions and a run, the end of a session, log-out and new server settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/seeds.hpp"
#include "net/saved_login.hpp"
#include "net/server_api.hpp"
#include "platform/file_io.hpp"
#include "render/render_timings.hpp"
#include "tests/app/shell_world.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/imgui_harness.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"
#include "tests/ui/char_gen_fixture.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/legacy/ui_painter.hpp"
#include "ui/legacy/ui_startup.hpp"

namespace ve {
namespace {

class ShellMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(world.buildOnSampleSet(nullptr, error)) << error;
    shell.context.objects.ui = &ui;
    shell.context.objects.saveFolder = folder / "save";
    shell.context.objects.snapshotsFolder = folder / "save" / "snapshots";
  }

  // Online: a client of the test service, and clients made the same way for new settings.
  void goOnline() {
    const auto makeServerApi = [this](const ServerConfig& config) {
      ServerConfig reach = config;
      reach.url = service.url();  // the settings name a host; the test service is on loopback
      return std::make_unique<ServerApi>(reach, folder / "save", test::trustingTransport(reach, service));
    };
    shell.useServerApiMaker(makeServerApi);
    shell.menus.useServerConfig(test::configFor(service));
    api = makeServerApi(shell.menus.serverConfig());
    shell.context.objects.serverApi = api.get();
  }

  // One frame of the runner's interface part, in its own order: replies, then the login screen
  // (and new settings) or the menus, and what they asked for carried out after their drawing.
  void runnerFrame() {
    clock += 1.0 / 60.0;
    shell.frameInterface(ui, api, 1.0f / 60.0f, clock, "", RenderTimings{});
  }
  void frame() { harness.frame([&] { runnerFrame(); }); }
  bool framesUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  void logIn(const char* name, const char* password) {
    ASSERT_TRUE(framesUntil([&] { return shell.menus.loginScreen().state == kLoginForm; }));
    std::snprintf(shell.menus.loginScreen().accountName, sizeof(shell.menus.loginScreen().accountName), "%s", name);
    std::snprintf(shell.menus.loginScreen().password, sizeof(shell.menus.loginScreen().password), "%s", password);
    shell.menus.loginScreen().submit(*api);
    ASSERT_TRUE(framesUntil([&] { return !shell.menus.loginNeeded() && shell.menus.hub().rosterLoaded; }));
  }
  // ann logged in, online, and the first roster reply one the game cannot read.
  void logInToAnUnreadableRoster() {
    service.addAccount("ann", "password1");
    goOnline();
    shell.setupMenus();
    service.forceReply("GET", "/v1/characters", 200, R"({"characters":[{"name":5}]})");
    ASSERT_TRUE(framesUntil([&] { return shell.menus.loginScreen().state == kLoginForm; }));
    std::snprintf(shell.menus.loginScreen().accountName, sizeof(shell.menus.loginScreen().accountName),
                  "ann");
    std::snprintf(shell.menus.loginScreen().password, sizeof(shell.menus.loginScreen().password),
                  "password1");
    shell.menus.loginScreen().submit(*api);
    ASSERT_TRUE(framesUntil([&] {
      return !shell.menus.loginNeeded() && shell.menus.hub().pending == 0 &&
             !shell.menus.rosterRefreshAsked();
    }));
  }
  // The login screen's settings form applied with a new host and an out-of-range port.
  void askForNewSettings() {
    shell.menus.loginScreen().loadSettings(shell.menus.serverConfig());
    shell.menus.loginScreen().webPort = 70000;
    std::snprintf(shell.menus.loginScreen().hostName, sizeof(shell.menus.loginScreen().hostName), "127.0.0.1");
    shell.menus.loginScreen().applySettings(api->config());
  }
  std::vector<std::string> targets() const {
    std::vector<std::string> list;
    for (const auto& r : service.requests()) list.push_back(r.method + " " + r.target);
    return list;
  }

  test::TempFolder folder;
  test::ConfigHomeScope configHome{folder / "config"};
  test::ShellWorld world;
  Shell& shell = world.shell;
  LaunchOptions& options = world.options;
  test::ImGuiHarness harness;
  UiContext ui;
  double clock = 0.0;
  test::TestService service;
  std::unique_ptr<ServerApi> api;
};

TEST_F(ShellMenuTest, ANewPlayerMakesAnAccountACharacterUsesTheTabsAndStartsARun) {
  goOnline();
  shell.setupMenus();
  EXPECT_TRUE(shell.menus.loginNeeded());
  ASSERT_TRUE(framesUntil([&] { return shell.menus.loginScreen().state == kLoginForm; }));
  LoginScreen& login = shell.menus.loginScreen();
  login.toggleMode();
  std::snprintf(login.accountName, sizeof(login.accountName), "newbie");
  std::snprintf(login.password, sizeof(login.password), "long-enough");
  std::snprintf(login.repeatPassword, sizeof(login.repeatPassword), "long-enough");
  login.submit(*api);
  // The account, the automatic log-in, then the roster.
  ASSERT_TRUE(framesUntil([&] { return shell.menus.hub().rosterLoaded; }));
  EXPECT_EQ(api->username(), "newbie");
  EXPECT_TRUE(shell.menus.roster().empty());

  // The hub's create form.
  Hub& hub = shell.menus.hub();
  shell.menus.showScreen(Screen::Hub);
  hub.createHeritage = 0;
  hub.createTemplate = 0;
  std::snprintf(hub.createName, sizeof(hub.createName), "Nova");
  hub.submitCreate(shell.menus.hubData());
  ASSERT_TRUE(framesUntil([&] { return shell.menus.roster().size() == 1 && hub.pending == 0; }));
  const CharacterRecord& nova = shell.menus.roster()[0];
  EXPECT_EQ(nova.name, "Nova");
  EXPECT_EQ(hub.selected, 0);

  // Every tab drawn; their changes reach the service.
  for (int32_t tab = 0; tab < 5; ++tab) {
    hub.tab = static_cast<HubTab>(tab);
    frame();
  }
  const int64_t id = nova.id;
  EXPECT_TRUE(hub.unlockAttribute(shell.menus.hubData(), (*shell.menus.hubData().roster)[0], 0));
  ASSERT_TRUE(framesUntil([&] { return hub.pending == 0; }));
  EXPECT_EQ(nlohmann::json::parse(service.characterJson(id))["attributeUnlocked"][0], 1);
  ASSERT_TRUE(framesUntil([&] { return hub.pitListReceived(); })) << "the Pit tab asked for opponents";

  // "Enter the Horde": a run with the selected character.
  const uint64_t seedBefore = shell.session.seed();
  shell.handleHubAction(HubAction::StartRun);
  ASSERT_TRUE(shell.session.run());
  EXPECT_TRUE(shell.inRun());
  EXPECT_EQ(shell.session.character().name, "Nova");
  EXPECT_EQ(shell.session.seed(), menuSeed(seedBefore, kRunSeedSalt));
}

TEST_F(ShellMenuTest, AnEndedSessionReturnsToTheLoginScreenAndLoggingInAgainRefetches) {
  service.addAccount("ann", "password1");
  goOnline();
  shell.setupMenus();
  logIn("ann", "password1");
  shell.menus.selectCharacter(0);
  service.dropAccessTokens();
  service.dropRefreshTokens();
  shell.menus.hub().resync(shell.menus.hubData());
  ASSERT_TRUE(framesUntil(
      [&] { return shell.menus.loginScreen().notice == "Your session ended. Please log in again."; }));
  EXPECT_TRUE(shell.menus.loginNeeded());
  EXPECT_TRUE(shell.menus.roster().empty());
  EXPECT_EQ(shell.menus.hub().selected, -1);
  EXPECT_FALSE(shell.menus.hub().rosterLoaded);
  service.clearRequests();
  logIn("ann", "password1");
  const auto sent = targets();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "GET /v1/characters"), sent.end());
}

TEST_F(ShellMenuTest, LogOutClearsThePitStateAndTheRequestStillGoesOutAtExit) {
  service.addAccount("ann", "password1");
  goOnline();
  shell.setupMenus();
  logIn("ann", "password1");
  // The Pit list of character 4 asked for and a list of two taken.
  CharacterRecord asked;
  asked.id = 4;
  shell.menus.hub().updatePitRefresh(shell.menus.hubData(), asked, 0.0f, false);
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return shell.menus.hub().pitListReceived(); }));
  shell.menus.hub().takePitList(std::vector<CloneSnapshot>(2), true);
  ASSERT_EQ(shell.menus.hub().pitListCharacterId(), 4);
  shell.menus.hub().pitOpponent.name = "Foe";
  service.clearRequests();
  service.setReplyDelayMs(200);
  shell.handleHubAction(HubAction::LogOut);
  EXPECT_EQ(shell.menus.loginScreen().notice, "You have logged out.");
  EXPECT_TRUE(shell.menus.loginNeeded());
  EXPECT_TRUE(shell.menus.hub().pitList().empty());
  EXPECT_FALSE(shell.menus.hub().pitListReceived());
  EXPECT_EQ(shell.menus.hub().pitListCharacterId(), -1);
  EXPECT_TRUE(shell.menus.hub().pitOpponent.name.empty());
  // The program ends right away: the log-out is still performed.
  EXPECT_TRUE(api->finishQueued(5.0));
  const auto sent = targets();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "POST /v1/logout"), sent.end());
}

TEST_F(ShellMenuTest, NewServerSettingsCancelQueuedRequestsAndEveryCounterComesBack) {
  service.addAccount("ann", "password1");
  goOnline();
  shell.setupMenus();
  logIn("ann", "password1");
  service.setReplyDelayMs(300);
  shell.menus.hub().resync(shell.menus.hubData());
  shell.menus.hub().resync(shell.menus.hubData());
  EXPECT_EQ(shell.menus.hub().pending, 2);
  ServerConfig edited = shell.menus.serverConfig();
  edited.host = "127.0.0.1";
  edited.webPort = 70000;
  askForNewSettings();
  ASSERT_TRUE(shell.menus.pendingServerConfig());
  ServerApi* old = api.get();
  const HubData& handed = shell.menus.hubData();  // taken before the replacement, never refreshed
  shell.applyServerSettings(api);
  EXPECT_NE(api.get(), old);
  EXPECT_EQ(shell.context.objects.serverApi, api.get());
  EXPECT_EQ(handed.api(), api.get());
  EXPECT_EQ(shell.menus.loginScreen().notice, "Server settings saved.");
  // The URL in use takes the new host and the clamped port.
  EXPECT_EQ(shell.menus.serverConfig().url, "https://127.0.0.1:65535");
  ServerConfig saved;
  ASSERT_TRUE(loadServerConfig(folder / "save" / "server.json", saved));
  EXPECT_EQ(saved.url, "https://127.0.0.1:65535");
  service.setReplyDelayMs(0);
  ASSERT_TRUE(framesUntil([&] { return shell.menus.hub().pending == 0; }));
  EXPECT_TRUE(shell.menus.loginNeeded());
}

// Settings that could not be written (a folder that cannot be made, a folder in the file's place)
// were announced as "Server settings saved.": they still apply until the game closes, and the
// notice says they were not saved, and why.
TEST_F(ShellMenuTest, SettingsThatCannotBeWrittenSaySoAndWhy) {
  service.addAccount("ann", "password1");
  goOnline();
  shell.setupMenus();
  struct Case {
    std::filesystem::path saveFolder;
    const char* blocker;  // a file written first, in the way
    std::string why;
  } cases[] = {
      {folder / "file" / "save", "file",
       "cannot make the folder " + (folder / "file" / "save").string() + ": Not a directory"},
      {folder / "taken", "taken/server.json/keep.txt",
       "cannot replace " + (folder / "taken" / "server.json").string() + ": Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    folder.write(c.blocker, "kept");
    shell.context.objects.saveFolder = c.saveFolder;
    askForNewSettings();
    ASSERT_TRUE(shell.menus.pendingServerConfig());
    ServerApi* old = api.get();
    shell.applyServerSettings(api);
    EXPECT_NE(api.get(), old) << "the settings apply all the same";
    EXPECT_EQ(shell.menus.serverConfig().url, "https://127.0.0.1:65535");
    EXPECT_EQ(shell.menus.loginScreen().notice,
              "The server settings apply until the game closes but could not be saved: " + c.why);
    EXPECT_EQ(readTextFile(folder / c.blocker), "kept");
    frame();
    frame();
    EXPECT_NE(test::drawnText(harness.lists()).find("couldnotbesaved"), std::string::npos)
        << test::drawnText(harness.lists());
  }
}

// Started with a URL, the settings fields showed the host and ports the URL replaces, so Apply
// without a change went to another server. They show the server in use; applied as they are, the
// game stays on it.
TEST_F(ShellMenuTest, TheServerSettingsShowTheServerInUseAndApplyingThemStaysOnIt) {
  service.addAccount("ann", "password1");
  goOnline();
  ASSERT_EQ(api->config().host, "localhost");
  shell.setupMenus();
  ASSERT_TRUE(framesUntil([&] { return shell.menus.loginScreen().state == kLoginForm; }));
  frame();
  const auto settings = test::textCentre(harness.lists(), "Server settings");
  ASSERT_TRUE(settings);
  harness.click(*settings, [&] { runnerFrame(); });
  frame();
  frame();  // the panel grows to the open settings a frame after they show
  LoginScreen& login = shell.menus.loginScreen();
  ASSERT_TRUE(login.settingsOpen);
  EXPECT_STREQ(login.hostName, "127.0.0.1");
  EXPECT_EQ(login.webPort, service.port());
  const auto apply = test::textCentre(harness.lists(), "Apply");
  ASSERT_TRUE(apply);
  harness.click(*apply, [&] { runnerFrame(); });
  EXPECT_EQ(shell.menus.serverConfig().url, service.url());
  EXPECT_EQ(api->config().url, service.url());
  ServerConfig saved;
  ASSERT_TRUE(loadServerConfig(folder / "save" / "server.json", saved));
  EXPECT_EQ(saved.url, service.url()) << "the server in use is the one kept";
  logIn("ann", "password1");
}

// A roster reply the game cannot read was an empty roster without a word: the hub says the
// characters could not be read, and does not open the create form as for a new player.
TEST_F(ShellMenuTest, AnUnreadableRosterIsSaidNotShownAsNoCharacters) {
  logInToAnUnreadableRoster();
  shell.menus.showScreen(Screen::Hub);
  shell.menus.hub().toastSeconds = 0.0f;  // the roster panel's own words, not the toast
  frame();
  frame();
  EXPECT_EQ(shell.menus.screen(), Screen::Hub) << "no creation screen as for a new player";
  EXPECT_EQ(shell.menus.hub().mode, HubMode::Sheet);
  const std::string drawn = test::drawnText(harness.lists());
  EXPECT_NE(drawn.find("Couldnotreadthecharacterlistfromtheserver"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("Nocharactersyet."), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("CreateaCharacter"), std::string::npos) << drawn;
}

TEST_F(ShellMenuTest, AHubChangeCancelledByNewSettingsResyncsOnTheNewClient) {
  service.addAccount("ann", "password1");
  goOnline();
  shell.setupMenus();
  logIn("ann", "password1");
  service.setReplyDelayMs(300);
  CharacterRecord someone;
  someone.id = 1;
  shell.menus.hub().act(shell.menus.hubData(), someone, "equip", "wcid", 100, "Wand equipped");
  EXPECT_EQ(shell.menus.hub().pending, 1);
  askForNewSettings();
  ASSERT_TRUE(shell.menus.pendingServerConfig());
  shell.applyServerSettings(api);
  service.setReplyDelayMs(0);
  // The cancelled change answers on the new client's first pump and asks for the roster again:
  // that request must go to the client in use, not the one just deleted.
  ASSERT_TRUE(framesUntil([&] { return shell.menus.hub().pending == 0; }));
}

TEST_F(ShellMenuTest, AnUnavailableServiceShowsItsPage) {
  const auto makeServerApi = [this](const ServerConfig& config) {
    return std::make_unique<ServerApi>(config, folder / "save", test::refusingTransport());
  };
  shell.useServerApiMaker(makeServerApi);
  api = makeServerApi(ServerConfig{});
  shell.context.objects.serverApi = api.get();
  shell.setupMenus();
  ASSERT_TRUE(framesUntil([&] { return shell.menus.loginScreen().state == kLoginUnavailable; }));
  EXPECT_EQ(shell.menus.loginScreen().error, "cannot reach localhost: refused");
}

TEST_F(ShellMenuTest, OfflineDemoLootGivesTesterItsLootAndEveryTabDraws) {
  options.demoLoot = true;
  options.hubTab = "shop";
  shell.setupMenus();
  ASSERT_EQ(shell.menus.roster().size(), 1u);
  const CharacterRecord& tester = shell.menus.roster()[0];
  EXPECT_EQ(tester.name, "Tester");
  EXPECT_EQ(tester.id, 1);
  EXPECT_EQ(tester.pyreals, 5000);
  EXPECT_EQ(shell.menus.hub().selected, 0);
  EXPECT_EQ(shell.menus.hub().tab, HubTab::Shop);
  EXPECT_EQ(shell.menus.screen(), Screen::Hub);
  EXPECT_FALSE(shell.menus.loginNeeded());
  for (int32_t tab = 0; tab < 5; ++tab) {
    shell.menus.hub().tab = static_cast<HubTab>(tab);
    frame();
    EXPECT_FALSE(shell.inRun()) << "tab " << tab;
    EXPECT_FALSE(shell.inStands()) << "tab " << tab;
    EXPECT_TRUE(shell.context.loop.running) << "tab " << tab;
  }
  EXPECT_EQ(shell.menus.screen(), Screen::Hub);
}

TEST_F(ShellMenuTest, CharacterOptionSelectsOnceTheRosterIsKnown) {
  service.addAccount("ann", "password1");
  goOnline();
  options.character = "Bea";
  shell.setupMenus();
  for (const char* name : {"Ann", "Bea"}) {
    bool done = false;
    std::string password = "password1";
    api->login("ann", password, false, [&](const ApiReply&) { done = true; });
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return done; }));
    api->enqueue(
        "POST", "/v1/characters", nlohmann::json{{"name", name}}.dump(), [&](const ApiReply&) { done = false; }, true);
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return !done; }));
  }
  logIn("ann", "password1");
  ASSERT_EQ(shell.menus.roster().size(), 2u);
  frame();
  EXPECT_EQ(shell.menus.hub().selected, 1);
  EXPECT_EQ(shell.menus.roster()[1].name, "Bea");
  EXPECT_TRUE(shell.menus.characterChoice().empty());
}

// The legacy select layout and its fonts from the sample set, handed to the shell while in scope.
struct LegacyScreens {
  LegacyScreens(Shell& shell, DatCache& cache, UiContext& ui) : shell(shell), catalog(&cache), painter(&catalog, &ui) {
    fontsLoaded = loadUiFonts(ui, cache);
    preloadLegacyUi(ImGui::GetIO().Fonts, cache, catalog, painter);
    screens.data.catalog = &catalog;
    screens.data.painter = &painter;
    screens.data.ui = &ui;
    shell.context.objects.charScreens = &screens.data;
  }
  ~LegacyScreens() { shell.context.objects.charScreens = nullptr; }
  LegacyScreens(const LegacyScreens&) = delete;
  LegacyScreens& operator=(const LegacyScreens&) = delete;

  Shell& shell;
  UiCatalog catalog;
  UiPainter painter;
  test::CharGenTables screens;
  bool fontsLoaded = false;
};

// "Exit" on the select screen ends the loop through the runner, after the screen is drawn.
TEST_F(ShellMenuTest, ExitOnCharacterSelectEndsTheLoop) {
  LegacyScreens legacy(shell, *world.cache, ui);
  ASSERT_TRUE(legacy.fontsLoaded);
  service.addAccount("ann", "password1");
  goOnline();
  shell.setupMenus();
  logIn("ann", "password1");
  shell.menus.showScreen(Screen::Select);
  frame();
  frame();
  ASSERT_EQ(shell.menus.screen(), Screen::Select);
  ASSERT_TRUE(shell.context.loop.running);
  // The select layout is 800 x 600, drawn 1.5 times over at the middle of the 1600 x 900 display.
  harness.click(ImVec2(200.0f + 1.5f * 720.0f, 1.5f * 562.0f), [&] { runnerFrame(); });
  EXPECT_FALSE(shell.context.loop.running);
  EXPECT_EQ(shell.context.loop.exitReason, "exit");
}

// After a roster reply the game cannot read, the select screen showed the toast for a few seconds
// and then an empty list without a word. It says so for as long as it holds.
TEST_F(ShellMenuTest, AnUnreadableRosterIsSaidOnTheSelectScreenWhileItHolds) {
  LegacyScreens legacy(shell, *world.cache, ui);
  ASSERT_TRUE(legacy.fontsLoaded);
  logInToAnUnreadableRoster();
  ASSERT_EQ(shell.menus.screen(), Screen::Select);
  shell.menus.hub().toastSeconds = 0.0f;  // the toast is over
  frame();
  frame();
  std::string drawn = test::drawnText(harness.lists());
  EXPECT_NE(drawn.find("Couldnotreadthecharacterlistfromtheserver"), std::string::npos) << drawn;
  // A newer toast is shown over it.
  shell.menus.hub().showToast("Character deleted.");
  frame();
  frame();
  drawn = test::drawnText(harness.lists());
  EXPECT_NE(drawn.find("Characterdeleted."), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("Couldnotread"), std::string::npos) << drawn;
  // Once the roster reads, it is gone.
  service.clearForcedReplies();
  shell.menus.hub().resync(shell.menus.hubData());
  ASSERT_TRUE(framesUntil([&] { return shell.menus.hub().pending == 0; }));
  shell.menus.hub().toastSeconds = 0.0f;
  frame();
  frame();
  drawn = test::drawnText(harness.lists());
  EXPECT_EQ(drawn.find("Couldnotread"), std::string::npos) << drawn;
}

// The select screen names the host the client reaches, here the loopback address of the service's
// URL, not the settings' host name that the URL replaces.
TEST_F(ShellMenuTest, SelectScreenShowsTheHostOfTheServiceInUse) {
  LegacyScreens legacy(shell, *world.cache, ui);
  ASSERT_TRUE(legacy.fontsLoaded);
  service.addAccount("ann", "password1");
  goOnline();
  ASSERT_EQ(api->config().host, "localhost");
  shell.setupMenus();
  logIn("ann", "password1");
  shell.menus.showScreen(Screen::Select);
  frame();
  frame();  // a text at a new size reads back from its second frame
  ASSERT_EQ(shell.menus.screen(), Screen::Select);
  const std::string drawn = test::drawnText(harness.lists());
  EXPECT_NE(drawn.find("127.0.0.1"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("localhost"), std::string::npos) << drawn;
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// A saved login whose refresh is answered 200 without a usable token costs one refresh and one
// health check: the saved login ends, the form says why and stays the player's, and logging in
// with it works.
TEST_F(ShellMenuTest, ASavedLoginRefreshedWithoutATokenCostsTwoRequestsAndLeavesTheFormUsable) {
  service.addAccount("ann", "password1");
  const std::string bodies[] = {R"({"error":"broken"})", "null",       "[]",    "5",
                                "<html></html>",         "\xff\xfe{}", "1e400", R"({"token":""})"};
  bool menusSet = false;
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    ASSERT_TRUE(writeSavedLogin(folder / "save", "refresh-saved", service.url(), "ann"));
    service.clearForcedReplies();
    service.forceReply("POST", "/v1/refresh", 200, body, 100000);  // however often it is asked
    goOnline();
    if (!menusSet) shell.setupMenus();
    menusSet = true;
    LoginScreen& login = shell.menus.loginScreen();
    login.reset({});
    service.clearRequests();
    ASSERT_TRUE(framesUntil([&] { return login.state == kLoginForm; }));
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(targets(), (std::vector<std::string>{"GET /v1/health", "POST /v1/refresh"}));
    EXPECT_EQ(login.state, kLoginForm);
    EXPECT_EQ(login.error.rfind("The saved login was not accepted (POST /v1/refresh: ", 0), 0u)
        << login.error;
    EXPECT_TRUE(nothingAt(folder / "save" / "session.json"));

    // What the player types stays while frames go by, and the log-in goes out.
    std::snprintf(login.accountName, sizeof(login.accountName), "ann");
    std::snprintf(login.password, sizeof(login.password), "password1");
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_STREQ(login.password, "password1");
    login.submit(*api);
    ASSERT_TRUE(framesUntil([&] { return !shell.menus.loginNeeded() && shell.menus.hub().rosterLoaded; }));
    const auto sent = targets();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "POST /v1/login"), sent.end());
  }
}

// A saved login the service cannot renew now (429) stays: the form says so and is the player's, and
// the next start logs in with it without asking.
TEST_F(ShellMenuTest, ASavedLoginAnswered429IsKeptAndTheNextStartResumes) {
  service.addAccount("ann", "password1");
  goOnline();
  shell.setupMenus();
  LoginScreen& login = shell.menus.loginScreen();
  login.remember = true;
  logIn("ann", "password1");
  ASSERT_FALSE(nothingAt(folder / "save" / "session.json"));

  service.forceReply("POST", "/v1/refresh", 429, "");
  goOnline();
  login.reset({});
  ASSERT_TRUE(framesUntil([&] { return login.state == kLoginForm; }));
  EXPECT_EQ(
      login.error,
      "The service could not renew the saved login now (server error 429). Log in, or try again later.");
  EXPECT_FALSE(nothingAt(folder / "save" / "session.json"));

  goOnline();
  login.reset({});
  ASSERT_TRUE(framesUntil([&] { return !shell.menus.loginNeeded() && shell.menus.hub().rosterLoaded; }));
  EXPECT_EQ(login.error, "");
}

// A login that cannot be remembered (a file stands where the save folder should be) still logs
// in, and the player hears of it where the closed login screen leads.
TEST_F(ShellMenuTest, ALoginThatCannotBeRememberedSaysSoOnTheNextScreen) {
  service.addAccount("ann", "password1");
  folder.write("save", "kept");
  goOnline();
  shell.setupMenus();
  shell.menus.loginScreen().remember = true;
  logIn("ann", "password1");
  const std::string& toast = shell.menus.hub().toast;
  EXPECT_EQ(toast.rfind("You are logged in, but this login will not be remembered: ", 0), 0u) << toast;
  EXPECT_NE(toast.find("Not a directory"), std::string::npos) << toast;
}

// A service that refuses every fresh token (the roster answers 401, the refresh works) ends the
// session, resumes it once at once, and then leaves the form to the player instead of asking
// again at frame rate.
TEST_F(ShellMenuTest, ARosterAnswered401AgainAndAgainBacksOffInsteadOfLooping) {
  service.addAccount("ann", "password1");
  goOnline();
  shell.setupMenus();
  shell.menus.loginScreen().remember = true;
  logIn("ann", "password1");
  ASSERT_FALSE(nothingAt(folder / "save" / "session.json"));
  service.forceReply("GET", "/v1/characters", 401, R"({"error":"unauthorized"})", 100000);
  service.clearRequests();
  const auto start = std::chrono::steady_clock::now();
  shell.menus.hub().resync(shell.menus.hubData());
  LoginScreen& login = shell.menus.loginScreen();
  ASSERT_TRUE(framesUntil([&] { return login.state == kLoginForm; }));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(login.notice, "Your session ended. Please log in again.");
  const size_t asked = service.requests().size();
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_EQ(service.requests().size(), asked) << "nothing more is asked while the form is shown";

  // Two lost sessions: the first is resumed at once, the second waits a second. A further resume
  // needs each wait (1 s, 2 s, ...) to have passed, which only a stalled machine lets happen here.
  const auto sent = targets();
  const int64_t refreshes = std::count(sent.begin(), sent.end(), "POST /v1/refresh");
  const int64_t cycles = 2 + static_cast<int64_t>(std::floor(std::log2(1.0 + seconds)));
  EXPECT_GE(refreshes, 3);
  EXPECT_LE(refreshes, 2 * cycles - 1) << "in " << seconds << " s";
  EXPECT_FALSE(nothingAt(folder / "save" / "session.json")) << "the refresh itself works";
}

}  // namespace
}  // namespace ve

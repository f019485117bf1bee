// The menu flow: the login screen while no session is active, the end of a session, log-out,
// new server settings, and the hub with the actions the shell handles itself.
#include <imgui.h>

#include "app/character_start.hpp"
#include "app/demo_loot.hpp"
#include "app/seeds.hpp"
#include "app/shell.hpp"
#include "net/server_api.hpp"
#include "net/server_config.hpp"

namespace ve {

// Wires the hub's data to the long-lived objects, the roster and the bot clones, then picks the
// first screen and applies the launch options. It runs before the menus are drawn.
void Shell::setupMenus() {
  const LaunchOptions& options = *objects.options;
  hubData.ui = objects.ui;
  hubData.config = objects.gameConfig;
  hubData.rules = objects.rules;
  hubData.heritages = &objects.legacyTables->heritages;
  hubData.skills = &objects.legacyTables->skillList;
  hubData.spells = &objects.legacyTables->spellTable;
  hubData.api = objects.serverApi;
  hubData.roster = &roster;
  hubData.snapshotsFolder = objects.snapshotsFolder;
  hubData.offlineBots = &botClones;
  hubData.oldSaveCount = static_cast<int32_t>(legacyCharacters.size());
  // The login screen only records new settings here. applyPendingServerConfig swaps the client
  // later, after the login draw has finished with the old one.
  loginScreen.onApplyServer = [this](const ServerConfig& config) { pendingServerConfig = config; };
  // A factory that was set beforehand is kept. Otherwise each new client is made over the save
  // folder.
  if (!makeServerApi) {
    const std::filesystem::path folder = objects.saveFolder;
    makeServerApi = [folder](const ServerConfig& config) { return std::make_unique<ServerApi>(config, folder); };
  }

  hubData.importLegacy = [this] { importLegacyCharacters(); };
  hubData.dismissImport = [this] { dismissLegacyImport(); };

  screen = firstScreen(options);
  if (screen == Screen::Creation && objects.charScreens) {
    charGen.reset(*objects.charScreens);
    applyCreationOptions(options, charGen);
  }

  // The launch option's character name waits here until the roster is known, and
  // applyCharacterChoice then selects it.
  selectOnceLoaded = options.character;
  applyCharacterChoice();
  // The hub tab names map to indexes 1 to 4. "create" sets the hub's create mode instead, which
  // takeHubCreateMode then hands to the creation screen.
  if (options.hubTab == "create") hub.mode = 1;
  else if (options.hubTab == "skills") hub.tab = 1;
  else if (options.hubTab == "items") hub.tab = 2;
  else if (options.hubTab == "pit") hub.tab = 3;
  else if (options.hubTab == "shop") hub.tab = 4;

  // Demo loot needs a character, so an empty roster first gets a tester with id 1, which is
  // selected when nothing else is.
  if (options.demoLoot && !options.quick) {
    if (roster.empty()) {
      CharacterRecord tester = makeCharacter("Tester");
      tester.id = 1;
      roster.push_back(std::move(tester));
    }
    if (hub.selected < 0 && !roster.empty()) hub.selected = 0;
    if (CharacterRecord* character = hub.selectedCharacter(hubData)) giveDemoLoot(*character, *objects.rules);
  }
}

void Shell::applyCharacterChoice() {
  // Online the roster is known after its first reply; offline it is whatever start-up made.
  if (selectOnceLoaded.empty() || roster.empty() || (hubData.api && !hub.rosterLoaded)) return;
  // With duplicate names the last match wins. The name is cleared even when nothing matches, so
  // the choice is applied only once.
  for (size_t i = 0; i < roster.size(); ++i)
    if (roster[i].name == selectOnceLoaded) hub.selected = static_cast<int32_t>(i);
  selectOnceLoaded.clear();
}

void Shell::pumpServer() {
  ServerApi* api = objects.serverApi;
  if (!api) return;
  api->pump();
  // An expired session resets the login only while the player is logged in. It clears the roster
  // so that drawMenus reloads it after the next login.
  if (api->takeSessionExpired() && loginScreen.state == kLoginLoggedIn) {
    loginScreen.reset("Your session ended. Please log in again.");
    refreshRoster = true;
    roster.clear();
    hub.rosterLoaded = false;
    hub.selected = -1;
  }
}

bool Shell::loginNeeded() const {
  const ServerApi* api = objects.serverApi;
  return api && (loginScreen.state != kLoginLoggedIn || !api->hasToken());
}

void Shell::drawLogin(UiContext& ui, std::unique_ptr<ServerApi>& serverApi) {
  // A logged-in state left over from before is reset so that the form is drawn.
  if (loginScreen.state == kLoginLoggedIn) loginScreen.reset({});
  if (loginScreen.draw(ui, *serverApi)) refreshRoster = true;
  applyPendingServerConfig(serverApi);
}

void Shell::applyPendingServerConfig(std::unique_ptr<ServerApi>& serverApi) {
  if (!pendingServerConfig) return;
  serverConfig = *pendingServerConfig;
  pendingServerConfig.reset();
  saveServerConfig(objects.saveFolder / "server.json", serverConfig);
  // Requests still queued are cancelled; their callbacks run with the cancellation text on the
  // new client's first pump, so every waiting counter comes back down.
  std::vector<Completion> left = serverApi ? serverApi->takeUndelivered() : std::vector<Completion>{};
  // The old client is destroyed before the new one is made from the saved settings.
  serverApi.reset();
  serverApi = makeServerApi(serverConfig);
  serverApi->adoptReplies(std::move(left));
  // Both stored pointers must follow the new client, since objects and hubData each hold their own
  // copy.
  objects.serverApi = serverApi.get();
  hubData.api = serverApi.get();
  loginScreen.reset("Server settings saved.");
}

int32_t Shell::drawMenus() {
  // refreshRoster is set by login, log-out and session expiry. The roster starts empty again, the
  // hub asks for it anew, and the select screen shows.
  if (objects.serverApi && refreshRoster) {
    roster.clear();
    hub.rosterLoaded = false;
    hub.selected = -1;
    hub.mode = 0;
    hub.resync(hubData);
    screen = Screen::Select;
    refreshRoster = false;
  }
  applyCharacterChoice();
  // Online, the lobby waits for the roster's first reply; offline, it may be entered at once.
  if (autoEnterLobby(hub.rosterLoaded || !hubData.api)) return kHubNothing;
  if (screen != Screen::Hub) {
    // The hub counts its own toast down while it is drawn.
    if (hub.toastSeconds > 0.0f) hub.toastSeconds -= ImGui::GetIO().DeltaTime;
    drawCharacterScreens();
    return kHubNothing;
  }
  const int32_t action = hub.draw(hubData);
  // The create mode is handed to the creation screen before the action is handled, so a hub that
  // just entered mode 1 never draws its own form on the next frame.
  takeHubCreateMode();
  handleHubAction(action);
  return action;
}

void Shell::handleHubAction(int32_t action) {
  if (action == kHubStartRun) {
    if (const CharacterRecord* character = hub.selectedCharacter(hubData))
      startRun(*character, menuSeed(runSeed, kRunSeedSalt));
  }
  if (action == kHubLogOut) logOut();
  if (action == kHubCharacters) screen = Screen::Select;
  if (action == kHubChallenge) challengeFromHub();
  if (action == kHubEnterLobby) enterLobbyFromHub();
}

void Shell::logOut() {
  ServerApi* api = objects.serverApi;
  if (!api) return;
  api->logout();
  loginScreen.reset("You have logged out.");
  refreshRoster = true;
  roster.clear();
  hub.rosterLoaded = false;
  hub.selected = -1;
  hub.pitList.clear();
  hub.pitListReceived = false;
  hub.pitListCharacterId = -1;
  hub.pitOpponent = CloneSnapshot{};
}

}  // namespace ve

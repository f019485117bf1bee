// The menu flow: the login screen while no session is active, the end of a session, log-out,
// new server settings, and the hub; what the other flows ask of the menus.
#include "app/menu_flow.hpp"

#include <imgui.h>

#include <utility>

#include "app/character_start.hpp"
#include "app/demo_loot.hpp"
#include "net/server_api.hpp"
#include "net/server_config.hpp"

namespace ve {

// Long enough to read a notice with a file path and a reason in it.
constexpr float kNoticeToastSeconds = 8.0f;

// Points the hub's data at the shell's tables, which must outlive this flow. The callbacks below
// capture this, and copying is deleted, so they never refer to a stale copy.
void MenuFlow::setup(const std::vector<CloneSnapshot>* offlineBots) {
  const ShellObjects& objects = context_.objects;
  const LaunchOptions& options = *objects.options;
  hubData_.ui = objects.ui;
  hubData_.config = objects.gameConfig;
  hubData_.rules = objects.rules;
  hubData_.heritages = &objects.legacyTables->heritages;
  hubData_.skills = &objects.legacyTables->skillList;
  hubData_.spells = &objects.legacyTables->spellTable;
  hubData_.roster = &roster_;
  hubData_.snapshotsFolder = objects.snapshotsFolder;
  hubData_.offlineBots = offlineBots;
  loginScreen_.onApplyServer = [this](const ServerConfig& config) { pendingServerConfig_ = config; };

  hubData_.importLegacy = [this] { importLegacyCharacters(); };
  hubData_.dismissImport = [this] { dismissLegacyImport(); };

  screen_ = firstScreen(options);
  // Without the creation tables there is nothing to reset; the draw then falls back to the hub on
  // its first frame.
  if (screen_ == Screen::Creation && objects.charScreens) {
    charGen_.reset(*objects.charScreens);
    applyCreationOptions(options, charGen_);
  }

  // Stored, not applied now: online the roster has not arrived yet, so prepareFrame retries the
  // choice each frame.
  selectOnceLoaded_ = options.character;
  applyCharacterChoice();
  // A hubTab value matching none of these leaves the hub's default mode and tab.
  if (options.hubTab == "create")
    hub_.mode = HubMode::Create;
  else if (options.hubTab == "skills")
    hub_.tab = HubTab::Skills;
  else if (options.hubTab == "items")
    hub_.tab = HubTab::Items;
  else if (options.hubTab == "pit")
    hub_.tab = HubTab::Pit;
  else if (options.hubTab == "shop")
    hub_.tab = HubTab::Shop;

  // Quick starts get no demo loot. Otherwise the selected character, or a new Tester, receives it
  // in place.
  if (options.demoLoot && !options.quick) {
    if (selectOrMakeTester()) giveDemoLoot(*editedCharacter(), *objects.rules);
  }
}

void MenuFlow::applyCharacterChoice() {
  // Online the roster is known after its first reply; offline it is whatever start-up made.
  if (selectOnceLoaded_.empty() || roster_.empty() || (context_.objects.serverApi && !hub_.rosterLoaded)) return;
  // The loop does not stop at a match, so with duplicate names the last one wins.
  for (size_t i = 0; i < roster_.size(); ++i)
    if (roster_[i].name == selectOnceLoaded_) hub_.selected = static_cast<int32_t>(i);
  selectOnceLoaded_.clear();
}

void MenuFlow::pumpServer() {
  // The legacy read is taken before the offline return, so its offer also appears without a
  // service.
  if (std::optional<LegacyOffer> offer = legacyReader_.take()) offerLegacyImport(std::move(*offer));
  ServerApi* api = context_.objects.serverApi;
  if (!api) return;
  api->pump();
  // The login screen closes with the reply that logged in: a login that will not be remembered is
  // said where the player goes.
  if (!loginScreen_.rememberNotice.empty())
    hub_.showToast(std::exchange(loginScreen_.rememberNotice, {}), kNoticeToastSeconds);
  // The expiry flag is consumed even at the login screen, so a stale expiry never logs out a later
  // session.
  if (api->takeSessionExpired() && loginScreen_.state == kLoginLoggedIn) {
    loginScreen_.reset("Your session ended. Please log in again.");
    refreshRoster_ = true;
    // With refreshRoster_ set, prepareFrame fetches the roster again once the player logs back in.
    hub_.forgetRoster(hubData_);
  }
}

bool MenuFlow::loginNeeded() const {
  const ServerApi* api = context_.objects.serverApi;
  // Offline never needs a login. Online, a logged-in state without a token still does.
  return api && (loginScreen_.state != kLoginLoggedIn || !api->hasToken());
}

void MenuFlow::drawLogin(UiContext& ui) {
  // Reaching here while marked logged in means the token is gone; the screen resets with no
  // message.
  if (loginScreen_.state == kLoginLoggedIn) loginScreen_.reset({});
  // A true return is a finished login; the roster is fetched again at the next prepareFrame.
  if (loginScreen_.draw(ui, *context_.objects.serverApi)) refreshRoster_ = true;
}

std::optional<ServerConfig> MenuFlow::takeServerSettings() {
  if (!pendingServerConfig_) return std::nullopt;
  serverConfig_ = *pendingServerConfig_;
  // Cleared before saving, so each Apply is taken exactly once.
  pendingServerConfig_.reset();
  // Settings that cannot be written still apply to this session; the player is told so.
  std::string why;
  // The notice is held until serverReplaced passes it to the login screen.
  settingsNotice_ = saveServerConfig(context_.objects.saveFolder / "server.json", serverConfig_, &why)
                        ? "Server settings saved."
                        : "The server settings apply until the game closes but could not be saved: " + why;
  return serverConfig_;
}

// The exchange empties the notice, so a later reset does not show it again.
void MenuFlow::serverReplaced() { loginScreen_.reset(std::exchange(settingsNotice_, {})); }

HubData& MenuFlow::hubData() { return hubData_; }

void MenuFlow::prepareFrame() {
  // Offline the flag is never acted on. It starts true, so the first online frame fetches the
  // roster.
  if (context_.objects.serverApi && refreshRoster_) {
    hub_.forgetRoster(hubData_);
    hub_.mode = HubMode::Sheet;
    hub_.resync(hubData());
    screen_ = Screen::Select;
    refreshRoster_ = false;
  }
  // Runs after the resync, so --character can match once the reply has filled the roster.
  applyCharacterChoice();
}

bool MenuFlow::rosterKnown() const { return hub_.rosterLoaded || !context_.objects.serverApi; }

HubAction MenuFlow::drawScreens() {
  if (screen_ != Screen::Hub) {
    // The hub counts its own toast down while it is drawn.
    if (hub_.toastSeconds > 0.0f) hub_.toastSeconds -= ImGui::GetIO().DeltaTime;
    drawCharacterScreens();
    return HubAction::Nothing;
  }
  const HubAction action = hub_.draw(hubData());
  // After the hub draws, a switch to Create mode moves to the creation screen when its layout
  // exists.
  takeHubCreateMode();
  return action;
}

void MenuFlow::logOut() {
  ServerApi* api = context_.objects.serverApi;
  if (!api) return;
  api->logout();
  loginScreen_.reset("You have logged out.");
  refreshRoster_ = true;
  hub_.forgetRoster(hubData_);
  hub_.forgetPitList();
  // An opponent chosen under the old account is dropped along with that account's lists.
  hub_.pitOpponent = CloneSnapshot{};
}

const CharacterRecord* MenuFlow::selectedCharacter() const { return hub_.selectedCharacter(hubData_); }

const CharacterRecord* MenuFlow::selectOrMakeTester() {
  if (roster_.empty()) {
    CharacterRecord tester = context_.makeCharacter("Tester");
    // The id is fixed at 1; the Tester is only made when the roster is empty, so no other entry
    // can share it.
    tester.id = 1;
    roster_.push_back(std::move(tester));
  }
  // An existing selection is kept; only an unset one falls to the first character.
  if (hub_.selected < 0) hub_.selected = 0;
  return selectedCharacter();
}

const CharacterRecord* MenuFlow::selectFirst() {
  if (roster_.empty()) return nullptr;
  hub_.selected = 0;
  return &roster_.front();
}

void MenuFlow::storeCharacter(const CharacterRecord& character) { putCharacter(roster_, character); }

void MenuFlow::requestSent() { ++hub_.pending; }

void MenuFlow::replyArrived() {
  // Guarded so an unmatched reply never drives the count below zero.
  if (hub_.pending > 0) --hub_.pending;
}

void MenuFlow::resyncRoster() { hub_.resync(hubData()); }

void MenuFlow::showPitReport(std::vector<std::string> lines, uint32_t rewardItem, bool won) {
  hub_.lastPitReport = std::move(lines);
  hub_.lastPitRewardItem = rewardItem;
  hub_.lastPitWon = won;
}

const PitBoard& MenuFlow::refreshPitBoard(const CharacterRecord& selected, float dt) {
  // Refreshed before the board is returned, so the caller sees this frame's list state.
  hub_.updatePitRefresh(hubData(), selected, dt, false);
  return hub_.pitBoard(hubData(), selected);
}

}  // namespace ve

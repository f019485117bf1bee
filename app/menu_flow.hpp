#pragma once
// The menus: the login screen, the hub, character select and creation, the roster and the
// legacy import offer. Online each roster change sends one request and its reply applies the
// answer on a later frame; offline the roster changes at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/legacy_offer.hpp"
#include "app/shell_context.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "net/server_config.hpp"
#include "render/camera_rig.hpp"
#include "ui/characters/char_gen_state.hpp"
#include "ui/characters/char_select_screen.hpp"
#include "ui/hub/hub.hpp"
#include "ui/hub/login_screen.hpp"

namespace ve {

struct ApiReply;
struct BakedModel;

// The menu screen shown when no run is.
enum class Screen : uint8_t { Select = 0, Creation = 1, Hub = 2 };

class MenuFlow {
 public:
  explicit MenuFlow(ShellContext& context) : context_(context) {
    hubData_.roster = &roster_;
    hubData_.apiSlot = &context_.objects.serverApi;
  }
  MenuFlow(const MenuFlow&) = delete;
  MenuFlow& operator=(const MenuFlow&) = delete;

  // Start-up: the settings the service client was made from, and the read of the old save,
  // whose characters are offered for import once it ends (a frame later or more).
  void useServerConfig(const ServerConfig& config) { serverConfig_ = config; }
  void readLegacySave(const std::filesystem::path& saveFile, const std::filesystem::path& tempRoot) {
    legacyReader_.start(saveFile, tempRoot);
  }
  // The old save's characters on offer from now on (the read's result, or given by a test).
  void offerLegacyImport(LegacyOffer offer);
  bool readingLegacySave() { return legacyReader_.reading(); }
  // The hub's data, the login screen's callback, the first screen and tab, the demonstration
  // loot; `offlineBots` are the offline Pit opponents the hub lists.
  void setup(const std::vector<CloneSnapshot>* offlineBots);

  // Once per frame before the screens: replies of the service, then the end of a session.
  void pumpServer();
  bool loginNeeded() const;
  // The login screen in place of the menus.
  void drawLogin(UiContext& ui);
  // The server settings the login screen applied, saved and taken (once); the runner replaces
  // the service client with one for them and then calls `serverReplaced`, which tells the login
  // screen whether they were saved (and why not).
  std::optional<ServerConfig> takeServerSettings();
  void serverReplaced();
  // Before the menus are drawn: a roster fetch once asked for, and --character once the roster
  // is known.
  void prepareFrame();
  // The roster has arrived (online) or is whatever start-up made (offline).
  bool rosterKnown() const;
  // The select or creation screen, or the hub: returns the hub's action this frame (nothing
  // when the hub was not drawn).
  HubAction drawScreens();
  // Character select's Exit was clicked; the runner ends the loop. True once per click.
  bool takeExitAsked() { return std::exchange(exitAsked_, false); }
  void logOut();

  // The roster's flows (menu_characters.cpp).
  void createCharacter();
  void deleteCharacter();
  void importLegacyCharacters();
  void dismissLegacyImport();

  // The select and creation screens (menu_character_screens.cpp).
  void drawCharacterScreens();
  void takeHubCreateMode();
  bool creationScreenAvailable() const;
  void openCreation();

  // The menus' 3-D part (menu_render.cpp): the backdrop with the hub's character, and the
  // creation screen's inset.
  void renderMenuFrame(float framebufferScaleX, float framebufferScaleY);

  // What the other flows ask of the menus: the characters they read; the roster changes only
  // through the calls below.
  const CharacterRecord* selectedCharacter() const;
  // The selected character; with an empty roster a "Tester" is made first, and without a
  // selection the first is chosen.
  const CharacterRecord* selectOrMakeTester();
  // The first character selected, when there is one.
  const CharacterRecord* selectFirst();
  // A character back from a run or bout, or from the service, into the roster.
  void storeCharacter(const CharacterRecord& character);
  // The hub's count of requests in flight.
  void requestSent();
  void replyArrived();
  void resyncRoster();
  int32_t pitDifficulty() const { return hub_.pitDifficulty; }
  void setPitDifficulty(int32_t difficulty) { hub_.pitDifficulty = difficulty; }
  const CloneSnapshot& pitOpponent() const { return hub_.pitOpponent; }
  // The last bout's report on the hub's Pit tab; `showPitTab` opens the tab.
  void showPitReport(std::vector<std::string> lines, uint32_t rewardItem, bool won);
  void showPitTab() { hub_.tab = HubTab::Pit; }
  // The opponent board (the hub's, shared with the stands), its list refreshed while it is shown.
  const PitBoard& refreshPitBoard(const CharacterRecord& selected, float dt);
  bool pitListReceived() const { return hub_.pitListReceived(); }
  const std::string& pitListProblem() const { return hub_.pitListProblem(); }
  const ServerConfig& serverConfig() const { return serverConfig_; }

  // The screens' state, for the frame and for tests.
  Screen screen() const { return screen_; }
  void showScreen(Screen screen) { screen_ = screen; }
  const std::vector<CharacterRecord>& roster() const { return roster_; }
  // A roster as given (tests), and the character of the hub's list at `index` selected (-1: none).
  void useRoster(std::vector<CharacterRecord> roster) { roster_ = std::move(roster); }
  void selectCharacter(int32_t index) { hub_.selected = index; }
  const std::vector<CharacterRecord>& legacyCharacters() const { return legacyOffer_.characters; }
  // The screens' own state, which the screens edit (and tests, in the player's place); the hub
  // edits the roster's records in place through its data. No other flow writes them. The hub's
  // data is handed out with the shell's service client of the moment.
  Hub& hub() { return hub_; }
  const Hub& hub() const { return hub_; }
  HubData& hubData();
  LoginScreen& loginScreen() { return loginScreen_; }
  CharGenState& creation() { return charGen_; }
  const std::optional<ServerConfig>& pendingServerConfig() const { return pendingServerConfig_; }
  bool rosterRefreshAsked() const { return refreshRoster_; }
  const std::string& characterChoice() const { return selectOnceLoaded_; }
  const CameraRig& menuCamera() const { return menuCamera_; }
  // A drag on the menus turns the shown character.
  void spinPreview(float radians) { menuSpin_ += radians; }
  float previewSpin() const { return menuSpin_; }
  // Start-up: the backdrop's camera.
  void useMenuCamera(const CameraRig& rig) { menuCamera_ = rig; }

 private:
  // --character once the roster is known.
  void applyCharacterChoice();
  // The service's replies to the roster's requests.
  void onCharacterCreated(const ApiReply& reply);
  void onCharacterDeleted(const ApiReply& reply);
  void onLegacyImported(const ApiReply& reply);
  bool selectScreenAvailable() const;
  void renderMenu(const BakedModel* character, bool backdrop);
  void drawCreationPreview(float framebufferScaleX, float framebufferScaleY);

  // The selected character, which the menus' own flows change in place.
  CharacterRecord* editedCharacter() { return hub_.selectedCharacter(hubData_); }

  ShellContext& context_;
  std::vector<CharacterRecord> roster_;
  LegacyOffer legacyOffer_;                        // of the old save
  ServerConfig serverConfig_;                      // the settings the service client was made from
  LoginScreen loginScreen_;
  std::optional<ServerConfig> pendingServerConfig_;  // from the login screen's Apply
  std::string settingsNotice_;  // whether the applied settings were saved, for the login screen
  Hub hub_;
  HubData hubData_;
  bool refreshRoster_ = true;     // fetch the roster again before the next menu frame
  std::string selectOnceLoaded_;  // --character, applied once the roster is known
  Screen screen_ = Screen::Select;
  CameraRig menuCamera_;  // of the menu backdrop
  float menuSpin_ = 0.0f;  // the shown character's turn, by the mouse
  bool exitAsked_ = false;
  CharSelectState selectScreen_;
  CharGenState charGen_;
  LegacyOfferReader legacyReader_;
  CameraRig creationCamera_{.targetX = 0.0f,
                            .targetY = 0.0f,
                            .targetZ = 0.95f,
                            .distance = 3.2f,
                            .yaw = -std::numbers::pi_v<float> / 2,
                            .pitch = 0.08f,
                            .fovDegrees = 40.0f};
};

}  // namespace ve

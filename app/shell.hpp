#pragma once
// What the game's flows share: the roster, the run's character, the run and its map, the
// current screen and the frame loop's state, beside pointers to the long-lived objects the
// entry owns. The flows (starting and finishing runs, the Pit, the character screens) are
// members, each group in a file of its own; a test builds a Shell over the recording graphics
// back end and, where it needs one, the loopback test service.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/creature_models.hpp"
#include "app/frame_loop.hpp"
#include "app/hud_text.hpp"
#include "app/key_actions.hpp"
#include "app/launch_options.hpp"
#include "app/legacy_tables.hpp"
#include "app/render_timings.hpp"
#include "app/run_frame.hpp"
#include "app/run_scene_instances.hpp"
#include "gamedata/biome.hpp"
#include "gamedata/camera_settings.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/pit_tuning.hpp"
#include "gamedata/progression_rules.hpp"
#include "gamedata/run_rewards.hpp"
#include "gamedata/service_config.hpp"
#include "net/pit_messages.hpp"
#include "net/server_api.hpp"
#include "net/server_config.hpp"
#include "render/camera_rig.hpp"
#include "run/map_data.hpp"
#include "run/model_footprint.hpp"
#include "run/run.hpp"
#include "run/run_setup.hpp"
#include "ui/char_gen_state.hpp"
#include "ui/char_select_screen.hpp"
#include "ui/hub.hpp"
#include "ui/login_screen.hpp"

union SDL_Event;

namespace ve {

class ArenaScene;
class DatCache;
class DatSet;
class LobbyLink;
class ModelCaches;
class ModelRenderer;
class MotionIndex;
class Renderer;
class ServerApi;
struct ApiReply;
class Simulation;
class UiCatalog;
class UiPainter;
struct CharScreenData;
struct UiContext;

// The menu screen shown when no run is.
enum class Screen : uint8_t { Select = 0, Creation = 1, Hub = 2 };

// The long-lived objects, owned by the entry (or a test) and built in start-up order. The
// server client is null in the developer modes; everything else is set.
struct ShellObjects {
  const LaunchOptions* options = nullptr;
  DatSet* datSet = nullptr;
  Biome* biome = nullptr;
  GameConfig* gameConfig = nullptr;
  ProgressionRules* rules = nullptr;
  LegacyTables* legacyTables = nullptr;
  ServerApi* serverApi = nullptr;
  DatCache* datCache = nullptr;
  MotionIndex* motionIndex = nullptr;
  Renderer* renderer = nullptr;
  ModelRenderer* modelRenderer = nullptr;
  ModelCaches* modelCaches = nullptr;
  ArenaScene* scene = nullptr;
  Simulation* simulation = nullptr;
  LobbyLink* lobbyLink = nullptr;
  UiContext* ui = nullptr;
  UiCatalog* uiCatalog = nullptr;
  UiPainter* uiPainter = nullptr;
  CharScreenData* charScreens = nullptr;
  std::filesystem::path dataDir;
  std::filesystem::path saveFolder;
  std::filesystem::path snapshotsFolder;
};

struct Shell {
  ShellObjects objects;
  bool devMode = false;
  bool datFonts = false;  // the three outlined legacy fonts loaded

  std::vector<CharacterRecord> roster;
  std::vector<CharacterRecord> legacyCharacters;  // of the old save, offered for import
  ServiceConfig serviceConfig;
  PitTuning pitTuning;
  ColosseumSettings colosseum;
  std::vector<CloneSnapshot> botClones;  // offline Pit opponents

  CharacterRecord quickCharacter;  // the "Wanderer" of the quick start

  // The run: what it is played with, its map, its camera and what its frames keep.
  CharacterRecord runCharacter;                // the character being played
  CharacterRecord* runCharacterRef = nullptr;  // set once a run, bout or Pit visit started
  RunSetup runSetup;
  RunModels runModels;
  std::unordered_set<uint32_t> spriteModels;  // drawn with additive blending
  MapData worldMap;
  std::unique_ptr<Run> run;  // null until a run starts
  uint64_t runSeed = 0;
  double mapGenMs = 0.0;
  double loadMs = 0.0;  // start-up's model loading, for the debug window
  bool runFinished = false;  // the finish's once-guard
  RunRewards bankedRewards;
  CameraRig runCamera;
  bool cameraSnap = true;     // the next followed frame places the camera without smoothing
  std::string cameraMessage;  // of the last camera reload
  const BakedModel* playerModel = nullptr;  // may be null: the run goes on without a figure
  std::shared_ptr<const BakedModel> playerLook;  // keeps a preview model alive while drawn
  PlayerAnimation playerAnimation;
  RunFrame runFrame;

  // The end of a run (shell_finish.cpp) and the run's screens (shell_run_screens.cpp).
  std::string playerId = "local";  // the owner part of clone snapshot ids
  std::string resultNote;          // the results panel's status line; kept until rewritten
  std::vector<StatusEntry> statusList;

  Screen screen = Screen::Select;
  CameraRig menuCamera;  // of the menu backdrop
  LoopState loop;

  // Starting a run (shell_run.cpp): by the launch options' start actions, or with a character.
  CharacterRecord makeCharacter(const std::string& name) const;
  // Map generation's model footprints, from the scene's model cache.
  FootprintProvider sceneFootprints() const;
  void startRun(const CharacterRecord& character, uint64_t seed);
  // The player's figure: the character's look, else the model of `setupId`.
  void choosePlayerModel(uint32_t setupId);
  // The clock --skip-to starts a run or bout at, limited to the run's end (said on stderr).
  float skippedClock(float timelineScale) const;
  void startFromLaunchOptions();
  // One frame of a shown run (shell_run_frame.cpp): the player's input or the automation, the
  // fixed steps and the camera.
  void updateRun(double dt, const RunKeys& keys);
  // A run that has ended (won or dying) gets its finish, whatever ends the frame: a key that
  // leaves it may come before the frame's update.
  void finishEndedRun();
  // Back to the menus, the run finished first when it has ended.
  void leaveRun();
  // What a key press does (shell_keys.cpp).
  void applyKey(const KeyCommand& command);
  // Window events after the UI has seen them (shell_events.cpp).
  KeyContext keyContext(bool uiWantsKeyboard) const;
  void handleEvent(const SDL_Event& event, bool uiWantsKeyboard, bool uiWantsMouse);
  // The frame's 3-D part (shell_render.cpp): a run's scene, creatures, effects and player, or
  // the menu backdrop with the portal and the character.
  void renderRun();
  // Banks an ended horde run into its character and posts it; once per run.
  void finishRun();
  void onRunSaved(const ApiReply& reply, int32_t level);
  // The run's interface: HUD, choice cards, results panel (it may start, leave or end a run).
  void drawRunScreens(UiContext& ui);
  // Over every screen: the status list, then the debug window while it is open.
  void drawOverlays(UiContext& ui, const std::string& gpuName, const RenderTimings& render);
  // The frame's interface between Dear ImGui's new frame and its render: the service's replies,
  // the status list and the lobby link's work, then the stands, the run's screens or the menus,
  // and the overlays.
  void frameInterface(UiContext& ui, std::unique_ptr<ServerApi>& serverApi, float dt, const std::string& gpuName,
                      const RenderTimings& render);
  // The menus' 3-D part: the backdrop with the hub's character, and the creation screen's inset.
  void renderMenuFrame(float framebufferScaleX, float framebufferScaleY);
  void renderMenu(const BakedModel* character, bool backdrop);

  // Login, hub and the menu flow between them (shell_menu.cpp).
  ServerConfig serverConfig;  // the settings the service client was made from
  LoginScreen loginScreen;
  std::optional<ServerConfig> pendingServerConfig;  // from the login screen's Apply
  Hub hub;
  HubData hubData;
  bool refreshRoster = true;      // fetch the roster again before the next menu frame
  std::string selectOnceLoaded;   // --character, applied once the roster is known
  // Makes the client for new server settings; tests give one that trusts their service.
  std::function<std::unique_ptr<ServerApi>(const ServerConfig&)> makeServerApi;

  // Start-up: the hub's data, the login screen's callback, the first screen and tab, the
  // demonstration loot.
  void setupMenus();
  // Once per frame before the screens: replies of the service, then the end of a session.
  void pumpServer();
  bool loginNeeded() const;
  // The login screen in place of the menus, and new server settings applied after it.
  void drawLogin(UiContext& ui, std::unique_ptr<ServerApi>& serverApi);
  void applyPendingServerConfig(std::unique_ptr<ServerApi>& serverApi);
  // The menus: returns the hub's action this frame (0 when the hub was not drawn).
  int32_t drawMenus();
  // What the shell does for a hub action it handles itself (a run, log-out, character select).
  void handleHubAction(int32_t action);
  void logOut();
  // Every frame in the menus: applies --character once the roster is known.
  void applyCharacterChoice();

  // The Pit: its stands, local bouts and what the lobby link announces (shell_pit.cpp).
  CameraSettings savedCamera;     // the run camera while the stands' camera is in use
  std::string challengeTarget;    // a clone to challenge once the link is up
  bool boardOpen = false;         // the opponent board is shown
  bool wasInBout = false;         // a networked bout was on last frame
  bool lobbyOnce = false;         // --lobby has entered the stands
  CloneSnapshot boutOpponent;
  std::vector<std::string> pitReportLines;

  void enterPit(CharacterRecord& character);
  void leavePit();
  void returnToStands();
  // --pit: a bout against bot clone n (modulo their number), with --difficulty.
  void startPitFromLaunchOptions();
  // The Setup of a heritage and sex: the first entry of that name with a non-zero id there, else
  // the default player Setup.
  uint32_t firstUsableHeritageSetup(const std::string& heritage, int32_t sex) const;
  CloneSnapshot pitBuildSnapshot(const CharacterRecord& character) const;
  void startPitBout(CharacterRecord& character, const CloneSnapshot& opponent, uint64_t seed);
  void finishPitBout();
  void pitResultMessage(bool victory, const std::string& opponentName, int32_t opponentLevel, int32_t pyreals,
                        uint32_t item);
  // Every frame on every screen: the link's toasts and bout results become status messages.
  void drainLobbyMessages();
  // The stands' per-frame link work: the player's state out, a waiting challenge, the
  // announcements of bout starts and outcomes.
  void updateStands(double now);
  // The player's state as the lobby sees it.
  LobbyState lobbyState() const;
  // A networked bout's input and the pull toward the own fighter; back to the tiers after it.
  void followNetworkedBout(P2 move, bool jump);
  // A finished local bout returns to the hub's Pit tab on its own, 2.5 s after a win and
  // 3.5 s after a loss.
  void returnFromPitBout();
  // --lobby and --challenge: once, when the roster has arrived, the first character enters the
  // stands with the challenge waiting. True when it happened in this call.
  bool autoEnterLobby(bool rosterLoaded);
  // The hub's Pit actions: a challenge of its chosen opponent (online through the stands,
  // offline a local bout) and entering the stands.
  void challengeFromHub();
  void enterLobbyFromHub();
  // The watched bout at `now`, when one is shown and its snapshot is fresh.
  bool sampleWatchedBout(double now, BoutSnapshot& bout) const;
  // The other players and, with a watched bout, its fighters (shell_pit_render.cpp).
  void renderStandsFigures(const BoutSnapshot* bout, double now);
  std::vector<ModelInstance> figureInstances;  // reused for each figure

  // Character select and creation (shell_characters.cpp, shell_character_screens.cpp), over
  // the screens' data the entry builds (objects.charScreens).
  CharSelectState selectScreen;
  CharGenState charGen;
  CameraRig creationCamera{.targetX = 0.0f, .targetY = 0.0f, .targetZ = 0.95f, .distance = 3.2f,
                           .yaw = -std::numbers::pi_v<float> / 2, .pitch = 0.08f, .fovDegrees = 40.0f};

  // The roster's flows; online each sends one request and its reply applies the answer.
  void createCharacter();
  void onCharacterCreated(const ApiReply& reply);
  void deleteCharacter();
  void onCharacterDeleted(const ApiReply& reply);
  void importLegacyCharacters();
  void onLegacyImported(const ApiReply& reply);
  void dismissLegacyImport();

  // One frame of the select or creation screen and what its result does; the creation
  // screen's preview inset; the hub's create mode turned into the creation screen.
  void drawCharacterScreens();
  void drawCreationPreview(float framebufferScaleX, float framebufferScaleY);
  void takeHubCreateMode();
  bool selectScreenAvailable();
  bool creationScreenAvailable();
  void openCreation();
};

}  // namespace ve

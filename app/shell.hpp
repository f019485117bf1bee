#pragma once
// What the game's flows share: the roster, the run's character, the run and its map, the
// current screen and the frame loop's state, beside pointers to the long-lived objects the
// entry owns. The flows (starting and finishing runs, the Pit, the character screens) are
// members, each group in a file of its own; a test builds a Shell over the recording graphics
// back end and, where it needs one, the loopback test service.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/creature_models.hpp"
#include "app/frame_loop.hpp"
#include "app/key_actions.hpp"
#include "app/launch_options.hpp"
#include "app/legacy_tables.hpp"
#include "app/run_frame.hpp"
#include "app/run_scene_instances.hpp"
#include "gamedata/biome.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/pit_tuning.hpp"
#include "gamedata/progression_rules.hpp"
#include "gamedata/run_rewards.hpp"
#include "gamedata/service_config.hpp"
#include "run/map_data.hpp"
#include "run/run.hpp"
#include "render/camera_rig.hpp"
#include "run/run_setup.hpp"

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
class Simulation;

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
  std::filesystem::path dataDir;
  std::filesystem::path saveFolder;
  std::filesystem::path snapshotsFolder;
};

struct Shell {
  ShellObjects objects;
  bool devMode = false;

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
  bool runFinished = false;  // the finish's once-guard
  RunRewards bankedRewards;
  CameraRig runCamera;
  bool cameraSnap = true;     // the next followed frame places the camera without smoothing
  std::string cameraMessage;  // of the last camera reload
  const BakedModel* playerModel = nullptr;  // may be null: the run goes on without a figure
  std::shared_ptr<const BakedModel> playerLook;  // keeps a preview model alive while drawn
  PlayerAnimation playerAnimation;
  RunFrame runFrame;

  Screen screen = Screen::Select;
  CameraRig menuCamera;  // of the menu backdrop
  LoopState loop;

  // Starting a run (shell_run.cpp): by the launch options' start actions, or with a character.
  CharacterRecord makeCharacter(const std::string& name) const;
  void startRun(const CharacterRecord& character, uint64_t seed);
  void startFromLaunchOptions();
  // One frame of a shown run (shell_run_frame.cpp): the player's input or the automation, the
  // fixed steps and the camera.
  void updateRun(double dt, const RunKeys& keys);
  // What a key press does (shell_keys.cpp).
  void applyKey(const KeyCommand& command);
  // Window events after the UI has seen them (shell_events.cpp).
  KeyContext keyContext(bool uiWantsKeyboard) const;
  void handleEvent(const SDL_Event& event, bool uiWantsKeyboard, bool uiWantsMouse);
  // The frame's 3-D part (shell_render.cpp): a run's scene, creatures, effects and player, or
  // the menu backdrop with the portal and the character.
  void renderRun();
  void renderMenu(const BakedModel* character, bool backdrop);
};

}  // namespace ve

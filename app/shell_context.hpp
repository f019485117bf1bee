#pragma once
// What every flow of the shell shares: pointers to the long-lived objects the entry owns, the
// status list and the frame loop's state.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_loop.hpp"
#include "ui/run/hud_text.hpp"
#include "app/launch_options.hpp"
#include "ui/legacy/legacy_tables.hpp"
#include "gamedata/biome.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "run/model_footprint.hpp"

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
class UiCatalog;
class UiPainter;
struct CharScreenData;
struct UiContext;

// The owner part of the ids of clone snapshots made here.
inline constexpr const char* kLocalPlayerId = "local";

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

struct ShellContext {
  ShellObjects objects;
  std::vector<StatusEntry> statusList;
  LoopState loop;
  bool datFonts = false;  // the three outlined legacy fonts loaded

  // A new local character of the rules' class template.
  CharacterRecord makeCharacter(const std::string& name) const;
  // Map generation's model footprints, from the scene's model cache.
  FootprintProvider sceneFootprints() const;
  // The clock --skip-to starts a run or bout at, limited to the run's end (said on stderr).
  float skippedClock(float timelineScale) const;
};

}  // namespace ve

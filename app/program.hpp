#pragma once
// The program's long-lived objects. Start-up builds them in this order, each from the ones
// before it; the members are declared in the same order, so they go again in the reverse one.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/launch_options.hpp"
#include "ui/legacy/legacy_tables.hpp"
#include "app/model_caches.hpp"
#include "app/shell.hpp"
#include "dat/dat_set.hpp"
#include "gamedata/biome.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "net/lobby_link.hpp"
#include "net/server_api.hpp"
#include "platform/task_scheduler.hpp"
#include "render/arena_scene.hpp"
#include "render/imgui_bgfx.hpp"
#include "render/model_renderer.hpp"
#include "render/renderer.hpp"
#include "run/simulation.hpp"
#include "ui/legacy/char_screen_data.hpp"
#include "ui/characters/swatch_colors.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/ui_painter.hpp"

struct SDL_Window;

namespace ve {

struct Program {
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  LaunchOptions options;
  SDL_Window* window = nullptr;
  std::optional<DatSet> datSet;
  Biome biome;
  GameConfig gameConfig;
  ProgressionRules rules;
  LegacyTables legacyTables;
  Shell shell;                           // the flows; its object pointers are filled as the objects are built
  std::unique_ptr<ServerApi> serverApi;  // null in the developer modes
  std::optional<DatCache> datCache;
  std::optional<MotionIndex> motionIndex;
  Renderer renderer;
  ModelRenderer modelRenderer;
  std::optional<ModelCaches> modelCaches;
  std::optional<ArenaScene> scene;
  std::optional<TaskScheduler> scheduler;
  std::optional<Simulation> simulation;
  UiContext uiContext;
  ImGuiBgfx imguiBgfx;
  std::optional<UiCatalog> uiCatalog;
  std::optional<UiPainter> uiPainter;
  SwatchRowCache swatchRows;
  CharScreenData charScreenData;
  LobbyLink lobbyLink;
  std::string gpuName;
  bool startupNoMouse = false;  // the UI's mouse is off for the whole session
};

// Builds everything in the fixed order. Empty when the game may run, else the exit code (the
// problem already shown).
std::optional<int> startProgram(Program& program, int argc, char* argv[]);

// The end of a session, after the loop: the link closed and the last requests sent.
void endSession(Program& program);

// The exit log, when VE_EXIT_LOG names one.
void writeExitLogOf(const Program& program);

// The GPU and window objects torn down in the reverse order of start-up.
void stopProgram(Program& program);

}  // namespace ve

#pragma once
// The runner of the game's flows: it holds the shared context and the three owners (the menus,
// the run session, the Pit) and drives them each frame in the loop's order, passing what one
// flow's update asks of another through their named calls. A test builds a Shell over the
// recording graphics back end and, where it needs one, the loopback test service.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/key_actions.hpp"
#include "app/menu_flow.hpp"
#include "app/pit_flow.hpp"
#include "app/run_frame.hpp"
#include "app/run_session.hpp"
#include "app/shell_context.hpp"
#include "render/render_timings.hpp"

union SDL_Event;

namespace ve {

class ServerApi;

// What the frame shows: the menus, a run (a horde run or a local Pit bout) or the Pit stands.
// Only the runner changes it, from what the owners return or ask for.
enum class ShellMode : uint8_t { Menus, Run, Stands };

class Shell {
 public:
  Shell() = default;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  ShellContext context;
  MenuFlow menus{context};
  RunSession session{context, menus};
  PitFlow pit{context, session, menus};

  // Tests: the maker of service clients for new server settings (one that trusts their service).
  void useServerApiMaker(std::function<std::unique_ptr<ServerApi>(const ServerConfig&)> maker) {
    makeServerApi_ = std::move(maker);
  }
  // After the login screen applied new server settings: the one service client replaced by one
  // for them. Requests still queued are cancelled; their callbacks run with the cancellation
  // text on the new client's first pump, so every waiting counter comes back down.
  void applyServerSettings(std::unique_ptr<ServerApi>& serverApi);

  // Start-up: the menus over the Pit's offline opponents.
  void setupMenus() { menus.setup(&pit.botClones()); }

  ShellMode mode() const { return mode_; }
  // A run, a bout or the stands is shown (the exit log's "inRun").
  bool inRun() const { return mode_ != ShellMode::Menus; }
  bool inStands() const { return mode_ == ShellMode::Stands; }

  // The mode changes: a horde run started, the stands entered at the time handed in (their link
  // and entry bearing go by it) or left, a local bout started; a run made elsewhere (tests) shown.
  void startRun(const CharacterRecord& character, uint64_t seed);
  void enterPit(const CharacterRecord& character, double now);
  void leavePit();
  void startPitBout(const CharacterRecord& character, const CloneSnapshot& opponent, uint64_t seed);
  void showAdoptedRun(std::unique_ptr<Run> run);
  // A finished local bout back to the hub's Pit tab once its time is up.
  void returnFromPitBout();
  // The launch options' start actions: the quick run, --start, --pit.
  void startFromLaunchOptions();
  // One frame of a shown run: the session's input, a networked bout's part, the fixed steps and
  // the camera; a run that ends gets its finish.
  void updateRun(double dt, const RunKeys& keys);
  // A run that has ended (won or dying) gets its finish, whatever ends the frame: a key that
  // leaves it may come before the frame's update.
  void finishEndedRun();
  // Back to the menus, the run finished first when it has ended.
  void leaveRun();
  // The loop ends for `reason` (Quit, a stop signal): a run that has ended is finished first, so
  // its result goes out with the session's last requests.
  void endLoop(const char* reason);
  // What a key press does.
  void applyKey(const KeyCommand& command);
  // Window events after the UI has seen them (shell_events.cpp).
  KeyContext keyContext(bool uiWantsKeyboard) const;
  void handleEvent(const SDL_Event& event, bool uiWantsKeyboard, bool uiWantsMouse);
  // The frame's 3-D part: a run's scene, with the stands' figures and a watched bout when
  // `withStands`, or the menus'.
  void renderRun(bool withStands, double now);
  void renderMenuFrame(float framebufferScaleX, float framebufferScaleY);
  // The run's interface and what its results panel asks for (it may start, leave or end a run).
  void drawRunScreens(UiContext& ui);
  // Over every screen: the status list, then the debug window while it is open.
  void drawOverlays(UiContext& ui, const std::string& gpuName, const RenderTimings& render);
  // The frame's interface between Dear ImGui's new frame and its render: the service's replies,
  // the status list and the lobby link's work, then the stands, the run's screens or the menus,
  // and the overlays. `now` is the steady clock's time in seconds, which the Pit's link and
  // stands go by; what the frame starts (the stands' link) starts at it.
  void frameInterface(UiContext& ui, std::unique_ptr<ServerApi>& serverApi, float dt, double now,
                      const std::string& gpuName, const RenderTimings& render);
  // --lobby and --challenge: the stands entered once the roster is known. True when it happened.
  bool autoEnterLobby();
  // The menus this frame, the Pit's --lobby entry first: returns the hub's action (nothing when
  // the hub was not drawn), which the frame carries out after the drawing.
  HubAction drawMenus();
  // What the shell does for a hub action (a run, the Pit, log-out, character select).
  void handleHubAction(HubAction action);

 private:
  // What the Pit started, shown.
  void show(PitEntry entry);

  ShellMode mode_ = ShellMode::Menus;
  double now_ = 0.0;  // the time the loop handed to this frame
  std::function<std::unique_ptr<ServerApi>(const ServerConfig&)> makeServerApi_;
};

}  // namespace ve

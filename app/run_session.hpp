#pragma once
// The run session: the character being played, the run and its map, the run camera, the
// player's figure and animation, what the run's frames keep, the finish's once-guard, the
// rewards banked by it and the results panel's note. A horde run, a Pit bout and a visit to the
// stands all play through it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "app/camera_control.hpp"
#include "app/creature_models.hpp"
#include "app/key_actions.hpp"
#include "app/run_frame.hpp"
#include "app/shell_context.hpp"
#include "gamedata/camera_settings.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/run_rewards.hpp"
#include "gamedata/shop.hpp"
#include "net/pit_messages.hpp"
#include "render/camera_rig.hpp"
#include "run/map_data.hpp"
#include "run/run.hpp"
#include "run/run_setup.hpp"

namespace ve {

class MenuFlow;
struct ApiReply;
struct BakedModel;
struct BoutSnapshot;
struct DebugInputs;
struct UiContext;

// What the results panel asked for this frame.
enum class SessionAction : uint8_t { None, PlayAgain, ReturnToHub, Quit };

class RunSession {
 public:
  RunSession(ShellContext& context, MenuFlow& menus) : context_(context), menus_(menus) {}
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  // Starting a horde run (run_session.cpp): the character copied, the map generated and drawn,
  // the setup filled from the character and the rules, a new Run, the player's model and camera.
  void startRun(const CharacterRecord& character, uint64_t seed);
  void startQuickRun() { startRun(quickCharacter_, runSeed_); }
  // "Play again": the character played, on the next seed. False when no run was started.
  bool playAgain();
  void useQuickCharacter(CharacterRecord character) { quickCharacter_ = std::move(character); }

  // The named steps a Pit visit or bout starts with, in this order.
  // The character played and the seed.
  void beginWith(const CharacterRecord& character, uint64_t seed);
  // The map played on: the scene built from it and the movement model reset onto it; with
  // `generationStart`, the time since then is the map's generation time.
  void useMap(MapData map, const std::chrono::steady_clock::time_point* generationStart = nullptr);
  // A new Run from `setup`, which the next Pit visit or bout starts from again, in place of the
  // old one once it stands; in god mode when asked, its clock moved on to `startClock` when
  // that is later.
  void newRun(RunSetup setup, bool god, float startClock = 0.0f);
  // Rebakes the Pit clone's model slot for another Setup; a failed bake keeps the old model and id.
  void useCloneSetup(uint32_t setupId);
  // The player's figure: the character's look, else the model of `setupId`.
  void choosePlayerModel(uint32_t setupId);
  // The run's camera placed afresh from the settings (and `yaw`, when given) on the next frame;
  // the finish's guard, the end clocks and the banked rewards reset.
  void showRun(bool finished, const float* yaw = nullptr);

  // One frame of a shown run (run_session_frame.cpp): the player's input or the automation.
  P2 frameMove(double dt, const RunKeys& keys);
  // The fixed steps with `move` and the end clocks. True when the run has ended (won or dying).
  bool stepFrame(double dt, P2 move);
  // The player's drawn position between the last two steps, and the following camera.
  void followFrame(double dt);
  // Nothing shown: no interpolation, no drawn position.
  void idleFrame();

  // Banks an ended horde run into its character and posts it; once per run (run_session_finish.cpp).
  void finishRun();
  // A Pit bout's finish: the character's record and reward rolled against an opponent of
  // `opponentLevel`, back into the roster; empty when it was done already.
  struct BoutFinish {
    bool victory = false;
    PitReward reward;
  };
  std::optional<BoutFinish> finishBout(int32_t opponentLevel);
  // The rewards the results panel shows, replaced.
  void bankRewards(RunRewards rewards) { bankedRewards_ = std::move(rewards); }

  // The run's own operations: what a key asks of a shown run, the stands' barrier (down only while a
  // networked bout is fought), and the launch options' extra experience and air jumps.
  void applyKey(const KeyCommand& command);
  void holdInStands(bool held);
  void grantLaunchBonuses(float xp, bool jumpDemo);

  // The run's screens (run_session_screens.cpp): HUD and choice cards; for a horde run the
  // results panel, whose choice is returned for the runner to carry out.
  SessionAction drawScreens(UiContext& ui, bool inStands);
  // The run's 3-D part (run_session_render.cpp); `bout` is a watched bout's snapshot, and
  // `figures` draws what stands around before the crowd's time is taken.
  void render(const BoutSnapshot* bout, const std::function<void()>& figures);

  // The debug window over `inputs` with the session's part (the run, its seed and timings, the
  // camera and its reload): the window tunes them, and no other owner gets hold of them.
  void drawDebugWindow(DebugInputs inputs);
  // Where the Pit puts the player: on the ground at (x, z), as if it had always stood there;
  // where the player stands; pulled toward where the Pit server has them during a networked
  // bout (at once when more than 3 m away); and the player as the lobby sees them.
  void placePlayer(float x, float z);
  P2 playerGround() const;
  void pullPlayerToward(float x, float z);
  LobbyState lobbyState() const;
  // The stands' camera limits in place of the run camera's, and the run camera's back (the
  // stands' own values kept, as the player may have zoomed there).
  void useStandsCamera();
  void restoreRunCamera();
  // The run camera's settings while the stands' are in use.
  const CameraSettings& savedRunCamera() const { return savedCamera_; }
  bool standsCameraInUse() const { return standsCamera_; }

  // The camera keys and the mouse (run camera).
  void reloadCamera();
  void orbit(float dx, float dy);
  void zoom(float wheel);
  void applyCamera();

  // What is read of the session; tests drive the run by hand through the mutable one.
  Run* run() { return run_.get(); }
  const Run* run() const { return run_.get(); }
  // The setup the next Run is made from; start-up fills its models' and rules' part.
  const RunSetup& setup() const { return runSetup_; }
  RunSetup& startupSetup() { return runSetup_; }
  bool finished() const { return runFinished_; }
  bool started() const { return runCharacterRef_ != nullptr; }
  const CharacterRecord& character() const { return runCharacter_; }
  const CharacterRecord* startedCharacter() const { return runCharacterRef_; }
  const MapData& map() const { return worldMap_; }
  uint64_t seed() const { return runSeed_; }
  void useSeed(uint64_t seed) { runSeed_ = seed; }
  const RunRewards& bankedRewards() const { return bankedRewards_; }
  const std::string& resultNote() const { return resultNote_; }
  void setResultNote(std::string note) { resultNote_ = std::move(note); }
  const CameraRig& camera() const { return runCamera_; }
  CameraRig& camera() { return runCamera_; }
  bool cameraSnapping() const { return cameraFollow_.snap; }
  const std::string& cameraMessage() const { return cameraMessage_; }
  const RunFrame& frame() const { return runFrame_; }
  // The run's clocks; tests set them by hand.
  const RunPacing& pacing() const { return pacing_; }
  RunPacing& pacing() { return pacing_; }
  // Start-up and the debug window: how fast the run's time goes.
  void useTimeScale(float scale) { pacing_.timeScale = scale; }
  double mapGenMs() const { return mapGenMs_; }
  const BakedModel* playerModel() const { return playerModel_; }
  const std::unordered_set<uint32_t>& spriteModels() const { return spriteModels_; }
  double loadMs() const { return loadMs_; }
  void setLoadMs(double ms) { loadMs_ = ms; }
  // Start-up's models: the creatures' (and the clone's) and the additive sprites.
  RunModels& models() { return runModels_; }
  void useSpriteModels(std::unordered_set<uint32_t> sprites) { spriteModels_ = std::move(sprites); }
  // Ends the run (shutdown, tests).
  void dropRun() { run_.reset(); }
  // A run made elsewhere (tests) becomes the session's.
  void adoptRun(std::unique_ptr<Run> run) { run_ = std::move(run); }

 private:
  // The service's answer to the posted run.
  void onRunSaved(const ApiReply& reply, int32_t level);
  Run& makeRun();

  ShellContext& context_;
  MenuFlow& menus_;
  CharacterRecord quickCharacter_;              // the "Wanderer" of the quick start
  CharacterRecord runCharacter_;                // the character being played
  CharacterRecord* runCharacterRef_ = nullptr;  // set once a run, bout or Pit visit started
  RunSetup runSetup_;
  RunModels runModels_;
  std::unordered_set<uint32_t> spriteModels_;  // drawn with additive blending
  MapData worldMap_;
  std::unique_ptr<Run> run_;  // null until a run starts
  uint64_t runSeed_ = 0;
  double mapGenMs_ = 0.0;
  double loadMs_ = 0.0;       // start-up's model loading, for the debug window
  bool runFinished_ = false;  // the finish's once-guard
  RunRewards bankedRewards_;
  CameraRig runCamera_;
  CameraFollow cameraFollow_;                // snap for the next frame; the last pull-in
  std::string cameraMessage_;                // of the last camera reload
  const BakedModel* playerModel_ = nullptr;  // may be null: the run goes on without a figure
  std::shared_ptr<const BakedModel> playerLook_;  // keeps a preview model alive while drawn
  PlayerAnimation playerAnimation_;
  RunFrame runFrame_;
  CameraSettings savedCamera_;  // the run camera while the stands' camera is in use
  bool standsCamera_ = false;
  RunPacing pacing_;
  std::string resultNote_;  // the results panel's status line; kept until rewritten
};

}  // namespace ve

#pragma once
// The Pit: its stands (online with the lobby link's per-frame work), local bouts against clones,
// their report and the opponent board. The player and the camera are the run session's: the Pit
// moves them through its calls.
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell_context.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "gamedata/pit_tuning.hpp"
#include "net/lobby_link.hpp"
#include "net/pit_messages.hpp"
#include "render/model_instances.hpp"
#include "run/enemy_columns.hpp"
#include "ui/pit/pit_stands_screen.hpp"

namespace ve {

class MenuFlow;
class RunSession;
struct UiContext;

// What a Pit action started: nothing, the stands or a local bout.
enum class PitEntry : uint8_t { None, Stands, Bout };

class PitFlow {
 public:
  PitFlow(ShellContext& context, RunSession& session, MenuFlow& menus)
      : context_(context), session_(session), menus_(menus) {}
  PitFlow(const PitFlow&) = delete;
  PitFlow& operator=(const PitFlow&) = delete;

  // Start-up: the bouts' tuning, the stands' layout and the offline opponents.
  void useTuning(const PitTuning& tuning) { pitTuning_ = tuning; }
  void useColosseum(const ColosseumSettings& colosseum) { colosseum_ = colosseum; }
  void useBotClones(std::vector<CloneSnapshot> clones) { botClones_ = std::move(clones); }
  const std::vector<CloneSnapshot>& botClones() const { return botClones_; }

  // The stands entered; online their link asks for a session at `now`.
  void enterPit(const CharacterRecord& character, double now);
  void leavePit();
  // Back on the first tier after a bout: on the bearing the player stands at, or from the
  // arena's centre on one drawn from `now`.
  void returnToStands(double now);
  // --pit: a bout against bot clone n (modulo their number), with --difficulty.
  PitEntry startPitFromLaunchOptions();
  // The Setup of a heritage and sex: the first entry of that name with a non-zero id there, else
  // the default player Setup.
  uint32_t firstUsableHeritageSetup(const std::string& heritage, int32_t sex) const;
  CloneSnapshot pitBuildSnapshot(const CharacterRecord& character) const;
  void startPitBout(const CharacterRecord& character, const CloneSnapshot& opponent, uint64_t seed);
  void finishPitBout();
  void pitResultMessage(bool victory, const std::string& opponentName, int32_t opponentLevel, int32_t pyreals,
                        uint32_t item);
  // Every frame on every screen: the link's toasts and bout results become status messages.
  void drainLobbyMessages();
  // The stands' per-frame link work: the player's state out, a waiting challenge, the
  // announcements of bout starts and outcomes.
  void updateStands(double now);
  // A networked bout's input and the pull toward the own fighter; back to the tiers after it.
  void followNetworkedBout(P2 move, bool jump, double now);
  // A finished local bout returns to the hub's Pit tab on its own, 2.5 s after a win and
  // 3.5 s after a loss: true once that time is up.
  bool boutReturnDue() const;
  // --lobby and --challenge: once, when the roster has arrived, the first character enters the
  // stands with the challenge waiting. True when it happened in this call.
  bool autoEnterLobby(bool rosterLoaded, double now);
  // The hub's Pit actions: a challenge of its chosen opponent (online through the stands,
  // offline a local bout) and entering the stands.
  PitEntry challengeFromHub(double now);
  PitEntry enterLobbyFromHub(double now);
  // The watched bout at `now`, when one is shown and its snapshot is fresh.
  bool sampleWatchedBout(double now, BoutSnapshot& bout) const;
  // The other players and, with a watched bout, its fighters first (pit_flow_render.cpp).
  void renderStandsFigures(const BoutSnapshot* bout, double now);

  // The stands' screens this frame (pit_flow_stands.cpp): their view drawn over the run camera,
  // then what the player asked carried out.
  void drawStands(UiContext& ui, float dt, double now);
  // The view (the lobby link set): the link's part, the challenge button and, while open, the
  // opponent board, whose list the menus refresh while it is shown.
  PitStandsView standsView(float dt, double now);
  void carryOut(const PitStandsActions& asked);

  // What is read of the Pit.
  const std::string& challengeTarget() const { return challengeTarget_; }
  // A clone the player chose before the link was up, challenged once it is.
  void challengeOnceConnected(std::string cloneId) { challengeTarget_ = std::move(cloneId); }
  bool boardOpen() const { return boardOpen_; }
  const CloneSnapshot& boutOpponent() const { return boutOpponent_; }
  const std::vector<std::string>& reportLines() const { return pitReportLines_; }

 private:
  // Where on the stands map a bearing from its centre meets the first tread's outer edge.
  void placeOnFirstTier(float angle);
  // A challenge of the clone at the opponent skill chosen in the hub.
  void challengeClone(const std::string& cloneId);
  // The watched bout's fighters that are not this player.
  void drawFighters(const BoutSnapshot& bout, double now);

  // A remote player drawn this frame, by distance from this player.
  struct StandsFigure {
    uint32_t id = 0;
    const RemotePlayer* player = nullptr;
    PlayerPose pose;
    float distance = 0.0f;
  };

  ShellContext& context_;
  RunSession& session_;
  MenuFlow& menus_;
  PitTuning pitTuning_;
  ColosseumSettings colosseum_;
  std::vector<CloneSnapshot> botClones_;  // offline Pit opponents
  std::string challengeTarget_;           // a clone to challenge once the link is up
  bool boardOpen_ = false;                // the opponent board is shown
  bool wasInBout_ = false;                // a networked bout was on last frame
  bool lobbyOnce_ = false;                // --lobby has entered the stands
  CloneSnapshot boutOpponent_;
  std::vector<std::string> pitReportLines_;
  std::vector<ModelInstance> figureInstances_;  // reused for each figure
  std::vector<StandsFigure> standsFigures_;     // reused each frame
};

}  // namespace ve

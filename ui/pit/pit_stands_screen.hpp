#pragma once
// The Pit stands on screen: the title, the other players' name labels, a watched bout's
// fighters and clock, the hint line, the challenge queue window and the opponent board. The
// screen draws a plain view and returns what the player asked; the Pit flow carries it out.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gamedata/clone_snapshot.hpp"
#include "net/lobby_link.hpp"
#include "ui/pit/name_label.hpp"
#include "ui/pit/pit_texts.hpp"

namespace ve {

struct UiContext;

// A name over another player's head; the point is in the renderer's axes.
struct NameTag {
  std::string name;
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A watched bout whose snapshot is fresh.
struct StandsBout {
  BoutSnapshot snapshot;
  std::array<std::string, 2> names;
  int ownSide = -1;  // the player's fighter, -1 while watching
};

// The opponent board: the rows in the board's order.
struct StandsBoard {
  std::span<const CloneSnapshot> rows;  // the board's, kept by its owner
  int32_t ownLevel = 1;
  bool listReceived = false;
  std::string problem;  // why the last list request failed; the rows shown are the list before it
};

struct PitStandsView {
  std::string title;
  std::vector<NameTag> nameTags;
  std::optional<StandsBout> bout;
  bool inBout = false;      // the hint line says how to fight
  bool queueShown = false;  // joined: the challenge queue window
  QueueView queue;
  bool canChallenge = false;         // a character is selected
  std::optional<StandsBoard> board;  // shown when set
};

// What the player asked for this frame.
struct PitStandsActions {
  bool withdraw = false;
  bool openBoard = false;
  bool closeBoard = false;
  std::string challenge;  // the clone challenged on the board; empty when none

  bool operator==(const PitStandsActions&) const = default;
};

struct PitStandsFrame {
  const float* viewProj = nullptr;  // the run camera's view-projection, 16 floats; null: no labels
  ScreenArea area;                  // the main viewport's work area
};

// The link's part of the view at `now`: the title (`online`: a game service is connected), the
// name tags, a watched bout and the queue window. The board and `canChallenge` are the caller's.
PitStandsView pitStandsView(const LobbyLink& link, bool online, bool mouseLook, double now);

PitStandsActions drawPitStands(UiContext& ui, const PitStandsView& view, const PitStandsFrame& frame);

}  // namespace ve

#pragma once
// What the Pit screens say: the stands title, the challenge queue window, the announcements
// of the lobby link and the bout report. Names and notices from other players and the
// service are always arguments, never format strings.
#include <cstdint>
#include <string>
#include <vector>

#include "net/lobby_link.hpp"

namespace ve {

// The opponent board's line when the list has come and holds no one to fight.
inline constexpr const char* kNoOpponentsText =
    "No opponents yet: other players' characters show here once they have played a run.";

// The title over the stands; `online` is whether a game service is connected.
std::string pitStandsTitle(bool online, LinkState state, size_t otherPlayers, const std::string& error);

std::string boutStartMessage(const BoutStart& start);
std::string boutResultMessage(const BoutResult& result);
// "Victory vs Bo: +250 pyreals", cut to 199 characters.
std::string boutOutcomeMessage(const BoutOutcome& outcome);
// The first line of a local bout's report, cut to 199 characters.
std::string pitResultLine(bool victory, const std::string& opponent, int32_t level, int32_t pyreals);

// The challenge queue window's content.
enum class QueueTone : uint8_t { Plain, Gold, Muted, Warning };
enum class QueueAction : uint8_t { None, Withdraw, Challenge };

struct QueueLine {
  std::string text;
  QueueTone tone = QueueTone::Plain;
  bool operator==(const QueueLine&) const = default;
};

struct QueueView {
  std::vector<QueueLine> lines;  // the listed entries, the empty-arena line, "...and N more"
  int32_t ownPlace = 0;          // the own waiting entry's place, 0 when none
  QueueLine status;              // what the player's own state is; empty text with a button
  QueueAction action = QueueAction::None;
  bool cursorHint = false;  // "Hold Alt or press Tab for the cursor."
  QueueLine notice;         // empty when there is none
};

QueueView pitQueueView(const LobbyLink& link, bool mouseLook);

}  // namespace ve

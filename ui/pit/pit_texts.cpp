/*
 * Turns lobby link state and bout events into the strings and queue-window model the Pit screens
 * show. Formatted lines go through boundedString with fixed sizes, and names from the link are
 * passed as %s arguments. pitQueueView walks the link's queue once, numbering the waiting entries.
 * It then picks the player's status and the one button the window offers.
 */
#include "ui/pit/pit_texts.hpp"

#include <algorithm>

#include "platform/bounded_text.hpp"

namespace ve {

std::string pitStandsTitle(bool online, LinkState state, size_t otherPlayers, const std::string& error) {
  // Offline wins over any link state. Any state other than Connected or Failed reads as joining.
  if (!online) return "The Pit - offline test mode";
  switch (state) {
    case LinkState::Connected:
      // The count picks the noun, so 1 reads "1 other player" and 0 reads "0 other players".
      return boundedString<200>("The Pit - %zu other %s in the stands", otherPlayers,
                                otherPlayers == 1 ? "player" : "players");
    case LinkState::Failed:
      return boundedString<200>("The Pit - %s", error.c_str());
    default: return "The Pit - joining...";
  }
}

std::string boutStartMessage(const BoutStart& start) {
  // A nonzero side gets the arena line, side 0 the bout-begins line.
  return start.side != 0 ? "Into the arena!" : "Your bout begins!";
}

std::string boutResultMessage(const BoutResult& result) {
  return result.winner + " defeated " + result.loser + " in the Pit";
}

std::string boutOutcomeMessage(const BoutOutcome& outcome) {
  return boundedString<200>("%s vs %s: +%d pyreals", outcome.victory ? "Victory" : "Defeat",
                            outcome.opponent.c_str(), static_cast<int>(outcome.pyreals));
}

std::string pitResultLine(bool victory, const std::string& opponent, int32_t level, int32_t pyreals) {
  return boundedString<200>("%s vs %s (level %d): +%d pyreals", victory ? "Victory" : "Defeat",
                            opponent.c_str(), static_cast<int>(level), static_cast<int>(pyreals));
}

QueueView pitQueueView(const LobbyLink& link, bool mouseLook) {
  QueueView view;
  // An empty queue gets this one muted line, and the loop below then adds nothing.
  if (link.queue.empty()) view.lines.push_back({"The arena is empty.", QueueTone::Muted});
  int32_t waiting = 0;
  for (const ChallengeQueueEntry& entry : link.queue) {
    // Fighting entries are listed but not counted. With one fighting entry and two waiting, the
    // lines read "Now fighting", "1." and "2.".
    if (entry.fighting) {
      view.lines.push_back(
          {boundedString<160>("Now fighting: %s vs %s", entry.challenger.c_str(), entry.opponent.c_str()),
           QueueTone::Gold});
      continue;
    }
    ++waiting;
    view.lines.push_back({boundedString<160>("%d. %s vs %s", static_cast<int>(waiting),
                                             entry.challenger.c_str(), entry.opponent.c_str()),
                          QueueTone::Plain});
    // A myEntry of 0 means no own entry, so an entry whose id is 0 is never taken as the player's.
    if (entry.id == link.myEntry && link.myEntry != 0) view.ownPlace = waiting;
  }
  // With 5 entries received and a queueTotal of 8, the line reads "...and 3 more".
  if (link.queue.size() < link.queueTotal) {
    view.lines.push_back(
        {boundedString<64>("...and %d more", static_cast<int>(link.queueTotal - link.queue.size())),
         QueueTone::Muted});
  }
  // The checks run in order: fighting, then a started entry, then a waiting own entry. Withdraw is
  // offered only in the third case, and Challenge only when none of them holds.
  if (link.inBout) {
    view.status = {"You are fighting!", QueueTone::Gold};
  } else if (link.startedEntry != 0) {
    // Only the entry that started is ours; `myBout` stays the last bout's id.
    view.status = {"Your bout is starting...", QueueTone::Gold};
  } else if (link.myEntry != 0) {
    view.status = {view.ownPlace != 0
                       ? boundedString<64>("You are #%d in line.", static_cast<int>(view.ownPlace))
                       : std::string("You are in line."),
                   QueueTone::Plain};
    view.action = QueueAction::Withdraw;
  } else {
    view.action = QueueAction::Challenge;
    // The cursor hint shows only while mouse look holds the cursor.
    view.cursorHint = mouseLook;
  }
  if (!link.notice.empty()) view.notice = {link.notice, QueueTone::Warning};
  return view;
}

}  // namespace ve

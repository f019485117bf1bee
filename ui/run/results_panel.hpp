#pragma once
// The end of a horde run: how it ended, its numbers, the rewards banked or kept, and the
// buttons to play again, go back to the hub or quit. A Pit bout shows no panel and returns to
// the hub by itself.
#include <string>

#include "gamedata/progression_rules.hpp"
#include "gamedata/run_rewards.hpp"

namespace ve {

class Run;
struct UiContext;

enum class ResultsAction : uint8_t { None, PlayAgain, ReturnToHub, Quit };

struct ResultsInputs {
  const Run* run = nullptr;
  const ProgressionRules* rules = nullptr;
  bool runFinished = false;
  const RunRewards* bankedRewards = nullptr;
  const std::string* resultNote = nullptr;
  float endClock = 0.0f;    // seconds since the run was won or began dying
  float deathClock = 0.0f;  // seconds since it began dying
  bool quick = false;       // the quick start's panel offers "Quit" instead of the hub
};

// When the panel shows, and when its buttons work.
bool resultsPanelShown(uint8_t state, float deathClock);
bool resultsButtonsEnabled(uint8_t state, float deathClock);
// A finished Pit bout goes back to the hub 2.5 s after a win and 3.5 s after a loss.
bool pitBoutReturnDue(uint8_t state, bool runFinished, float endClock);

ResultsAction drawResultsPanel(UiContext& ui, const ResultsInputs& in);

}  // namespace ve

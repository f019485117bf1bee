#pragma once
// validateBuild: whether a clone snapshot is a build the rules can produce, so that only
// reachable builds are kept for the Pit. It divides every quantity a level-up pick adds
// back into whole picks and checks them against the level.
#include <string>
#include <vector>

#include "dat/char_gen.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

// True when every rule holds; else false with the first failing rule's text in `message`.
// Without heritages (the legacy data was not loaded) the heritage and class rule is skipped
// and the snapshot's own attributes serve as the bases.
bool validateBuild(const CloneSnapshot& snapshot, const GameConfig& config, const ProgressionRules& rules,
                   const std::vector<Heritage>* heritages, std::string* message);

// |x - round(x)| <= 0.02, halves rounded away from zero.
bool isWholeNumber(float x);

// Stores `text` in `message` when one is given; always false.
bool failValidation(const std::string& text, std::string* message);

}  // namespace ve

#pragma once
// The character creation screen: the legacy six-tab creation layout around the pages, with
// Prev, Next, Random, Help, Exit and (on the summary page) Finish with the name check.
#include <cstdint>
#include <string>

#include "ui/characters/char_gen_state.hpp"
#include "ui/legacy/ui_catalog.hpp"

namespace ve {

enum CharCreationResult : int32_t { kCreationNothing = 0, kCreationExit = 1, kCreationFinish = 2 };

// Prev and Next skip tab 4, which has no page.
int32_t previousCreationTab(int32_t tab);
int32_t nextCreationTab(int32_t tab);
// The page a tab shows: tab 4 has none, so it shows the summary.
int32_t creationPageOf(int32_t tab);

// The legacy string id of a tab's help text (tab limited to 0..5).
uint32_t creationHelpId(int32_t tab);
// A stored help text made readable: "\n" sequences become newlines; empty becomes a notice.
std::string creationHelpText(const std::string& stored);

// Finish pressed: checks the name; false with `message` set when it does not pass.
bool acceptCharacterName(CharGenState& state);

// One frame; returns a CharCreationResult.
int32_t drawCharacterCreation(CharGenState& state, const CharScreenData& data, bool busy);

}  // namespace ve

#pragma once
// The developer's demonstration loot (--demo-loot): pyreals, unlock tokens, half the catalogue
// and four items worn, so every hub tab has something to show.
#include "gamedata/character_record.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

void giveDemoLoot(CharacterRecord& character, const ProgressionRules& rules);

}  // namespace ve

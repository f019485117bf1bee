#pragma once
// The build export: a readable description of a character's build that the hub writes to
// a file for the player. Never read back by the game.
#include <string>

#include "gamedata/character_record.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

// JSON indented by 2 spaces: identity, attributes by name, trained skills, the spells the
// magic schools give, and the worn items by slot name.
std::string exportCharacterJson(const CharacterRecord& record, const GameConfig& config,
                                const ProgressionRules& rules);

}  // namespace ve

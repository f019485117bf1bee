#pragma once
// The local characters of the start actions ("Wanderer" for --quick, "Tester" for --start and
// --pit): the rules' class template in the first heritage that offers it.
#include <string>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/spell_skill_tables.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

// Without a heritage offering the template, a default record carrying only the name.
CharacterRecord makeCharacter(const std::string& name, const std::vector<Heritage>& heritages,
                              const GameConfig& config, const std::vector<SkillTableEntry>& skills,
                              const ProgressionRules& rules);

}  // namespace ve

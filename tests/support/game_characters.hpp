#pragma once
// The loopback service's way of making characters by the game's own rules: the named heritage's
// class template applied as offline creation applies it, so one choice gives one character
// whichever path made it.
#include <filesystem>
#include <string>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/spell_skill_tables.hpp"
#include "gamedata/progression_rules.hpp"
#include "tests/support/test_service.hpp"

namespace ve::test {

// Refuses a heritage or class the tables do not hold.
CharacterMaker gameCharacterMaker(std::vector<Heritage> heritages, std::vector<SkillTableEntry> skills,
                                  ProgressionRules rules);

// The same over the portal archive in `datFolder` and the rule files in `dataDir`; an empty
// maker with the reason in `error` when either cannot be read.
CharacterMaker gameCharacterMaker(const std::filesystem::path& datFolder,
                                  const std::filesystem::path& dataDir, std::string& error);

}  // namespace ve::test

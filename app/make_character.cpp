/*
 * Searches the heritages in order for the configured class template and builds the record from the
 * first match.
 */
#include "app/make_character.hpp"

#include "gamedata/character_build.hpp"

namespace ve {

CharacterRecord makeCharacter(const std::string& name, const std::vector<Heritage>& heritages,
                              const GameConfig& config, const std::vector<SkillTableEntry>& skills,
                              const ProgressionRules& rules) {
  for (const Heritage& heritage : heritages) {
    for (const HeritageTemplate& classTemplate : heritage.templates) {
      // The return on the first match means the earliest heritage, then the earliest template,
      // wins when several share the name.
      if (classTemplate.name == config.classTemplate)
        return newCharacterRecord(name, heritage.name, classTemplate, 0, skills, rules);
    }
  }
  CharacterRecord record;
  record.name = name;
  return record;
}

}  // namespace ve

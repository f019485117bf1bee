#pragma once
// The sample set's tables: spells, skills, character generation with its clothing tables and
// palette sets, the creatures' clothing tables, the region's terrain types and textures, and
// the icons all of them name.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gamedata/biome.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "tools/sample_archives.hpp"
#include "tools/sample_models.hpp"

namespace ve::sample {

// The class templates the Pit's bot opponents are built from; every heritage offers them too.
inline const std::vector<std::string> kBotClassTemplates = {"War Mage", "Bow Hunter", "Life Caster",
                                                            "Swashbuckler", "Wayfarer", "Soldier"};

void addSpellTable(SampleArchives& archives, const GameConfig& config);
// Every skill the rules and the class templates name.
void addSkillTable(SampleArchives& archives, const std::vector<uint32_t>& skillIds);
// Skills the class templates train or specialise, given the magic school ids.
std::vector<uint32_t> templateSkillIds(uint32_t war, uint32_t life);

// Heritages offering every class template in classNames (in that order), two genders each on
// the player figure, with their looks, clothing tables and palette sets.
void addCharGen(SampleArchives& archives, const std::vector<std::string>& classNames, uint32_t war, uint32_t life,
                uint32_t playerSetup, const PlayerLookParts& parts, uint32_t playerPalette);

struct CreatureLook {
  uint32_t setup = 0;
  uint32_t helmetHead = 0;  // GfxObj the clothing table puts on part 1
  std::vector<uint32_t> paletteTemplates;
};
// A clothing table listing every creature setup that wears it, recolouring the clothing region.
void addCreatureClothing(SampleArchives& archives, uint32_t tableId, const std::vector<CreatureLook>& wearers);

void addRegion(SampleArchives& archives, const Biome& biome);
// Item icons and the pyreal icon (projectile sprites are models).
void addRuleIcons(SampleArchives& archives, const ProgressionRules& rules);

}  // namespace ve::sample

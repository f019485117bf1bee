#pragma once
// The three legacy tables the shell reads once at start-up from the portal archive: spells (names,
// icons, base mana), skills, and character generation (heritages, class templates, looks).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/spell_skill_tables.hpp"

namespace ve {

class DatFile;
struct GameConfig;

struct LegacyTables {
  std::unordered_map<uint32_t, SpellTableEntry> spellTable;
  std::vector<SkillTableEntry> skillList;                         // table order
  std::unordered_map<uint32_t, const SkillTableEntry*> skillTable;  // into skillList
  std::vector<Heritage> heritages;                                // empty when unreadable
};

// Reads the tables and fills the rules' per-spell mana. A missing or broken spell or skill table
// prints one line on stderr and stays empty; a broken character-generation table leaves the
// heritages empty silently. Never throws.
LegacyTables loadLegacyTables(const DatFile& portal, GameConfig& config);

}  // namespace ve

#pragma once
// What the choice cards and the HUD say about abilities, blessings, skills and items, computed
// from the rules and the legacy tables without drawing anything.
#include <cstdint>
#include <string>

#include "ui/legacy/legacy_tables.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/level_up.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

class Run;

// One level-up or blessing card.
struct CardView {
  uint32_t icon = 0;  // UI image id, 0 = none
  std::string tag;    // the kind word over the name
  std::string name;
  std::string line;  // one line of detail at the bottom
};

// "Weapon" .. "Ring" for slots 0..8, "?" otherwise.
const char* equipSlotWord(int32_t slot);

// A chest card's rarity word and colour (0xAABBGGRR), by rarity clamped to 0..2.
struct RarityLook {
  const char* word = "";
  uint32_t colour = 0;
};
RarityLook rarityLook(int32_t rarity);

// Names and icons from the legacy tables.
std::string spellName(const LegacyTables& tables, uint32_t spell);  // "?" when absent
uint32_t spellIconId(const LegacyTables& tables, uint32_t spell);   // 0 when absent
std::string skillName(const LegacyTables& tables, uint32_t skill);  // "Skill <id>" when absent
uint32_t skillIconId(const LegacyTables& tables, uint32_t skill);   // 0 when absent

// The icon of ability row `row` at `level`: a weapon row shows the character's equipped weapon,
// else the icon of the first run skill of its kind; a spell row shows its spell at that level.
// The character may be null.
struct AbilityIconSources {
  const GameConfig* config = nullptr;
  const ProgressionRules* rules = nullptr;
  const LegacyTables* tables = nullptr;
  const CharacterRecord* character = nullptr;
};
uint32_t abilityIcon(const AbilityIconSources& sources, int32_t row, int32_t level);

// The detail line of a blessing card (96 characters at most).
std::string describeEffect(const GameConfig::Lifestone& lifestone, const PowerupDef& blessing);

// The cards of the open level-up or blessing offer.
CardView levelUpCard(const Run& run, const LevelUpChoice& choice, const AbilityIconSources& sources);
CardView blessingCard(const Run& run, size_t card, const LegacyTables& tables);

// The reroll/skip price line: cost -1 means none are left.
std::string choiceOptionsText(int32_t cost, int32_t paidChoices, uint32_t maxPerRun);

}  // namespace ve

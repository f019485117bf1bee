#pragma once
// CharScreenData: what the shell hands the legacy character screens, filled once at start-up;
// every pointer outlives the screens.
#include <cstdint>
#include <functional>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/spell_skill_tables.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

class UiCatalog;
class UiPainter;
struct UiContext;

// The swatch row of a look part: packed colours, 0 where no colour is known.
using SwatchColorsFn = std::function<std::vector<uint32_t>(const SexCG&, int32_t part, const Appearance&)>;

struct CharScreenData {
  UiCatalog* catalog = nullptr;
  UiPainter* painter = nullptr;
  UiContext* ui = nullptr;
  const GameConfig* config = nullptr;
  const ProgressionRules* rules = nullptr;
  const std::vector<Heritage>* heritages = nullptr;
  const std::vector<SkillTableEntry>* skills = nullptr;
  SwatchColorsFn swatchColors;  // may be empty
};

}  // namespace ve

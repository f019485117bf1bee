#pragma once
// Level-ups: the experience each level needs, the weighted offer of choices rolled from the
// rules, and applying a chosen one to ability levels and stats. Pure functions of the rules,
// shared by the run and by the bot clones built at start-up.
#include <cstdint>
#include <vector>

#include "gamedata/character_build.hpp"
#include "gamedata/game_config.hpp"

namespace ve {

// One card of a level-up offer; fields a type does not use hold -1 (ability, attribute) or 0.
struct LevelUpChoice {
  enum Type : uint8_t {
    kNewAbility = 0,
    kUpgradeAbility = 1,
    kWarMagic = 2,
    kLifeMagic = 3,
    kAttribute = 4,
    kSkill = 5,
  };
  uint8_t type = kNewAbility;
  int32_t ability = -1;
  int32_t attribute = -1;
  int32_t skill = 0;
  bool operator==(const LevelUpChoice&) const = default;
};

// "Strength" .. "Self" for 0..5, "?" otherwise.
const char* attributeName(int32_t index);

// Experience from `level` to the next: first x growth^p + flat x p, p = level - 1 (0 below 1).
float xpToNextLevel(const GameConfig::Xp& xp, int32_t level);

// Levels one gain may give at most; what is left stays in `xp` for the next gain.
inline constexpr int32_t kMaxLevelsPerGain = 100;

// Adds experience, raising `level` while the need is met; returns the levels gained.
int32_t addExperience(const GameConfig::Xp& rules, float amount, int32_t& level, float& xp);

// Effective magic skill of a school: ranks, a quarter of Focus + Self, and the trained or
// specialised bonus.
float warMagicLevel(const GameConfig& config, const DerivedStats& stats);
float lifeMagicLevel(const GameConfig& config, const DerivedStats& stats);

// Highest level of an ability: its maxLevel, or the number of its spells when that is 0.
int32_t abilityLevelCap(const AbilityDef& ability);

// Up to levelUp.choices offers drawn by weight from `stream` (one draw per offer).
std::vector<LevelUpChoice> rollLevelUpChoices(const GameConfig& config, const std::vector<int32_t>& levels,
                                              const DerivedStats& stats, uint64_t& stream,
                                              const Loadout& loadout);

// Applies one offer; choices that name nothing valid change nothing.
void applyChoice(const GameConfig& config, const LevelUpChoice& choice, std::vector<int32_t>& levels,
                 DerivedStats& stats, const Loadout& loadout);

}  // namespace ve

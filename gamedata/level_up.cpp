/*
 * Works out experience, magic levels and ability caps, rolls a level-up offer and applies the
 * chosen entry. rollLevelUpChoices gathers weighted candidates from the ability levels, the
 * loadout and the configured attribute names. It then draws entries without replacement, advancing
 * `stream`. applyChoice changes `levels` or `stats` for one drawn entry. `levels` is indexed in
 * step with config.abilities, and rows beyond either list are skipped.
 */
#include "gamedata/level_up.hpp"

#include <algorithm>
#include <cmath>

#include "gamedata/random.hpp"

namespace ve {

namespace {

// Indexes into stats.attributes of the two attributes whose sum, at a quarter, adds to a magic
// level.
constexpr size_t kFocus = 4;
constexpr size_t kSelf = 5;

// Candidate weights of a level-up offer.
constexpr float kNewAbilityWeight = 1.2f;
// Weights are relative: with one new ability (1.2) and one upgrade (2.0), the upgrade is drawn
// first with chance 2.0/3.2 = 0.625.
constexpr float kUpgradeWeight = 2.0f;
constexpr float kWarMagicWeight = 0.8f;
constexpr float kLifeMagicWeight = 0.6f;
constexpr float kSkillWeight = 0.4f;
constexpr float kAttributeWeight = 0.5f;
// An attribute at or above this is no longer offered.
constexpr float kAttributeCeiling = 300.0f;

// Ranks plus a quarter of the two attributes plus a bonus; specialised wins over trained. Example:
// ranks 10 and attributes 40 and 60 give 10 + 25 + bonus.
float magicLevel(const GameConfig& config, const DerivedStats& stats, float ranks, bool specialized,
                 bool trained) {
  const float bonus = specialized ? config.skills.war.specializedBonus
                      : trained   ? config.skills.war.trainedBonus
                                  : 0.0f;
  return ranks + 0.25f * (stats.attributes[kFocus] + stats.attributes[kSelf]) + bonus;
}

struct Candidate {
  LevelUpChoice choice;
  float weight = 0.0f;
};

// A specialised skill gains the loadout's rank bonus, but only for a character's loadout.
float rankFactor(const Loadout& loadout, bool specialized) {
  // Without attributeFlags[0] every rank gain is taken at factor 1.
  return loadout.attributeFlags[0] && specialized ? loadout.specializedRankBonus : 1.0f;
}

// The run's own specialisation for the skill wins; otherwise `fallback`.
bool specializedInRun(const Loadout& loadout, uint32_t skill, bool fallback) {
  auto it = loadout.runSkillSpecialized.find(skill);
  return it != loadout.runSkillSpecialized.end() ? it->second : fallback;
}

}  // namespace

const char* attributeName(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(kAttributeCount) ? kAttributeNames[index] : "?";
}

// Example: first 100, growth 1.5, flat 10, level 3 gives 100·2.25 + 10·2 = 245; level 1 or below
// needs just `first`.
float xpToNextLevel(const GameConfig::Xp& xp, int32_t level) {
  const float p = static_cast<float>(std::max(level - 1, 0));
  return xp.first * std::pow(xp.growth, p) + xp.flat * p;
}

// Leftover xp carries over. Example with the rules above, level 1 and 300 xp: 300−100 gives level
// 2; 200−160 gives level 3 with 40 left, short of 245, so 2 is returned. At the kMaxLevelsPerGain
// bound, xp may stay above the need.
int32_t addExperience(const GameConfig::Xp& rules, float amount, int32_t& level, float& xp) {
  int32_t gained = 0;
  xp += amount;
  // Bounded: a need too small for a subtraction to change xp in f32 would never end the loop.
  for (float need = xpToNextLevel(rules, level); xp >= need && gained < kMaxLevelsPerGain;
       need = xpToNextLevel(rules, level)) {
    xp -= need;
    ++level;
    ++gained;
  }
  return gained;
}

float warMagicLevel(const GameConfig& config, const DerivedStats& stats) {
  return magicLevel(config, stats, stats.warRanks, stats.warSpecialized, stats.warTrained);
}

float lifeMagicLevel(const GameConfig& config, const DerivedStats& stats) {
  return magicLevel(config, stats, stats.lifeRanks, stats.lifeSpecialized, stats.lifeTrained);
}

// With no positive maxLevel, there is one level per spell.
int32_t abilityLevelCap(const AbilityDef& ability) {
  return ability.maxLevel > 0 ? static_cast<int32_t>(ability.maxLevel)
                              : static_cast<int32_t>(ability.spells.size());
}

std::vector<LevelUpChoice> rollLevelUpChoices(const GameConfig& config, const std::vector<int32_t>& levels,
                                              const DerivedStats& stats, uint64_t& stream,
                                              const Loadout& loadout) {
  const float warLevel = warMagicLevel(config, stats);
  const float lifeLevel = lifeMagicLevel(config, stats);
  std::vector<Candidate> candidates;

  // Only abilities with both a level entry and a rules entry are offered.
  const size_t abilityCount = std::min(levels.size(), config.abilities.size());
  for (size_t i = 0; i < abilityCount; ++i) {
    const AbilityDef& ability = config.abilities[i];
    bool usable = false;
    bool specialized = true;
    float magic = 1e9f;  // melee and missile abilities are never held back by magic
    if (ability.schoolMelee) {
      usable = loadout.meleeUsable;
    } else if (ability.schoolMissile) {
      usable = loadout.missileUsable;
    } else if (ability.schoolWar) {
      usable = loadout.warTrained;
      specialized = loadout.warSpecialized;
      magic = warLevel;
    } else {
      usable = loadout.lifeTrained;
      specialized = loadout.lifeSpecialized;
      magic = lifeLevel;
    }
    if (!usable) continue;
    const int32_t index = static_cast<int32_t>(i);
    const int32_t level = levels[i];
    if (level == 0) {
      candidates.push_back({{LevelUpChoice::kNewAbility, index, -1, 0}, kNewAbilityWeight});
      continue;
    }
    // Negative levels are never offered.
    if (level < 1) continue;
    const size_t next = static_cast<size_t>(level);
    // The entry for the next level is the magic it needs; a level past the table needs none.
    // Example: level 2 with spellLevelSkill[2] = 50 needs magic of at least 50.
    const bool skillAllows = next >= loadout.spellLevelSkill.size() || magic >= loadout.spellLevelSkill[next];
    // Below the cap, and either the next level lies below specializedOnlyFromLevel or the school
    // is specialised.
    if (level < abilityLevelCap(ability) && (level + 1 < loadout.specializedOnlyFromLevel || specialized) &&
        skillAllows) {
      candidates.push_back({{LevelUpChoice::kUpgradeAbility, index, -1, 0}, kUpgradeWeight});
    }
  }

  // With attributeFlags[0] each run skill is a candidate under its id; otherwise war and life are
  // offered with skill 0.
  if (loadout.attributeFlags[0]) {
    for (uint32_t id : loadout.runSkills) {
      const auto skill = static_cast<int32_t>(id);
      if (skill == config.skills.war.id) {
        candidates.push_back({{LevelUpChoice::kWarMagic, -1, -1, skill}, kWarMagicWeight});
      } else if (skill == config.skills.life.id) {
        candidates.push_back({{LevelUpChoice::kLifeMagic, -1, -1, skill}, kLifeMagicWeight});
      } else {
        candidates.push_back({{LevelUpChoice::kSkill, -1, -1, skill}, kSkillWeight});
      }
    }
  } else {
    candidates.push_back({{LevelUpChoice::kWarMagic, -1, -1, 0}, kWarMagicWeight});
    candidates.push_back({{LevelUpChoice::kLifeMagic, -1, -1, 0}, kLifeMagicWeight});
  }

  for (const std::string& name : config.levelUp.attributes) {
    for (int32_t a = 0; a < static_cast<int32_t>(kAttributeCount); ++a) {
      if (name != attributeName(a)) continue;
      const auto at = static_cast<size_t>(a);
      // Flags are shifted by one, since element 0 is the run-skill flag.
      if (loadout.attributeFlags[at + 1] && stats.attributes[at] < kAttributeCeiling) {
        candidates.push_back({{LevelUpChoice::kAttribute, -1, a, 0}, kAttributeWeight});
      }
      break;
    }
  }

  const size_t picks = std::min(candidates.size(), static_cast<size_t>(config.levelUp.choices));
  std::vector<LevelUpChoice> offer;
  offer.reserve(picks);
  // Draws without replacement, with the total recomputed each time. Example: weights 2.0, 1.2 and
  // 0.5 with a unit draw of 0.5 give v = 1.85, which falls within the first weight. `taken` starts
  // at the last entry for the case where rounding leaves v above 0.
  while (offer.size() < picks) {
    float total = 0.0f;
    for (const Candidate& c : candidates) total += c.weight;
    float v = nextUnitFloat(stream) * total;
    size_t taken = candidates.size() - 1;
    for (size_t k = 0; k < candidates.size(); ++k) {
      v -= candidates[k].weight;
      if (v <= 0.0f) {
        taken = k;
        break;
      }
    }
    offer.push_back(candidates[taken].choice);
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(taken));
  }
  return offer;
}

void applyChoice(const GameConfig& config, const LevelUpChoice& choice, std::vector<int32_t>& levels,
                 DerivedStats& stats, const Loadout& loadout) {
  switch (choice.type) {
    case LevelUpChoice::kNewAbility:
    case LevelUpChoice::kUpgradeAbility: {
      if (choice.ability < 0 || static_cast<size_t>(choice.ability) >= levels.size()) return;
      const auto i = static_cast<size_t>(choice.ability);
      // A level row without a rules row has no cap to respect; leave it alone.
      if (i >= config.abilities.size()) return;
      // The cap also brings a level already above it down to the cap.
      levels[i] = std::min(abilityLevelCap(config.abilities[i]), levels[i] + 1);
      return;
    }
    case LevelUpChoice::kWarMagic: {
      const auto id = static_cast<uint32_t>(config.skills.war.id);
      const bool specialized = specializedInRun(loadout, id, stats.warSpecialized);
      // Example: skillRank 1 with a specialised bonus of 1.5 adds 1.5 ranks.
      stats.warRanks += rankFactor(loadout, specialized) * config.levelUp.skillRank;
      return;
    }
    case LevelUpChoice::kLifeMagic: {
      const auto id = static_cast<uint32_t>(config.skills.life.id);
      const bool specialized = specializedInRun(loadout, id, stats.lifeSpecialized);
      stats.lifeRanks += rankFactor(loadout, specialized) * config.levelUp.skillRank;
      return;
    }
    case LevelUpChoice::kAttribute:
      if (choice.attribute >= 0 && choice.attribute < static_cast<int32_t>(kAttributeCount)) {
        stats.attributes[static_cast<size_t>(choice.attribute)] += config.levelUp.attributeBoost;
      }
      return;
    case LevelUpChoice::kSkill: {
      const auto id = static_cast<uint32_t>(choice.skill);
      // Only the run's own specialisation counts; a skill without one is not specialised.
      const bool specialized = specializedInRun(loadout, id, false);
      stats.skillRanks[id] += rankFactor(loadout, specialized) * config.levelUp.skillRank;
      return;
    }
    // Any other choice type changes nothing.
    default:
      return;
  }
}

}  // namespace ve

/*
 * Builds the parts of a run's RunSetup and the values around it, as free functions over the game
 * data. fillCharacterSetup sets the seed, time scale, loadout and bonuses and empties the chest,
 * lifestone and shrine lists; collectRunPlacements then only appends to them, so it must come
 * after. skipToClock turns the --skip-to option into a clock capped at the run's reachable end,
 * and skipLimitMessage words the cap. runItemPools splits the item catalogue into three rarity
 * pools, while lastUsableHeritageSetup and makeCharacter pick a character's Setup and build a new
 * local character from the heritages.
 */
#include "app/run_start.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gamedata/character_build.hpp"
#include "run/run.hpp"

namespace ve {

void fillCharacterSetup(RunSetup& setup, uint64_t seed, float timelineScale, const CharacterRecord& character,
                        const ProgressionRules& rules) {
  setup.seed = seed;
  setup.timelineScale = timelineScale;
  setup.loadout = buildLoadout(character, rules);
  setup.bonuses = equipmentBonuses(character, rules);
  setup.chests.clear();
  setup.lifestones.clear();
  setup.shrines.clear();
}

namespace {
constexpr float kLargestSkipClock = 131072.0f;
}  // namespace

// For example, 15 minutes gives about 1.0, 30 minutes about 2.0, and 0.2 minutes is raised to 0.5,
// giving about 0.033.
float timelineScaleFor(float runMinutes) { return std::max(0.5f, runMinutes) * 0.06666667f; }

SkipClock skipToClock(float skipTo, float timelineScale, const GameConfig& config) {
  const float perMinute = config.overtime.maxAlivePerMinute;
  // With no growth per minute there is no overtime, and the division by zero is avoided.
  const float overtimeMinutes = perMinute > 0.0f ? static_cast<float>(kAliveCapLimit) / perMinute : 0.0f;
  // For instance, a scale of 1 with 900 run seconds and 10 overtime minutes puts the end at 1500
  // s.
  float end = timelineScale * (config.runSeconds + 60.0f * overtimeMinutes);
  // A NaN, infinite or negative end collapses to 0, so every skip is then limited to the start.
  if (!std::isfinite(end) || end < 0.0f) end = 0.0f;
  // A slowly growing alive cap or a long timeline puts that end where a tick no longer moves a
  // float clock; 2^17 s is the last clock a tick still moves by about itself.
  end = std::min(end, kLargestSkipClock);
  const float wanted = skipTo * timelineScale;
  // The negated test also catches NaN, which starts the run at 0 without reporting a limit.
  if (!(wanted >= 0.0f)) return {0.0f, false};
  // For example, skipTo 900 at scale 2 wants 1800; with an end of 1500 the run starts at 1500,
  // limited.
  if (wanted > end) return {end, true};
  return {wanted, false};
}

std::string skipLimitMessage(float skipTo, float seconds) {
  // snprintf truncates a longer message to 159 characters rather than overflow the buffer.
  char text[160];
  std::snprintf(text, sizeof text, "--skip-to %g is past the end of the run; it starts at %.0f s",
                static_cast<double>(skipTo), static_cast<double>(seconds));
  return text;
}

std::array<std::vector<uint32_t>, 3> runItemPools(const std::vector<ItemDef>& catalogue,
                                                  const std::set<uint32_t>& collection) {
  std::array<std::vector<uint32_t>, 3> pools;
  // Out-of-range rarities are clamped: a negative one lands in the common pool, anything above 2
  // in the legendary pool.
  const auto poolOf = [&](const ItemDef& item) -> std::vector<uint32_t>& {
    return pools[static_cast<size_t>(std::clamp(item.rarity, 0, 2))];
  };
  for (const ItemDef& item : catalogue) {
    // Common items are always kept; rare and legendary items already in the collection are left
    // out.
    if (item.rarity != 0 && collection.count(item.wcid) != 0) continue;
    poolOf(item).push_back(item.wcid);
  }
  // Both upper pools having items is enough, even when the common pool is empty.
  if (!pools[1].empty() && !pools[2].empty()) return pools;
  for (std::vector<uint32_t>& pool : pools) pool.clear();
  // The second pass ignores the collection and takes the whole catalogue.
  for (const ItemDef& item : catalogue) poolOf(item).push_back(item.wcid);
  // Even the whole catalogue lacks a rare or legendary item, so no pool is returned at all.
  if (pools[1].empty() || pools[2].empty())
    for (std::vector<uint32_t>& pool : pools) pool.clear();
  return pools;
}

void collectRunPlacements(const MapData& map, RunSetup& setup) {
  for (const Placement& placement : map.placements) {
    // The ground position takes the placement's x and z.
    const P2 at{placement.x, placement.z};
    // Placements of any other category are ignored.
    switch (placement.category) {
      case PlacementCategory::Chest:
        setup.chests.push_back(at);
        break;
      case PlacementCategory::Lifestone:
        setup.lifestones.push_back(at);
        break;
      case PlacementCategory::Shrine:
        setup.shrines.push_back(at);
        break;
      default:
        break;
    }
  }
}

uint32_t lastUsableHeritageSetup(const std::vector<Heritage>& heritages, const CharacterRecord& character,
                        uint32_t defaultSetup) {
  uint32_t setup = defaultSetup;
  for (const Heritage& heritage : heritages) {
    // Every matching heritage is visited, so a later usable entry overrides an earlier one.
    if (heritage.name != character.heritage) continue;
    // A negative gender or one past the heritage's setup list skips that entry; an id of 0 also
    // leaves the previous choice.
    if (character.gender < 0 || static_cast<size_t>(character.gender) >= heritage.genderSetups.size())
      continue;
    const uint32_t id = heritage.genderSetups[static_cast<size_t>(character.gender)];
    if (id != 0) setup = id;
  }
  return setup;
}

CharacterRecord makeCharacter(const std::string& name, const std::vector<Heritage>& heritages,
                              const GameConfig& config, std::span<const SkillTableEntry> skills,
                              const ProgressionRules& rules) {
  // Heritages are searched in order, and the first template whose name matches the configured
  // class template wins.
  for (const Heritage& heritage : heritages)
    for (const HeritageTemplate& classTemplate : heritage.templates)
      if (classTemplate.name == config.classTemplate)
        return newCharacterRecord(name, heritage.name, classTemplate, 0, skills, rules);
  CharacterRecord record;
  record.name = name;
  return record;
}

}  // namespace ve

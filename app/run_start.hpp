#pragma once
// The pure pieces of starting a run: the timeline scale of the run length, the chest item pools,
// the map's chests, lifestones and shrines for the setup, the player's Setup and the local
// characters of the developer start actions.
#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/spell_skill_tables.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "run/map_data.hpp"
#include "run/run_setup.hpp"

namespace ve {

// What every run, bout and stands visit takes from the character: the seed and time scale, its
// loadout and gear, and none of a horde map's chests, lifestones or shrines (a horde run collects
// its own from the map afterwards).
void fillCharacterSetup(RunSetup& setup, uint64_t seed, float timelineScale, const CharacterRecord& character,
                        const ProgressionRules& rules);

// max(0.5, minutes) / 15: a 15-minute run keeps its schedule, shorter and longer runs scale it.
float timelineScaleFor(float runMinutes);

// The clock --skip-to starts a run at: the option times the timeline scale, at most the run's end,
// its length and the overtime its alive cap grows through, and never past 2^17 s. Past that only
// the spawn and speed factors grow, without end, and a clock that large no longer moves in ticks.
struct SkipClock {
  float seconds = 0.0f;
  bool limited = false;  // the option asked for more
};
SkipClock skipToClock(float skipTo, float timelineScale, const GameConfig& config);
// What is said on stderr when the option was limited.
std::string skipLimitMessage(float skipTo, float seconds);

// Chest pools by rarity (common, rare, legendary): the common items and the rare and legendary ones
// not yet collected; the whole catalogue when that leaves the rare or legendary pool empty; all
// three empty when even the whole catalogue lacks a rare or a legendary item.
std::array<std::vector<uint32_t>, 3> runItemPools(const std::vector<ItemDef>& catalogue,
                                                  const std::set<uint32_t>& collection);

// The ground positions of the map's chests, lifestones and shrines, in placement order.
void collectRunPlacements(const MapData& map, RunSetup& setup);

// The Setup a character is drawn with: its heritage's Setup for its gender (the last usable entry
// of that name), else the default player Setup.
uint32_t lastUsableHeritageSetup(const std::vector<Heritage>& heritages, const CharacterRecord& character,
                        uint32_t defaultSetup);

// A new local character of the rules' class template (the first heritage that has it, gender 0);
// without such a template, a record holding only the name.
CharacterRecord makeCharacter(const std::string& name, const std::vector<Heritage>& heritages,
                              const GameConfig& config, std::span<const SkillTableEntry> skills,
                              const ProgressionRules& rules);

}  // namespace ve

#pragma once
// Plays a set of rule files the way the game uses them: every loader, the run map and a Pit arena,
// a horde run of a fresh character (from the start, then skipped to the boss and into overtime)
// and a Pit bout against that character's clone, every offer taken. Shared by the rule-range test
// and the rule-file fuzzer, so both drive the same path. Header-only: the fuzzer links no test
// support library.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "gamedata/biome.hpp"
#include "gamedata/character_build.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/pit_tuning.hpp"
#include "gamedata/progression_rules.hpp"
#include "run/map_generation.hpp"
#include "run/run.hpp"

namespace ve::test {

struct RuleSet {
  Biome biome;
  GameConfig config;
  ProgressionRules rules;
  PitTuning pit;
  ColosseumSettings colosseum;
};

// Loads the rule files of dataDir as the start-up does. False with the reason when a file the
// start-up cannot do without is refused; a refused "pit" or "colosseum" block leaves its
// defaults, as in the game.
inline bool loadRuleSet(const std::filesystem::path& dataDir, RuleSet& set, std::string* error = nullptr) {
  if (!loadBiome(dataDir / "biomes" / "grassland.json", set.biome, error) ||
      !loadGameConfig(dataDir, set.config, error) || !loadProgression(dataDir, set.rules, error)) {
    return false;
  }
  if (!loadPitTuning(dataDir, set.pit)) set.pit = PitTuning{};
  if (!loadColosseumSettings(dataDir, set.colosseum)) set.colosseum = ColosseumSettings{};
  return true;
}

inline MapData playthroughMap(const Biome& biome, uint8_t kind) {
  const FootprintProvider footprints = [](uint32_t) { return ModelFootprint{}; };
  return generateMap({kind == kMapKindPitArena ? 3u : 5u, kind}, biome, footprints);
}

// A fresh character of the rules' class: war magic specialised, life magic and every run skill
// trained, the rest of its attributes locked.
inline CharacterRecord playthroughCharacter(const GameConfig& config, const ProgressionRules& rules) {
  HeritageTemplate classTemplate;
  classTemplate.name = config.classTemplate;
  classTemplate.strength = 10;
  classTemplate.endurance = 40;
  classTemplate.coordination = 10;
  classTemplate.quickness = 30;
  classTemplate.focus = 50;
  classTemplate.self = 50;
  classTemplate.specializedSkills = {rules.magicSkills.war};
  classTemplate.trainedSkills = {rules.magicSkills.life};
  for (const RunSkillDef& skill : rules.runSkills) classTemplate.trainedSkills.push_back(skill.id);
  return newCharacterRecord("Wanderer", "Aluvian", classTemplate, 0, {}, rules);
}

// Plays `ticks` ticks, every offer taken, the player circling.
inline void playTicks(Run& run, int ticks) {
  for (int t = 0; t < ticks; ++t) {
    run.autoPick();
    const float phase = static_cast<float>(t) * 0.02f;
    run.tick(P2{std::cos(phase), std::sin(phase)});
  }
}

inline void fillCharacterSetup(RunSetup& setup, const RuleSet& set, const CharacterRecord& character) {
  setup.stats = deriveStats(character, set.rules);
  setup.loadout = buildLoadout(character, set.rules);
  setup.bonuses = equipmentBonuses(character, set.rules);
  setup.rules = &set.rules;
  setup.bossModelSlot = 0;
  for (size_t k = 0; k < set.config.creatures.size(); ++k) {
    setup.creatureModels.push_back({set.config.creatures[k].wcid, static_cast<int32_t>(k % 4)});
  }
  for (const ItemDef& item : set.rules.items) {
    if (item.rarity == 0) setup.dropPool.push_back(item.wcid);
    setup.itemPools[static_cast<size_t>(std::clamp(item.rarity, 0, 2))].push_back(item.wcid);
  }
  setup.pyreals = 1000;
}

// A horde run on runMap (ticks from the start, then as many at the boss's time and in overtime)
// and a Pit bout on arena.
inline void playRuleSet(const RuleSet& set, const MapData& runMap, const MapData& arena, int ticks) {
  const CharacterRecord character = playthroughCharacter(set.config, set.rules);
  {
    Simulation sim(nullptr);
    sim.setMap(&runMap);
    RunSetup setup;
    setup.seed = 7;
    setup.timelineScale = 0.5f / 15.0f;  // the shortest run the launch options allow
    fillCharacterSetup(setup, set, character);
    for (const Placement& p : runMap.placements) {
      if (p.category == PlacementCategory::Chest) setup.chests.push_back({p.x, p.z});
      if (p.category == PlacementCategory::Lifestone) setup.lifestones.push_back({p.x, p.z});
      if (p.category == PlacementCategory::Shrine) setup.shrines.push_back({p.x, p.z});
    }
    Run run(set.config, sim, setup);
    playTicks(run, ticks);
    // Skipped ahead as the launch option does, never back.
    run.seconds = std::max(run.seconds, setup.timelineScale * set.config.bossAtSecond);
    playTicks(run, ticks);
    run.seconds = std::max(run.seconds, setup.timelineScale * (set.config.runSeconds + 120.0f));
    playTicks(run, ticks);
  }
  Simulation sim(nullptr);
  sim.setMap(&arena);
  RunSetup setup;
  setup.seed = 11;
  fillCharacterSetup(setup, set, character);
  setup.pitBout = 1;
  setup.pit = set.pit;
  setup.opponent = characterToCloneSnapshot("bot", character, set.config.abilities, set.rules);
  setup.arenaCentre = {arena.spawnX, arena.spawnZ};
  setup.cloneModelSlot = 1;
  Run bout(set.config, sim, setup);
  playTicks(bout, ticks);
}

}  // namespace ve::test

#pragma once
// The shipped rule files and the objects a Shell's flows need without graphics, wired into a
// Shell: for the tests of keys, runs and bouts that draw nothing.
#include <string>

#include "app/shell.hpp"
#include "gamedata/biome.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "run/simulation.hpp"

namespace ve::test {

struct ShellRules {
  // False with the reason when a rule file does not read.
  bool load(std::string& error) {
    return loadGameConfig(VE_SOURCE_DIR "/data", config, &error) &&
           loadProgression(VE_SOURCE_DIR "/data", rules, &error) &&
           loadBiome(VE_SOURCE_DIR "/data/biomes/grassland.json", biome, &error);
  }

  void wire(Shell& shell) {
    shell.context.objects.options = &options;
    shell.context.objects.biome = &biome;
    shell.context.objects.gameConfig = &config;
    shell.context.objects.rules = &rules;
    shell.context.objects.legacyTables = &tables;
    shell.context.objects.simulation = &sim;
  }

  LaunchOptions options;
  Biome biome;
  GameConfig config;
  ProgressionRules rules;
  LegacyTables tables;
  Simulation sim{nullptr};
};

}  // namespace ve::test

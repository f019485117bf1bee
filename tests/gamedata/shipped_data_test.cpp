// The rule files shipped in data/ load and form a playable set, and every legacy id they
// reference is listed in docs/legacy-ids.md for the sample archive set.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "gamedata/biome.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "gamedata/data_folder.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/pit_tuning.hpp"
#include "gamedata/progression_rules.hpp"
#include "gamedata/service_config.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;

// Root of the shipped rule files, built from the source tree path that the build passes in as
// VE_SOURCE_DIR, so every test here reads the real data rather than fixtures.
const fs::path kShippedDataDir = fs::path(VE_SOURCE_DIR) / "data";

// Before each test the fixture loads the grassland biome, the game config and the progression
// rules. A failed load is a fatal failure in SetUp, so the test body never runs on half-loaded
// data, and the loader's error text is printed.
class ShippedData : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(loadBiome(kShippedDataDir / "biomes" / "grassland.json", biome, &error)) << error;
    ASSERT_TRUE(loadGameConfig(kShippedDataDir, config, &error)) << error;
    ASSERT_TRUE(loadProgression(kShippedDataDir, rules, &error)) << error;
  }
  Biome biome;
  GameConfig config;
  ProgressionRules rules;
};

// These settings files are not loaded by the fixture, so they are loaded here, and two of their
// values are pinned to what is shipped.
TEST_F(ShippedData, SettingsLoad) {
  PitTuning pit;
  EXPECT_TRUE(loadPitTuning(kShippedDataDir, pit));
  ColosseumSettings colosseum;
  EXPECT_TRUE(loadColosseumSettings(kShippedDataDir, colosseum));
  EXPECT_EQ(colosseum.wallModel, 0x01001201u);
  ServiceConfig service;
  EXPECT_TRUE(loadServiceConfig(kShippedDataDir, service));
  EXPECT_EQ(service.botCount, 12);
}

// The run must have at least ten waves, starting at minute 0 with strictly rising minutes. The
// last wave is a boss wave that starts no later than bossAtSecond (its minute times 60), and the
// boss comes before the 900-second end of the run.
TEST_F(ShippedData, WavesBuildUpToABossWave) {
  ASSERT_GE(config.waves.size(), 10u);
  EXPECT_EQ(config.waves.front().minute, 0.0f);
  int elites = 0;
  for (size_t i = 1; i < config.waves.size(); ++i) {
    EXPECT_GT(config.waves[i].minute, config.waves[i - 1].minute);
    // The loop starts at index 1, so an elite flag on the first wave is not counted toward the
    // three.
    elites += config.waves[i].elite;
  }
  EXPECT_GE(elites, 3);
  EXPECT_TRUE(config.waves.back().boss);
  EXPECT_LE(config.waves.back().minute * 60.0f, config.bossAtSecond);
  EXPECT_LT(config.bossAtSecond, config.runSeconds);
  EXPECT_EQ(config.runSeconds, 900.0f);
  // The wave before the boss wave must spawn more than four times as fast as the first wave.
  EXPECT_GT(config.waves[config.waves.size() - 2].spawnPerSecond, config.waves[0].spawnPerSecond * 4);
}

TEST_F(ShippedData, EveryNamedCreatureSpellAndItemExists) {
  ASSERT_NE(config.findCreature(config.boss.creature), nullptr);
  for (const ArchetypeConfig& row : config.archetypes) {
    EXPECT_FALSE(row.creatures.empty());
    for (int32_t wcid : row.creatures) EXPECT_NE(config.findCreature(wcid), nullptr) << wcid;
  }
  ASSERT_EQ(config.tiers.groups.size(), 3u);
  for (const TierGroup& group : config.tiers.groups) {
    EXPECT_GE(group.creatures.size(), 3u);
    for (int32_t wcid : group.creatures) EXPECT_NE(config.findCreature(wcid), nullptr) << wcid;
  }
  // A linear search over the spell list, which is enough for the shipped sizes.
  auto hasSpell = [&](int64_t id) {
    for (const SpellDef& s : config.spells) {
      if (s.id == id) return true;
    }
    return false;
  };
  bool fallbackFound = false;
  for (const AbilityDef& a : config.abilities) {
    for (uint32_t id : a.spells) EXPECT_TRUE(hasSpell(id)) << a.key << " " << id;
    // A war-school ability that casts at least one spell must name a nonzero model.
    if (a.schoolWar && !a.spells.empty()) {
      EXPECT_NE(a.model, 0u) << a.key;
    }
    // fallbackAbility must match the key of one ability.
    fallbackFound |= a.key == rules.fallbackAbility;
  }
  EXPECT_TRUE(fallbackFound);
  EXPECT_GE(config.lifestone.powerups.size(), 6u);
  for (const PowerupDef& p : config.lifestone.powerups)
    EXPECT_TRUE(p.spell == 0 || hasSpell(p.spell)) << p.key;

  for (uint32_t wcid : {0x724Eu, 0x9164u, 0x059Eu, 0x004Bu}) {
    ASSERT_NE(rules.findItem(wcid), nullptr) << wcid;
  }
  // The demonstration loot owns every second catalogue item and equips those four.
  for (uint32_t wcid : {0x724Eu, 0x9164u, 0x059Eu, 0x004Bu}) {
    // findItem returns a pointer into rules.items, so subtracting data() gives the item's index,
    // and that index must be even. An item at index 4 passes; one at index 5 fails.
    EXPECT_EQ((rules.findItem(wcid) - rules.items.data()) % 2, 0) << wcid;
  }
  for (uint32_t wcid : rules.starterItems) EXPECT_NE(rules.findItem(wcid), nullptr) << wcid;
  EXPECT_NE(rules.findItem(rules.defaultWeapon), nullptr);
  for (const auto& [name, wcid] : rules.classWeapons) EXPECT_NE(rules.findItem(wcid), nullptr) << name;
  // The class template must have exactly one entry in classWeapons.
  EXPECT_EQ(rules.classWeapons.count(config.classTemplate), 1u);
}

TEST_F(ShippedData, CatalogueCoversEverySlotAndRarity) {
  std::set<EquipSlot> slots;
  std::set<int32_t> rarities;
  bool caster = false, melee = false, missile = false;
  for (const ItemDef& item : rules.items) {
    slots.insert(item.slot);
    rarities.insert(item.rarity);
    caster |= item.caster;
    melee |= item.melee;
    missile |= item.missile;
  }
  // Every one of the kEquipSlotCount slots must occur at least once, and the rarities must be
  // exactly 0, 1 and 2.
  EXPECT_EQ(slots.size(), kEquipSlotCount);
  EXPECT_EQ(rarities, (std::set<int32_t>{0, 1, 2}));
  EXPECT_TRUE(caster && melee && missile);
  EXPECT_EQ(rules.shop.pyrealIcon, 0x0600229Fu);
  EXPECT_EQ(rules.magicSkills.war, 34u);
  EXPECT_EQ(rules.magicSkills.life, 33u);
}

TEST_F(ShippedData, BiomeHasEveryPart) {
  EXPECT_EQ(biome.terrain.layers.size(), 4u);
  std::set<ScatterCategory> categories;
  for (const ScatterRule& r : biome.scatter) categories.insert(r.category);
  EXPECT_EQ(categories,
            (std::set<ScatterCategory>{ScatterCategory::Tree, ScatterCategory::Rock, ScatterCategory::Bush}));
  // Only when the first landmark count is positive must there be a template; otherwise the bound
  // is 0 and the check always holds.
  EXPECT_GE(biome.landmarks.templates.size(), biome.landmarks.count[0] > 0 ? 1u : 0u);
  EXPECT_NE(biome.interactables.chest.id, 0u);
  EXPECT_NE(biome.interactables.shrine.id, 0u);
  EXPECT_NE(biome.interactables.lifestone.id, 0u);
  EXPECT_GT(biome.interactables.lifestone.count, 0u);
  EXPECT_NE(biome.bossArena.ring, 0u);
}

// Formats an id the way the document writes it: in backticks, with 0x and eight upper-case hex
// digits. For example, 0x1A2B gives `0x00001A2B`. That is 13 characters with the terminator, which
// fits the 16-byte buffer.
std::string hexId(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "`0x%08X`", id);
  return text;
}

// Collects every id, number and name the loaded data uses, each wrapped in backticks, and requires
// each one to appear somewhere in docs/legacy-ids.md.
TEST_F(ShippedData, EveryLegacyIdIsListed) {
  std::ifstream in(fs::path(VE_SOURCE_DIR) / "docs" / "legacy-ids.md");
  ASSERT_TRUE(in);
  const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> wanted;
  auto id = [&](uint32_t v) {
    // Zero ids are skipped, so unset ids need no entry in the document.
    if (v != 0) wanted.push_back(hexId(v));
  };
  // Skill and run-skill ids are looked for in decimal, not in the hex form that hexId gives.
  auto number = [&](int64_t v) { wanted.push_back("`" + std::to_string(v) + "`"); };
  auto name = [&](const std::string& v) { wanted.push_back("`" + v + "`"); };

  id(config.player.setup);
  id(config.portal.setup);
  id(config.pickup.setup);
  for (const AbilityDef& a : config.abilities) {
    id(a.model);
    id(a.sprite);
  }
  for (const CreatureDef& c : config.creatures) {
    id(c.setup);
    id(c.paletteBase);
    id(c.clothingBase);
  }
  for (const SpellDef& s : config.spells) {
    // A spell must appear as a whole table row pairing its decimal id with its name, not just as a
    // backticked id.
    wanted.push_back("| `" + std::to_string(s.id) + "` | " + s.name + " |");
    id(s.projectileSetup);
  }
  number(config.skills.war.id);
  number(config.skills.life.id);
  name(config.classTemplate);
  for (const RunSkillDef& s : rules.runSkills) number(s.id);
  for (const auto& [className, wcid] : rules.classWeapons) name(className);
  for (const ItemDef& item : rules.items) {
    id(item.setup);
    id(item.icon);
  }
  id(rules.shop.pyrealIcon);
  for (const TerrainLayer& layer : biome.terrain.layers) name(layer.terrainType);
  for (const ScatterRule& rule : biome.scatter) {
    for (const ScatterModel& m : rule.models) id(m.id);
  }
  for (const LandmarkTemplate& t : biome.landmarks.templates) {
    for (const LandmarkPart& p : t.parts) id(p.id);
  }
  id(biome.interactables.chest.id);
  id(biome.interactables.shrine.id);
  id(biome.interactables.lifestone.id);
  id(biome.bossArena.ring);
  ColosseumSettings colosseum;
  ASSERT_TRUE(loadColosseumSettings(kShippedDataDir, colosseum));
  id(colosseum.wallModel);
  id(colosseum.columnModel);

  // This is a plain substring search over the whole text, so order and position in the document do
  // not matter. Each missing string is reported on its own.
  for (const std::string& w : wanted) EXPECT_NE(doc.find(w), std::string::npos) << w;
}

}  // namespace
}  // namespace ve

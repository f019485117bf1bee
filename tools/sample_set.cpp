/*
 * Builds the whole sample archive set from the rule files. writeSampleSet reads the required id
 * list and the rules, then makes the target folder. It fills one SampleArchives in memory through
 * buildArchives and the fonts, writes it out, and reads the folder back to check every listed id.
 * buildArchives gathers every model id the rules name into an ordered map, so each model's index,
 * and with it the ids generated for that model, follow ascending model id. Palettes are added
 * before the models. Creature clothing, player looks and character creation come after the models
 * whose indices they reuse, followed by the tables, region, icons and interface records.
 */
#include "tools/sample_set.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "gamedata/biome.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "gamedata/data_folder.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "tests/support/record_writers.hpp"
#include "tools/sample_archives.hpp"
#include "tools/sample_fonts.hpp"
#include "tools/sample_id_check.hpp"
#include "tools/sample_models.hpp"
#include "tools/sample_tables.hpp"
#include "tools/sample_ui.hpp"

namespace ve::sample {
namespace {

namespace fs = std::filesystem;

// The player's palette id; buildArchives writes the player palette under it and passes it to the
// player's look parts and character creation.
constexpr uint32_t kPlayerPalette = 0x04000100;
// Scale given to the figure of the boss creature; every other figure uses 1.
constexpr float kBossScale = 1.6f;

// The fonts the game's screens load: small, body and title text at the kit's sizes, and the
// legacy screens' roster names (their 24-unit rows hold an 18-unit line drawn 3 below the row's
// top), figures and attribute names; the figures of the value boxes come in both of the last two,
// which are thus one size. The title font's wider outline keeps its light card names readable on
// the light card art.
constexpr FontPlan kFonts[] = {{0x40000008, 14, 0x06300000},    {0x40000009, 16, 0x06300002},
                               {0x4000000F, 30, 0x06300004, 2}, {0x4000000B, 18, 0x06300006},
                               {0x4000000C, 17, 0x06300008},    {0x4000000D, 17, 0x0630000A}};

// The four rule sources the sample set is built from, loaded together by loadRules.
struct Rules {
  GameConfig config;
  ProgressionRules progression;
  Biome biome;
  ColosseumSettings colosseum;
};

// Loads in order and stops at the first failure. The first three loaders fill error themselves,
// but the colosseum loader reports only success or failure, so its message is made here.
bool loadRules(const fs::path& dataDir, Rules& rules, std::string& error) {
  if (!loadGameConfig(dataDir, rules.config, &error)) return false;
  if (!loadProgression(dataDir, rules.progression, &error)) return false;
  if (!loadBiome(dataDir / "biomes" / "grassland.json", rules.biome, &error)) return false;
  if (!loadColosseumSettings(dataDir, rules.colosseum)) {
    error = "cannot read the colosseum settings of " + (dataDir / "game.json").string();
    return false;
  }
  return true;
}

// Any item with a melee, missile or caster flag, or in the weapon slot, is a weapon. Neck, wrist
// and ring items are trinkets, and everything else, whatever its slot, is armour.
Shape itemShape(const ItemDef& item) {
  if (item.melee || item.missile || item.caster || item.slot == EquipSlot::Weapon) return Shape::Weapon;
  if (item.slot == EquipSlot::Neck || item.slot == EquipSlot::Wrist || item.slot == EquipSlot::Ring) {
    return Shape::Trinket;
  }
  return Shape::Armour;
}

// Every model the rules name, by id; a figure wins over any other use of the same id.
std::map<uint32_t, ModelPlan> modelsOf(const Rules& rules) {
  std::map<uint32_t, ModelPlan> models;
  // emplace leaves an existing entry untouched, so a figure or an earlier use of the same id keeps
  // its shape and scale; id 0 means no model and is skipped.
  auto add = [&](uint32_t id, Shape shape, float scale = 1.0f) {
    if (id) models.emplace(id, ModelPlan{id, shape, scale, 0, false});
  };
  const GameConfig& c = rules.config;
  models[c.player.setup] = ModelPlan{c.player.setup, Shape::Figure, 1.0f, kPlayerPalette, true};
  for (const CreatureDef& creature : c.creatures) {
    // A setup already present, whether the player's or an earlier creature's, is kept. When
    // creatures share a setup, the first one listed decides its scale and palette.
    if (!creature.setup || models.count(creature.setup)) continue;
    // Only the creature whose wcid is the boss's gets 1.6, and only if it is the first creature
    // listed with that setup.
    const float scale = creature.wcid == c.boss.creature ? kBossScale : 1.0f;
    models[creature.setup] = ModelPlan{creature.setup, Shape::Figure, scale, creature.paletteBase, false};
  }
  add(c.pickup.setup, Shape::Gem);
  add(c.portal.setup, Shape::Portal);
  for (const AbilityDef& a : c.abilities) {
    add(a.model, Shape::Projectile);
    add(a.sprite, Shape::Sprite);
  }
  for (const SpellDef& s : c.spells) add(s.projectileSetup, Shape::Projectile);
  const Biome& b = rules.biome;
  add(b.interactables.chest.id, Shape::Chest);
  add(b.interactables.shrine.id, Shape::Shrine);
  add(b.interactables.lifestone.id, Shape::Lifestone);
  add(b.bossArena.ring, Shape::ArenaRing);
  for (const ScatterRule& rule : b.scatter) {
    const Shape shape = rule.category == ScatterCategory::Tree   ? Shape::Tree
                        : rule.category == ScatterCategory::Bush ? Shape::Bush
                                                                 : Shape::Rock;
    for (const ScatterModel& m : rule.models) add(m.id, shape);
  }
  for (const LandmarkTemplate& t : b.landmarks.templates) {
    for (const LandmarkPart& p : t.parts) add(p.id, Shape::Landmark);
  }
  add(rules.colosseum.wallModel, Shape::Wall);
  add(rules.colosseum.columnModel, Shape::Column);
  for (const ItemDef& item : rules.progression.items) add(item.setup, itemShape(item));
  return models;
}

std::vector<std::string> classNamesOf(const Rules& rules) {
  std::vector<std::string> names = {rules.config.classTemplate};
  auto add = [&](const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const auto& [name, weapon] : rules.progression.classWeapons) add(name);
  for (const std::string& name : kBotClassTemplates) add(name);
  return names;
}

std::vector<uint32_t> skillIdsOf(const Rules& rules) {
  const auto war = static_cast<uint32_t>(rules.config.skills.war.id);
  const auto life = static_cast<uint32_t>(rules.config.skills.life.id);
  std::vector<uint32_t> ids = templateSkillIds(war, life);
  ids.push_back(rules.progression.magicSkills.war);
  ids.push_back(rules.progression.magicSkills.life);
  for (const RunSkillDef& s : rules.progression.runSkills) ids.push_back(s.id);
  for (const CreatureDef& c : rules.config.creatures) {
    if (c.runSkill) ids.push_back(c.runSkill);
  }
  return ids;
}

void buildArchives(SampleArchives& a, const Rules& rules) {
  const std::map<uint32_t, ModelPlan> models = modelsOf(rules);
  std::map<uint32_t, uint32_t> indexOf;
  // With C++17 the right side is evaluated before operator[] inserts the key, so the first id gets
  // 0, the next 1, and so on in ascending id order.
  for (const auto& [id, plan] : models) indexOf[id] = static_cast<uint32_t>(indexOf.size());

  // Palettes first, so a figure's textures always find theirs.
  a.portal.add(kPlayerPalette, test::paletteRecord(Palette{kPlayerPalette, figurePalette(true, 0)}));
  for (const CreatureDef& c : rules.config.creatures) {
    if (c.paletteBase) {
      // The seed is the palette id's low byte; for example, a base of 0x04000A37 is seeded with
      // 0x37.
      a.portal.add(c.paletteBase, test::paletteRecord(Palette{c.paletteBase, figurePalette(false, c.paletteBase & 0xFF)}));
    }
  }
  // plan is a copy, so the palette set below reaches only addModel; models keeps palette 0 for
  // such figures.
  for (auto [id, plan] : models) {
    const uint32_t index = indexOf[id];
    if (plan.shape == Shape::Figure && !plan.palette) {
      // A figure without a creature palette base gets its own palette from its index: index 5
      // gives 0x04100005, seeded with 5.
      plan.palette = 0x04100000 + index;
      a.portal.add(plan.palette, test::paletteRecord(Palette{plan.palette, figurePalette(false, index)}));
    }
    addModel(a, plan, index);
  }

  // Creatures are grouped by clothing table, with one look per setup in each table. A setup's
  // helmet head is made once, and its look collects the palette templates of every creature
  // sharing it.
  std::map<uint32_t, std::vector<CreatureLook>> wearers;
  for (const CreatureDef& c : rules.config.creatures) {
    if (!c.clothingBase || !c.setup) continue;
    auto& list = wearers[c.clothingBase];
    auto look = std::find_if(list.begin(), list.end(), [&](const CreatureLook& l) { return l.setup == c.setup; });
    if (look == list.end()) {
      // at cannot miss here: modelsOf puts an entry under every nonzero creature setup.
      const ModelPlan& plan = models.at(c.setup);
      list.push_back(CreatureLook{c.setup, addHelmetHead(a, indexOf[c.setup], plan.scale), {}});
      // Points look at the entry just appended, so its template list is filled below.
      look = list.end() - 1;
    }
    look->paletteTemplates.push_back(c.paletteTemplate);
  }
  for (const auto& [table, list] : wearers) addCreatureClothing(a, table, list);

  const uint32_t player = rules.config.player.setup;
  // The player model's index keeps the head and face ids apart from every other model's generated
  // ids.
  const PlayerLookParts parts = addPlayerLookParts(a, indexOf[player], kPlayerPalette);
  const auto war = static_cast<uint32_t>(rules.config.skills.war.id);
  const auto life = static_cast<uint32_t>(rules.config.skills.life.id);
  addCharGen(a, classNamesOf(rules), war, life, player, parts, kPlayerPalette);
  addSpellTable(a, rules.config);
  addSkillTable(a, skillIdsOf(rules));
  addRegion(a, rules.biome);
  addRuleIcons(a, rules.progression);
  addUiArt(a);
  addMasterProperties(a);
  addUiStringTables(a);
  addUiLayouts(a);
}

}  // namespace

SampleSetOptions defaultSampleSetOptions() {
  SampleSetOptions options;
  options.dataDir = findDataDir();
  // The id list is taken from docs beside the data folder: a data folder X/data gives
  // X/docs/legacy-ids.md.
  options.idList = options.dataDir.parent_path() / "docs" / "legacy-ids.md";
  options.fontFile = VE_SAMPLE_FONT;
  return options;
}

bool writeSampleSet(const fs::path& folder, const SampleSetOptions& options, std::string& error) {
  LegacyIdList list;
  // Both inputs are read before the folder is touched, so a bad id list or rule file creates and
  // writes nothing.
  if (!readLegacyIdList(options.idList, list, error)) return false;
  Rules rules;
  if (!loadRules(options.dataDir, rules, error)) return false;
  // Only the target folder itself is made: a mistyped parent is an error, not a new tree.
  std::error_code ec;
  // An existing folder is reused; create_directory makes only the last level, so a missing parent
  // fails here with ec set.
  if (!fs::is_directory(folder, ec) && !fs::create_directory(folder, ec)) {
    error = "cannot create the folder " + folder.string() + ": " + ec.message();
    return false;
  }
  try {
    SampleArchives archives;
    buildArchives(archives, rules);
    // A font that fails returns at once with addFont's error, before archives.write, so no archive
    // reaches the folder.
    for (const FontPlan& font : kFonts) {
      if (!addFont(archives, options.fontFile, font, error)) return false;
    }
    archives.write(folder);
  } catch (const std::exception& e) {
    error = std::string("cannot write the sample archives: ") + e.what();
    return false;
  }
  // The check runs on what was written to the folder, so it also covers the write itself.
  const std::vector<std::string> missing = missingLegacyIds(folder, list);
  if (missing.empty()) return true;
  error = "the sample archives lack listed ids:";
  // Each missing id goes on its own indented line after the heading.
  for (const std::string& line : missing) error += "\n  " + line;
  return false;
}

}  // namespace ve::sample

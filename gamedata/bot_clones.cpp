/*
 * Builds the offline opponents from one random stream seeded by the caller. For each index,
 * generateBotClones picks a heritage and class template, makes a character record, grants magic
 * schools, levels it through rollLevelUpChoices and applyChoice, fills equipment slots and wraps
 * the result with makeCloneSnapshot. The stream is passed by reference through every draw, so the
 * number and order of draws fix every later bot; adding or moving one draw changes all bots after
 * it.
 */
#include "gamedata/bot_clones.hpp"

#include <algorithm>
#include <string>

#include "gamedata/level_up.hpp"
#include "gamedata/random.hpp"

namespace ve {

namespace {

// Class template of each bot, by bot index mod 6.
constexpr const char* kBotArchetypes[] = {"War Mage",   "Life Caster", "Swashbuckler",
                                          "Bow Hunter", "Wayfarer",    "Soldier"};
// Picked by index mod 16, so the seventeenth bot shares the first one's name.
constexpr const char* kBotNames[] = {"Tamsin", "Oren",  "Kaelis", "Brisa", "Dovan",  "Ilsabet",
                                     "Marek",  "Sefa",  "Toril",  "Venna", "Halvar", "Ysolde",
                                     "Corwen", "Nadja", "Pellam", "Rhosyn"};
constexpr int kTemplateTries = 64;
constexpr int kFailuresBeforeAnyTemplate = 40;
constexpr int32_t kFirstLevel = 3;
constexpr float kLevelSpread = 32.0f;  // the last bot is level 35
// A slot is left alone when its draw falls below this, so about 60 percent of non-weapon slots get
// an item, given one fits.
constexpr float kSlotFillChance = 0.4f;

struct TemplateChoice {
  const Heritage* heritage = nullptr;
  const HeritageTemplate* classTemplate = nullptr;
};

// Draws a heritage afresh on each of up to 64 tries, looking for a template named after the
// archetype; each draw advances the caller's stream.
TemplateChoice archetypeTemplate(std::span<const Heritage> heritages, const std::string& archetype,
                            uint64_t& stream) {
  for (int attempt = 0; attempt < kTemplateTries; ++attempt) {
    const Heritage& heritage = heritages[pickIndex(stream, static_cast<uint32_t>(heritages.size()))];
    const HeritageTemplate* found = nullptr;
    for (const HeritageTemplate& t : heritage.templates) {
      if (t.name == archetype) found = &t;  // the last match wins
    }
    // After 41 failed tries any template of the drawn heritage will do. A heritage without
    // templates takes no draw, so the stream moves on to the next try.
    if (!found && attempt > kFailuresBeforeAnyTemplate && !heritage.templates.empty()) {
      found = &heritage.templates[pickIndex(stream, static_cast<uint32_t>(heritage.templates.size()))];
    }
    if (found) return {&heritage, found};
  }
  return {};
}

void grantSchool(CharacterRecord& record, uint32_t skill) {
  uint8_t& state = record.skills[skill];
  // Only raises an untouched skill to 1; a skill already at 1 or 2 is left as it is.
  if (state == 0) state = 1;
}

}  // namespace

std::vector<CloneSnapshot> generateBotClones(std::span<const Heritage> heritages,
                                             std::span<const SkillTableEntry> skillTable,
                                             const GameConfig& config, const ProgressionRules& rules,
                                             uint64_t seed, int32_t count) {
  std::vector<CloneSnapshot> bots;
  // Without heritages there is nothing to draw a bot from.
  if (count <= 0 || heritages.empty()) return bots;
  uint64_t stream = seed * kGoldenGamma - kStreamOffset;

  for (int32_t i = 0; i < count; ++i) {
    const auto index = static_cast<size_t>(i);
    // Archetype by index mod 6, so bot 7 is a Life Caster. A skipped bot leaves a gap, and later
    // bots keep the ids and names from their own index.
    const TemplateChoice choice = archetypeTemplate(heritages, kBotArchetypes[index % 6], stream);
    if (!choice.classTemplate) continue;
    // The top bit of one draw, so gender is 0 or 1.
    const auto gender = static_cast<int32_t>(splitMix64(stream) >> 63);
    const std::string name = kBotNames[index % 16];

    CharacterRecord record =
        newCharacterRecord(name, choice.heritage->name, *choice.classTemplate, gender, skillTable, rules);
    record.id = i + 1;
    // Spread the magic schools: two of three bots know War Magic, every other one Life Magic.
    if (i % 3 != 2) grantSchool(record, rules.magicSkills.war);
    // Bot 4 gets both schools, bot 1 War Magic only, bot 2 Life Magic only and bot 5 neither.
    if (i % 2 == 0) grantSchool(record, rules.magicSkills.life);

    // The cast truncates. With count 5, bot 1 is 3 + 8 = 11 and bot 4 is 35; a single bot divides
    // by 1 and is level 3.
    const auto level = kFirstLevel + static_cast<int32_t>(kLevelSpread * static_cast<float>(i) /
                                                          static_cast<float>(std::max(count - 1, 1)));
    const Loadout loadout = buildLoadout(record, rules);
    DerivedStats stats = deriveStats(record, rules);
    std::vector<int32_t> abilityLevels;
    abilityLevels.reserve(config.abilities.size());
    for (const AbilityDef& ability : config.abilities) {
      abilityLevels.push_back(startsAvailable(ability, loadout) ? 1 : 0);
    }

    // This runs level − 1 level-ups. When no offers remain the loop stops early, yet the snapshot
    // still records the target level.
    for (int32_t up = 1; up < level; ++up) {
      const std::vector<LevelUpChoice> offers =
          rollLevelUpChoices(config, abilityLevels, stats, stream, loadout);
      if (offers.empty()) break;
      const LevelUpChoice& picked = offers[pickIndex(stream, static_cast<uint32_t>(offers.size()))];
      applyChoice(config, picked, abilityLevels, stats, loadout);
    }

    for (size_t slot = 0; slot < kEquipSlotCount; ++slot) {
      // The draw is made for every slot; the weapon stays the one the class was given.
      if (nextUnitFloat(stream) < kSlotFillChance || slot == 0) continue;
      std::vector<uint32_t> fits;
      for (const ItemDef& item : rules.items) {
        // Items match by slot index and are kept in the rules' item order, so the draw depends on
        // that order.
        if (static_cast<size_t>(item.slot) == slot) fits.push_back(item.wcid);
      }
      if (fits.empty()) continue;
      const uint32_t wcid = fits[pickIndex(stream, static_cast<uint32_t>(fits.size()))];
      // The drawn item joins the collection and replaces whatever the record had in that slot.
      record.collection.insert(wcid);
      record.equipped[slot] = wcid;
    }

    CloneSnapshot snapshot = makeCloneSnapshot("bot", record, stats, abilityLevels, level, config.abilities);
    snapshot.id = "bot:" + std::to_string(i + 1);
    snapshot.name = name;
    snapshot.bot = true;
    bots.push_back(std::move(snapshot));
  }
  return bots;
}

}  // namespace ve

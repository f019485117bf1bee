/*
 * Turns level-up choices, lifestone blessings and reroll prices into the words and icon ids a card
 * shows, without drawing anything. Spell and skill ids are looked up in the legacy tables. A
 * missing id falls back to "?", "Skill <id>" or icon 0, so a card still has something to show.
 * abilityIcon feeds levelUpCard and describeEffect feeds blessingCard. Both card builders check
 * their indexes against the config and the run, and return an empty CardView when an index is bad.
 * Numbers are formatted into fixed 96-character buffers before they become strings.
 */
#include "ui/run/choice_text.hpp"

#include <algorithm>
#include <cmath>

#include "ui/run/hud_text.hpp"
#include "platform/bounded_text.hpp"
#include "run/ability_rules.hpp"
#include "run/run.hpp"

namespace ve {

const char* equipSlotWord(int32_t slot) {
  static constexpr const char* kWords[] = {"Weapon", "Head", "Chest", "Hands", "Legs",
                                           "Feet",   "Neck", "Wrist", "Ring"};
  // Nine words match slot indexes 0 to 8; any index outside that range, negative ones included,
  // gets "?".
  return slot >= 0 && slot < 9 ? kWords[slot] : "?";
}

RarityLook rarityLook(int32_t rarity) {
  static constexpr RarityLook kLooks[] = {
      {"Regular", 0xFF1E466E}, {"Rare", 0xFFC86E28}, {"Legendary", 0xFF1478DC}};
  // Out-of-range rarities are clamped rather than rejected, so 5 reads as the third look and -1 as
  // the first.
  return kLooks[std::clamp(rarity, 0, 2)];
}

std::string spellName(const LegacyTables& tables, uint32_t spell) {
  const auto found = tables.spellTable.find(spell);
  return found == tables.spellTable.end() ? "?" : found->second.name;
}

uint32_t spellIconId(const LegacyTables& tables, uint32_t spell) {
  const auto found = tables.spellTable.find(spell);
  return found == tables.spellTable.end() ? 0 : found->second.iconId;
}

std::string skillName(const LegacyTables& tables, uint32_t skill) {
  const auto found = tables.skillTable.find(skill);
  // The skill table maps ids to pointers, hence the arrow; a missing id still yields a name, so id
  // 42 gives "Skill 42".
  return found == tables.skillTable.end() ? "Skill " + std::to_string(skill) : found->second->name;
}

uint32_t skillIconId(const LegacyTables& tables, uint32_t skill) {
  const auto found = tables.skillTable.find(skill);
  return found == tables.skillTable.end() ? 0 : found->second->iconId;
}

uint32_t abilityIcon(const AbilityIconSources& sources, int32_t row, int32_t level) {
  const std::vector<AbilityDef>& abilities = sources.config->abilities;
  // A row outside the config's ability list has no icon.
  if (row < 0 || static_cast<size_t>(row) >= abilities.size()) return 0;
  const AbilityDef& ability = abilities[static_cast<size_t>(row)];
  // Weapon rows use the equipped weapon's icon when there is a character and its item is known.
  // Otherwise they use the first run skill whose effect word matches and which the legacy table
  // has, and 0 if there is none.
  if (ability.schoolMelee || ability.schoolMissile) {
    if (sources.character) {
      const uint32_t weapon = sources.character->equipped[static_cast<size_t>(EquipSlot::Weapon)];
      if (const ItemDef* item = sources.rules->findItem(weapon)) return item->icon;
    }
    // A row flagged as both melee and missile is treated as missile here.
    const char* effect = ability.schoolMissile ? "missile" : "melee";
    for (const RunSkillDef& skill : sources.rules->runSkills) {
      if (skill.effect != effect) continue;
      const auto found = sources.tables->skillTable.find(skill.id);
      if (found != sources.tables->skillTable.end()) return found->second->iconId;
    }
    return 0;
  }
  // Spell rows show the icon of the spell chosen for this level, or 0 when the table lacks that
  // spell.
  return spellIconId(*sources.tables, spellAtLevel(ability, level));
}

std::string describeEffect(const GameConfig::Lifestone& lifestone, const PowerupDef& b) {
  // Fractions become whole percents: an amount of 0.15 gives p = 15, so a 10 s speed blessing
  // reads "+15% run speed for 10 s".
  const long p = std::lroundf(b.amount * 100.0f);
  const long d = std::lroundf(b.duration);
  const std::string& e = b.effect;
  BoundedText<96> t;
  // This branch is taken only by timed blessings (duration above 0) under a whole-run lifestone,
  // and it swaps the seconds for "for the rest of the run". Everything else is worded below. In
  // both branches an effect word that is not listed is printed as it stands.
  if (lifestone.wholeRun && b.duration > 0.0f) {
    if (e == "speed") t = boundedText<96>("+%ld%% run speed for the rest of the run", p);
    else if (e == "damage") t = boundedText<96>("+%ld%% damage for the rest of the run", p);
    else if (e == "defense") t = boundedText<96>("%ld%% less damage taken for the rest of the run", p);
    else if (e == "cooldown") t = boundedText<96>("%ld%% faster casting for the rest of the run", p);
    else if (e == "freeCasts") return "Spells cost no mana for the rest of the run";
    else t = boundedText<96>("%s for the rest of the run", e.c_str());
  } else if (e == "speed") t = boundedText<96>("+%ld%% run speed for %ld s", p, d);
  else if (e == "damage") t = boundedText<96>("+%ld%% damage for %ld s", p, d);
  else if (e == "defense") t = boundedText<96>("%ld%% less damage taken for %ld s", p, d);
  else if (e == "cooldown") t = boundedText<96>("%ld%% faster casting for %ld s", p, d);
  else if (e == "freeCasts") t = boundedText<96>("Spells cost no mana for %ld s", d);
  else if (e == "heal") return "Restore all health and mana";
  else if (e == "magnet") return "Pull every pickup to you";
  else if (e == "nova") t = boundedText<96>("%.0f damage within %.0f m", static_cast<double>(b.amount), static_cast<double>(b.radius));
  else if (e == "jumpHeight") t = boundedText<96>("+%ld%% jump height", p);
  else if (e == "airJump") t = boundedText<96>("+%.1f-%.1f air jumps", static_cast<double>(b.amountMin), static_cast<double>(b.amountMax));
  else t = boundedText<96>("%s", e.c_str());
  return std::string(t.text, t.length);
}

namespace {

// "+n what", appended piecewise: GCC 12 warns (-Wrestrict, a known false positive) on a
// literal added to a temporary string in optimised builds.
std::string plusLine(int64_t amount, const char* what) {
  // For example, amount 3 with "ranks" gives "+3 ranks".
  std::string line = "+";
  line += std::to_string(amount);
  line += ' ';
  line += what;
  return line;
}

}  // namespace

CardView levelUpCard(const Run& run, const LevelUpChoice& choice, const AbilityIconSources& sources) {
  CardView card;
  const GameConfig& config = *sources.config;
  switch (choice.type) {
    case LevelUpChoice::kNewAbility:
    case LevelUpChoice::kUpgradeAbility: {
      const bool learn = choice.type == LevelUpChoice::kNewAbility;
      const size_t row = static_cast<size_t>(choice.ability);
      // A negative or too-large ability index leaves the card empty; the index is checked against
      // both the config's abilities and the run's level list.
      if (choice.ability < 0 || row >= config.abilities.size() || row >= run.abilityLevels.size()) break;
      const AbilityDef& ability = config.abilities[row];
      // The card shows the level the ability would reach, so a row at level 0 offers level 1 and
      // reads "New ability, level I".
      const int32_t level = run.abilityLevels[row] + 1;
      card.icon = abilityIcon(sources, choice.ability, level);
      // Weapon rows get fixed names and tags. Spell rows take the name of the spell at the offered
      // level and are tagged by school, with any non-war spell counted as Life Magic.
      if (ability.schoolMelee) {
        card.name = std::string(learn ? "Learn " : "Improve ") + "Strike";
        card.tag = "Melee";
      } else if (ability.schoolMissile) {
        card.name = std::string(learn ? "Learn " : "Improve ") + "Archery";
        card.tag = "Missile";
      } else {
        card.name = spellName(*sources.tables, spellAtLevel(ability, level));
        card.tag = ability.schoolWar ? "War Magic" : "Life Magic";
      }
      card.line = std::string(learn ? "New ability" : "Upgrade") + ", level " + romanNumeral(level);
      break;
    }
    case LevelUpChoice::kWarMagic:
    case LevelUpChoice::kLifeMagic:
    case LevelUpChoice::kSkill: {
      // War and life magic choices use the skill ids set in the config; a plain skill choice
      // carries its own id.
      const int32_t skill = choice.type == LevelUpChoice::kWarMagic    ? config.skills.war.id
                            : choice.type == LevelUpChoice::kLifeMagic ? config.skills.life.id
                                                                       : choice.skill;
      card.name = skillName(*sources.tables, static_cast<uint32_t>(skill));
      card.tag = "Skill";
      card.icon = skillIconId(*sources.tables, static_cast<uint32_t>(skill));
      // Every skill card shows the same configured rank gain, so a skillRank of 5 reads "+5
      // ranks".
      card.line = plusLine(static_cast<int64_t>(config.levelUp.skillRank), "ranks");
      break;
    }
    case LevelUpChoice::kAttribute:
      card.name = attributeName(choice.attribute);
      card.tag = "Attribute";
      card.line =
          plusLine(static_cast<int64_t>(config.levelUp.attributeBoost), attributeName(choice.attribute));
      break;
    // A choice type not handled above yields an empty card.
    default: break;
  }
  return card;
}

CardView blessingCard(const Run& run, size_t card, const LegacyTables& tables) {
  CardView view;
  const GameConfig::Lifestone& lifestone = run.config->lifestone;
  // An offer slot past the run's offers, or an offer that names no configured powerup, gives an
  // empty card.
  if (card >= run.blessingOffers.size()) return view;
  const int32_t index = run.blessingOffers[card];
  if (index < 0 || static_cast<size_t>(index) >= lifestone.powerups.size()) return view;
  const PowerupDef& b = lifestone.powerups[static_cast<size_t>(index)];
  const uint32_t spell = static_cast<uint32_t>(b.spell);
  view.icon = spellIconId(tables, spell);
  // The name falls back in order: the powerup's own name, then its spell's name when it has a
  // spell, then its key.
  view.name = !b.name.empty() ? b.name : b.spell != 0 ? spellName(tables, spell) : b.key;
  // Jump blessings always read as lasting the run. Other timed ones depend on the lifestone, and
  // untimed ones are instant.
  if (b.effect == "airJump" || b.effect == "jumpHeight") view.tag = "Lasts this run";
  else if (b.duration > 0.0f) view.tag = lifestone.wholeRun ? "Lasts this run" : "Blessing";
  else view.tag = "Instant";
  // Air-jump offers show the amount rolled for that card, so 1.5 reads "+1.5 air jumps". When no
  // amount was rolled, the min-max range from describeEffect is shown instead.
  if (b.effect == "airJump" && card < run.blessingAmounts.size()) {
    const BoundedText<96> line = boundedText<96>("+%.1f air jumps", static_cast<double>(run.blessingAmounts[card]));
    view.line = line.text;
  } else {
    view.line = describeEffect(lifestone, b);
  }
  return view;
}

std::string choiceOptionsText(int32_t cost, int32_t paidChoices, uint32_t maxPerRun) {
  // Choices left never go below 0: with maxPerRun 3 and 5 paid, left is 0. Widening to 64 bits
  // keeps the subtraction from wrapping.
  const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(maxPerRun) - paidChoices);
  BoundedText<96> text;
  // A negative cost means none remain, whatever the counts say.
  if (cost < 0) return "No skips or rerolls left this run";
  // With cost 50 and 2 of 3 paid this reads "50 pyreals  (1 of 3 left this run)"; a cost of 0
  // reads "Free" instead.
  if (cost > 0) text = boundedText<96>("%d pyreals  (%lld of %u left this run)", cost, static_cast<long long>(left), maxPerRun);
  else text = boundedText<96>("Free  (%lld of %u left this run)", static_cast<long long>(left), maxPerRun);
  return text.text;
}

}  // namespace ve

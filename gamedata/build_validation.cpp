/*
 * Checks a clone snapshot against the rules by turning each raised quantity back into a count of
 * level-up picks. Attribute gains are divided by the per-pick boost. Skill and magic ranks are
 * divided by the per-pick rank, scaled by the specialized bonus where the loadout marks a skill
 * specialized. Ability levels count one pick per level beyond any free first level, and the total
 * must not exceed level minus one. A loadout built from the snapshot decides which schools and
 * weapons are usable, and equipped items are checked last; every check returns through
 * failValidation, so the first broken rule ends validation and names itself.
 */
#include "gamedata/build_validation.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace ve {

namespace {

// The loop does not stop at a match, so with duplicate heritage or class names the last match
// wins; nullptr means none matched.
const HeritageTemplate* snapshotTemplate(const std::vector<Heritage>& heritages, const CloneSnapshot& s) {
  const HeritageTemplate* found = nullptr;
  for (const Heritage& heritage : heritages) {
    if (heritage.name != s.heritage) continue;
    for (const HeritageTemplate& t : heritage.templates) {
      if (t.name == s.className) found = &t;
    }
  }
  return found;
}

const AbilityDef* findAbility(const GameConfig& config, const std::string& key) {
  for (const AbilityDef& row : config.abilities) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

// Picks spent on ranks of one skill; false when no whole number of picks gives them.
bool rankPicks(const CloneSnapshot& s, uint32_t skillId, float ranks, bool specialized,
               const GameConfig& config, const ProgressionRules& rules, float& picks) {
  // A clearly negative rank count is rejected.
  if (ranks < -0.01f) return false;
  // Ranks within 0.01 of zero cost nothing and need no trained skill.
  if (ranks < 0.01f) return true;
  auto state = s.skills.find(skillId);
  // Ranks on a skill the snapshot does not list, or lists as state 0, cannot come from picks.
  if (state == s.skills.end() || state->second == 0) return false;
  const float factor = specialized ? rules.specializedRankBonus : 1.0f;
  // Example: 7.5 ranks with skillRank 2.5 and no specialization gives q = 3, adding three picks;
  // with a specialized bonus of 2 it gives 1.5, which fails.
  const float q = ranks / (factor * config.levelUp.skillRank);
  if (!isWholeNumber(q)) return false;
  picks += std::round(q);
  return true;
}

}  // namespace

// The 0.02 tolerance lets quotients such as 2.99 from float division count as 3.
bool isWholeNumber(float x) { return std::fabs(x - std::round(x)) <= 0.02f; }

bool failValidation(const std::string& text, std::string* message) {
  // The address check skips assigning a string to itself when the caller passes the message as the
  // text.
  if (message && message != &text) *message = text;
  return false;
}

bool validateBuild(const CloneSnapshot& s, const GameConfig& config, const ProgressionRules& rules,
                   const std::vector<Heritage>* heritages, std::string* message) {
  // Shape checks come first, so a malformed snapshot fails before any table lookups.
  if (s.schemaVersion != 2) return failValidation("unsupported schema version", message);
  if (s.name.empty() || s.name.size() > 32) return failValidation("name must be 1-32 characters", message);
  if (s.level < 1 || s.level > 300) return failValidation("level out of range", message);
  if (s.wins < 0 || s.losses < 0) return failValidation("bad record", message);

  // Without heritages the bases are the snapshot's own values, so every unlocked attribute counts
  // zero boosts.
  std::array<float, kAttributeCount> bases = s.attributes;
  if (heritages) {
    const HeritageTemplate* t = snapshotTemplate(*heritages, s);
    if (!t) return failValidation("unknown heritage or class", message);
    bases = {static_cast<float>(t->strength),     static_cast<float>(t->endurance),
             static_cast<float>(t->coordination), static_cast<float>(t->quickness),
             static_cast<float>(t->focus),        static_cast<float>(t->self)};
  }

  float picks = 0.0f;
  for (size_t i = 0; i < kAttributeCount; ++i) {
    // A locked attribute must sit within 0.01 of the rules' locked base and costs no picks.
    if (s.attributeUnlocked[i] == 0) {
      if (!(std::fabs(s.attributes[i] - rules.lockedAttributeBase) <= 0.01f)) {
        return failValidation(std::string("locked attribute raised: ") + kAttributeNames[i], message);
      }
      continue;
    }
    // The divisor is floored at 0.01, so a zero boost in the config cannot divide by zero.
    // Example: base 60, value 70, boost 5 gives 2 picks; value 72 gives 2.4 and fails.
    const float boosts = (s.attributes[i] - bases[i]) / std::max(config.levelUp.attributeBoost, 0.01f);
    if (!(boosts >= -0.01f) || !isWholeNumber(boosts)) {
      return failValidation(std::string("attribute not reachable: ") + kAttributeNames[i], message);
    }
    picks += std::round(boosts);
  }

  // States run 0 untrained, 1 trained, 2 specialized, as buildLoadout and deriveStats read them.
  for (const auto& [id, state] : s.skills) {
    if (state > 2) return failValidation("bad skill state", message);
  }

  // The loadout comes from the snapshot itself, so its school and specialization flags match the
  // skill states just checked.
  const Loadout loadout = buildLoadout(snapshotToCharacterRecord(s), rules);
  // A run skill's own specialized flag takes precedence over the fallback, so a magic school
  // listed as a run skill uses its run-skill state.
  auto runSkillSpecialized = [&](uint32_t id, bool otherwise) {
    auto it = loadout.runSkillSpecialized.find(id);
    return it != loadout.runSkillSpecialized.end() ? it->second : otherwise;
  };
  for (const auto& [id, ranks] : s.skillRanks) {
    if (!rankPicks(s, id, ranks, runSkillSpecialized(id, false), config, rules, picks)) {
      return failValidation("skill ranks not reachable for skill " + std::to_string(id), message);
    }
  }
  // War and Life ranks are stored apart from skillRanks, so they go through the same pick check
  // under the config's skill ids.
  const struct {
    int32_t id;  // as the game rules hold it, and so in the message
    float ranks;
    bool specialized;
  } magic[] = {{config.skills.war.id, s.warRanks, loadout.warSpecialized},
               {config.skills.life.id, s.lifeRanks, loadout.lifeSpecialized}};
  for (const auto& school : magic) {
    const auto skill = static_cast<uint32_t>(school.id);
    if (!rankPicks(s, skill, school.ranks, runSkillSpecialized(skill, school.specialized), config, rules,
                   picks)) {
      return failValidation("magic ranks not reachable for skill " + std::to_string(school.id), message);
    }
  }

  const DerivedStats stats = snapshotStats(s, rules);
  std::set<std::string> seen;
  for (const SnapshotAbility& ability : s.abilities) {
    const AbilityDef* row = findAbility(config, ability.key);
    if (!row) return failValidation("unknown ability " + ability.key, message);
    // insert reports false for a key already seen, so each ability may appear once.
    if (!seen.insert(ability.key).second) return failValidation("duplicate ability " + ability.key, message);
    // A positive maxLevel from the config wins; otherwise the cap is the number of spells the row
    // lists.
    const int64_t maxLevel =
        row->maxLevel > 0 ? int64_t{row->maxLevel} : static_cast<int64_t>(row->spells.size());
    if (ability.level < 1 || ability.level > maxLevel) {
      return failValidation("ability level out of range: " + ability.key, message);
    }
    bool firstFree = false;
    if (row->schoolMelee) {
      // meleeUsable is true only when War is untrained and the weapon is not a missile weapon.
      if (!loadout.meleeUsable) return failValidation("melee fallback only without War Magic", message);
      firstFree = true;
    } else if (row->schoolMissile) {
      if (!loadout.missileUsable) return failValidation("archery needs a bow", message);
      firstFree = true;
    } else {
      const bool war = row->schoolWar;
      if (!(war ? loadout.warTrained : loadout.lifeTrained)) {
        return failValidation("ability school is locked: " + ability.key, message);
      }
      if (ability.level > 1) {
        // From specializedOnlyFromLevel up, a spell level needs the school specialized.
        if (ability.level >= loadout.specializedOnlyFromLevel &&
            !(war ? loadout.warSpecialized : loadout.lifeSpecialized)) {
          return failValidation("spell level not allowed by skill: " + ability.key, message);
        }
        // Level n checks spellLevelSkill[n-1]; levels past the end of the table skip this check.
        const auto index = static_cast<size_t>(ability.level - 1);
        if (index < loadout.spellLevelSkill.size()) {
          const bool specialized = war ? stats.warSpecialized : stats.lifeSpecialized;
          const bool trained = war ? stats.warTrained : stats.lifeTrained;
          const float bonus = specialized ? config.skills.war.specializedBonus
                              : trained   ? config.skills.war.trainedBonus
                                          : 0.0f;
          // Attributes 4 and 5 are Focus and Self in record order. Example: bonus 10, Focus 100,
          // Self 80 and 20 ranks give 10 + 25 + 20 + 20 = 75.
          const float effective = bonus + 0.25f * stats.attributes[4] + 0.25f * stats.attributes[5] +
                                  (war ? stats.warRanks : stats.lifeRanks);
          if (!(effective >= loadout.spellLevelSkill[index])) {
            return failValidation("spell level not allowed by skill: " + ability.key, message);
          }
        }
      }
      // A school ability's first level is free only when its row starts unlocked.
      firstFree = row->startUnlocked;
    }
    // Example: a level 3 ability with a free first level costs 2 picks.
    picks += static_cast<float>(ability.level - (firstFree ? 1 : 0));
  }
  // Level 1 allows no picks and level 10 allows 9, with 0.01 of slack for float sums.
  if (picks > static_cast<float>(s.level - 1) + 0.01f)
    return failValidation("more level-up picks than levels", message);

  // equipped and itemLevels share slot indexing, so an empty slot (item id 0) must carry upgrade
  // level 0.
  for (size_t slot = 0; slot < s.equipped.size(); ++slot) {
    const uint32_t wcid = s.equipped[slot];
    if (wcid == 0) {
      if (s.itemLevels[slot] != 0) return failValidation("upgrade level on an empty slot", message);
      continue;
    }
    const ItemDef* item = rules.findItem(wcid);
    if (!item) return failValidation("unknown item " + std::to_string(wcid), message);
    // An item counts only in the slot its catalogue entry names.
    if (static_cast<size_t>(item->slot) != slot)
      return failValidation("item in wrong slot: " + item->name, message);
    if (s.itemLevels[slot] < 0 || s.itemLevels[slot] > rules.shop.upgradeMaxLevel) {
      return failValidation("item upgrade level out of range", message);
    }
  }
  return true;
}

}  // namespace ve

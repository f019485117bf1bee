/*
 * Builds clone ids and converts between characters and Pit snapshots in both directions.
 * characterToCloneSnapshot derives a loadout and stats from the record, marks each ability row 1
 * or 0 with startsAvailable, and hands both to makeCloneSnapshot at level 1. Going back,
 * snapshotToCharacterRecord rebuilds a character that owns and wears the snapshot's items.
 * snapshotStats derives stats from that character, then overwrites the attributes and ranks with
 * the values the snapshot stored. snapshotAbilityLevels maps the snapshot's ability keys back onto
 * the config's ability rows.
 */
#include "gamedata/clone_snapshot.hpp"

namespace ve {

// Built by appending: GCC 12 warns (-Wrestrict, a known false positive) on a literal + a
// temporary string in optimised builds.
std::string accountPlayerId(int64_t accountId) {
  // Account 7 gives "a7"; a negative id keeps its sign from std::to_string, so -3 gives "a-3".
  std::string id(1, 'a');
  id += std::to_string(accountId);
  return id;
}

// Owner "a7" and character 42 give "a7:42"; an empty owner gives ":42".
std::string cloneId(std::string_view playerId, int64_t characterId) {
  std::string id(playerId);
  id += ':';
  id += std::to_string(characterId);
  return id;
}

std::string cloneId(int64_t accountId, int64_t characterId) {
  return cloneId(accountPlayerId(accountId), characterId);
}

// A slot stays 0 when it is empty or when its wcid has no entry in itemLevels.
std::array<int32_t, 9> equippedItemLevels(const CharacterRecord& record) {
  std::array<int32_t, 9> levels{};
  for (size_t slot = 0; slot < levels.size(); ++slot) {
    if (record.equipped[slot] == 0) continue;
    // The level is found by the item's wcid: slot 2 holding wcid 500 with itemLevels {500: 3}
    // gives levels[2] = 3.
    if (const auto it = record.itemLevels.find(record.equipped[slot]); it != record.itemLevels.end())
      levels[slot] = it->second;
  }
  return levels;
}

CloneSnapshot makeCloneSnapshot(const std::string& playerId, const CharacterRecord& record,
                                const DerivedStats& stats, const std::vector<int32_t>& abilityLevels,
                                int32_t level, const std::vector<AbilityDef>& abilities) {
  CloneSnapshot s;
  s.playerId = playerId;
  s.characterId = record.id;
  s.id = cloneId(playerId, record.id);
  s.name = record.name;
  s.heritage = record.heritage;
  s.className = record.className;
  s.gender = record.gender;
  s.level = level;
  // The attributes are the effective values from the derived stats, not the record's own values.
  s.attributes = stats.attributes;
  s.attributeUnlocked = record.attributeUnlocked;
  s.skills = record.skills;
  s.skillRanks = stats.skillRanks;
  s.warRanks = stats.warRanks;
  s.lifeRanks = stats.lifeRanks;
  // The loop stops at the shorter of the two vectors, so extra entries in either are ignored;
  // levels {1, 0, 2} keep the first and third abilities, in row order.
  for (size_t i = 0; i < abilities.size() && i < abilityLevels.size(); ++i) {
    if (abilityLevels[i] >= 1) s.abilities.push_back({abilities[i].key, abilityLevels[i]});
  }
  s.equipped = record.equipped;
  s.itemLevels = equippedItemLevels(record);
  return s;
}

bool startsAvailable(const AbilityDef& ability, const Loadout& loadout) {
  // Melee is tested before missile, so an ability flagged for both schools follows melee
  // usability; neither of these depends on startUnlocked.
  if (ability.schoolMelee) return loadout.meleeUsable;
  if (ability.schoolMissile) return loadout.missileUsable;
  return ability.startUnlocked && (ability.schoolWar ? loadout.warTrained : loadout.lifeTrained);
}

CloneSnapshot characterToCloneSnapshot(const std::string& playerId, const CharacterRecord& record,
                                       const std::vector<AbilityDef>& abilities,
                                       const ProgressionRules& rules) {
  const Loadout loadout = buildLoadout(record, rules);
  const DerivedStats stats = deriveStats(record, rules);
  std::vector<int32_t> levels;
  levels.reserve(abilities.size());
  // Each row gets 1 when the loadout makes it available at once and 0 otherwise, so the snapshot
  // lists only the starting abilities.
  for (const AbilityDef& ability : abilities) levels.push_back(startsAvailable(ability, loadout) ? 1 : 0);
  return makeCloneSnapshot(playerId, record, stats, levels, 1, abilities);
}

CharacterRecord snapshotToCharacterRecord(const CloneSnapshot& snapshot) {
  // Id, tokens, run stats and appearance keep their defaults; only build and equipment members are
  // copied.
  CharacterRecord r;
  r.name = snapshot.name;
  r.heritage = snapshot.heritage;
  r.className = snapshot.className;
  r.gender = snapshot.gender;
  r.attributes = snapshot.attributes;
  r.attributeUnlocked = snapshot.attributeUnlocked;
  r.skills = snapshot.skills;
  r.equipped = snapshot.equipped;
  for (size_t slot = 0; slot < r.equipped.size(); ++slot) {
    const uint32_t wcid = r.equipped[slot];
    if (wcid == 0) continue;
    // Each worn item is added to the collection, so the rebuilt character owns what it wears.
    r.collection.insert(wcid);
    // Only positive levels are stored; a level of 0 leaves no entry, which equippedItemLevels
    // reads back as 0.
    if (snapshot.itemLevels[slot] > 0) r.itemLevels[wcid] = snapshot.itemLevels[slot];
  }
  return r;
}

DerivedStats snapshotStats(const CloneSnapshot& snapshot, const ProgressionRules& rules) {
  // Fields other than the four overwritten below come from the rebuilt character's skills and
  // equipment.
  DerivedStats stats = deriveStats(snapshotToCharacterRecord(snapshot), rules);
  stats.attributes = snapshot.attributes;
  stats.skillRanks = snapshot.skillRanks;
  stats.warRanks = snapshot.warRanks;
  stats.lifeRanks = snapshot.lifeRanks;
  return stats;
}

std::vector<int32_t> snapshotAbilityLevels(const CloneSnapshot& snapshot, const GameConfig& config) {
  std::vector<int32_t> levels(config.abilities.size(), 0);
  // For each snapshot ability, the first config row with the same key gets its level; unknown keys
  // are skipped, and when a key repeats in the snapshot the later entry wins.
  for (const SnapshotAbility& ability : snapshot.abilities) {
    for (size_t i = 0; i < config.abilities.size(); ++i) {
      if (config.abilities[i].key == ability.key) {
        levels[i] = ability.level;
        break;
      }
    }
  }
  return levels;
}

}  // namespace ve

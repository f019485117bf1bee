#pragma once
// CloneSnapshot: a character's build frozen at one moment, as the Pit fields it as a
// computer-driven opponent, and its conversions to and from characters and stats.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/character_build.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

struct SnapshotAbility {
  std::string key;  // an AbilityDef key
  int32_t level = 0;
  bool operator==(const SnapshotAbility&) const = default;
};

struct CloneSnapshot {
  int32_t schemaVersion = 2;  // only 2 is a valid build
  std::string id;             // player id ":" character id; bots "bot:" n
  std::string playerId;       // bots: "bot"
  std::string name;
  std::string heritage;
  std::string className;
  int64_t characterId = 0;
  int32_t gender = 0;
  int32_t level = 1;                                // run level the build was captured at
  std::array<float, kAttributeCount> attributes{};  // effective values
  std::array<uint8_t, kAttributeCount> attributeUnlocked{};
  std::map<uint32_t, uint8_t> skills;
  std::map<uint32_t, float> skillRanks;  // run-skill ranks gained in the run
  float warRanks = 0.0f;
  float lifeRanks = 0.0f;
  std::vector<SnapshotAbility> abilities;  // level 1 or more
  std::array<uint32_t, 9> equipped{};
  std::array<int32_t, 9> itemLevels{};  // upgrade level of the item in each slot
  int32_t wins = 0;
  int32_t losses = 0;
  bool bot = false;
  bool operator==(const CloneSnapshot&) const = default;
};

// A signed-in player's owner part of clone ids: "a" and the account id in decimal.
std::string accountPlayerId(int64_t accountId);
// A clone's id: its owner, ":" and the character id in decimal ("a7:42"; the local build
// "local:42"; offline, without an owner, ":42").
std::string cloneId(std::string_view playerId, int64_t characterId);
// The same for a signed-in player's character.
std::string cloneId(int64_t accountId, int64_t characterId);

// The upgrade level of the item in each equipped slot, 0 for empty slots and plain items.
std::array<int32_t, 9> equippedItemLevels(const CharacterRecord& record);

// `abilityLevels` is indexed like `abilities`; only levels of 1 or more are kept.
CloneSnapshot makeCloneSnapshot(const std::string& playerId, const CharacterRecord& record,
                                const DerivedStats& stats, const std::vector<int32_t>& abilityLevels,
                                int32_t level, const std::vector<AbilityDef>& abilities);

// The level-1 snapshot of a character without a kept build: the abilities it starts with.
CloneSnapshot characterToCloneSnapshot(const std::string& playerId, const CharacterRecord& record,
                                       const std::vector<AbilityDef>& abilities,
                                       const ProgressionRules& rules);

// Whether a loadout makes the ability available from the start of a run.
bool startsAvailable(const AbilityDef& ability, const Loadout& loadout);

// A character for the snapshot's look and equipment (effective attributes become its values).
CharacterRecord snapshotToCharacterRecord(const CloneSnapshot& snapshot);

// The opponent's stats: derived from its skills, with the snapshot's attributes and ranks.
DerivedStats snapshotStats(const CloneSnapshot& snapshot, const ProgressionRules& rules);

// One level per ability row, 0 for abilities the snapshot does not have.
std::vector<int32_t> snapshotAbilityLevels(const CloneSnapshot& snapshot, const GameConfig& config);

}  // namespace ve

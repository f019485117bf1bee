#pragma once
// The hub's Pit board without drawing: the own level and clone id, the level band, the
// board's order and the three lines of a row.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dat/spell_skill_tables.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/game_config.hpp"

namespace ve {

// The level of the character's kept Pit build; 1 without one (or when it does not read). The
// build was read once, when it was set.
int32_t ownPitLevel(const CharacterRecord& character);

// Within 3 levels of the own level.
bool inLevelBand(const CloneSnapshot& snapshot, int32_t ownLevel);

// The candidates without the own clone, in band first, then player clones before bots, then
// by descending level; ties keep the list's order.
std::vector<CloneSnapshot> pitBoardOrder(std::span<const CloneSnapshot> candidates, int32_t ownLevel,
                                         std::string_view ownCloneId);

// The opponent board as the hub's Pit tab and the stands show it.
struct PitBoard {
  int32_t ownLevel = 1;
  std::string ownCloneId;
  std::vector<CloneSnapshot> rows;  // pitBoardOrder of the candidates
};

// What a board is worked out from, but the candidates themselves: the list they come from (its
// place and a version that changes with every new list), the own level and the own clone id.
struct PitBoardKey {
  const void* list = nullptr;
  uint64_t listVersion = 0;
  int32_t ownLevel = 1;
  std::string ownCloneId;
  bool operator==(const PitBoardKey&) const = default;
};

// The board kept from one frame to the next: worked out again only when its key changes, not
// every frame it is shown.
class PitBoardCache {
 public:
  const PitBoard& board(std::span<const CloneSnapshot> candidates, PitBoardKey key);

 private:
  PitBoard board_;
  PitBoardKey key_;
  bool made_ = false;
};

// Row lines: the name with its tag, "heritage class   |   won w, lost l", and the build line.
std::string pitRowName(const CloneSnapshot& snapshot, std::string_view accountPrefix);
std::string pitRowRecord(const CloneSnapshot& snapshot);
// Abilities by name where one exists (a spell's at the ability's level, "Strike", "Archery"),
// else by key; the rules and spell table may be null.
std::string pitRowBuild(const CloneSnapshot& snapshot, std::span<const SkillTableEntry> skills,
                        const GameConfig* config,
                        const std::unordered_map<uint32_t, SpellTableEntry>* spells);

}  // namespace ve

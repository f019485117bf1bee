/*
 * Works out the Pit board without drawing. pitBoardOrder filters and sorts the candidate
 * snapshots. PitBoardCache keeps that order until its key changes. The row functions format each
 * snapshot's lines, cut to 159 bytes.
 */
#include "ui/pit/pit_board.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/bounded_text.hpp"
#include "run/ability_rules.hpp"

namespace ve {

namespace {

// Board lines are formatted into 160-byte buffers.
constexpr size_t kLineLimit = 159;

// The name the level-up cards give the ability, without the verb.
std::string abilityName(const SnapshotAbility& ability, const GameConfig* config,
                        const std::unordered_map<uint32_t, SpellTableEntry>* spells) {
  // Without rules, an unknown key, or no named spell, the raw key is shown. Melee and missile
  // schools are named before any spell lookup.
  if (!config) return ability.key;
  const auto def = std::find_if(config->abilities.begin(), config->abilities.end(),
                                [&](const AbilityDef& d) { return d.key == ability.key; });
  if (def == config->abilities.end()) return ability.key;
  if (def->schoolMelee) return "Strike";
  if (def->schoolMissile) return "Archery";
  if (spells) {
    const auto spell = spells->find(spellAtLevel(*def, ability.level));
    if (spell != spells->end() && !spell->second.name.empty()) return spell->second.name;
  }
  return ability.key;
}

}  // namespace

int32_t ownPitLevel(const CharacterRecord& character) { return character.lastBuild.level(); }

bool inLevelBand(const CloneSnapshot& snapshot, int32_t ownLevel) {
  // The difference is taken in 64 bits so extreme levels cannot overflow. For example, own level
  // 10 puts levels 7 to 13 in band.
  return std::llabs(static_cast<int64_t>(ownLevel) - snapshot.level) <= 3;
}

std::vector<CloneSnapshot> pitBoardOrder(std::span<const CloneSnapshot> candidates, int32_t ownLevel,
                                         std::string_view ownCloneId) {
  std::vector<CloneSnapshot> board;
  for (const CloneSnapshot& c : candidates)
    if (c.id != ownCloneId) board.push_back(c);
  // For example, with own level 10, A (level 12, bot), B (level 8, player) and C (level 20,
  // player) sort as B, A, C.
  std::stable_sort(board.begin(), board.end(), [ownLevel](const CloneSnapshot& a, const CloneSnapshot& b) {
    const bool bandA = inLevelBand(a, ownLevel);
    const bool bandB = inLevelBand(b, ownLevel);
    if (bandA != bandB) return bandA;
    if (a.bot != b.bot) return !a.bot;
    return a.level > b.level;
  });
  return board;
}

const PitBoard& PitBoardCache::board(std::span<const CloneSnapshot> candidates, PitBoardKey key) {
  // Only the key is compared, never the candidates, so a changed list must come with a changed
  // version or pointer.
  if (made_ && key == key_) return board_;
  board_.rows = pitBoardOrder(candidates, key.ownLevel, key.ownCloneId);
  board_.ownLevel = key.ownLevel;
  // The clone id is copied before the key is moved away.
  board_.ownCloneId = key.ownCloneId;
  key_ = std::move(key);
  made_ = true;
  return board_;
}

std::string pitRowName(const CloneSnapshot& s, std::string_view accountPrefix) {
  std::string line = s.name;
  // The bot tag takes precedence over the own tag, and an empty prefix never marks a row as the
  // player's own.
  if (s.bot) line += "   [bot filler]";
  else if (!accountPrefix.empty() && s.playerId == accountPrefix) line += "   [your character]";
  return cutToBytes(std::move(line), kLineLimit);
}

std::string pitRowRecord(const CloneSnapshot& s) {
  return cutToBytes(s.heritage + " " + s.className + "   |   won " + std::to_string(s.wins) + ", lost " +
                        std::to_string(s.losses),
                    kLineLimit);
}

std::string pitRowBuild(const CloneSnapshot& s, std::span<const SkillTableEntry> skills,
                        const GameConfig* config,
                        const std::unordered_map<uint32_t, SpellTableEntry>* spells) {
  std::string abilities;
  // At most the first four abilities are shown.
  for (size_t i = 0; i < s.abilities.size() && i < 4; ++i) {
    if (i > 0) abilities += ", ";
    abilities += abilityName(s.abilities[i], config, spells) + " " + std::to_string(s.abilities[i].level);
  }
  const auto items = std::count_if(s.equipped.begin(), s.equipped.end(), [](uint32_t id) { return id != 0; });
  std::string spec;
  for (const auto& [id, state] : s.skills) {
    // Only skills in state 2 are listed, in the snapshot's order. Each table entry with that id
    // adds its name, and "-" stands for none.
    if (state != 2) continue;
    for (const SkillTableEntry& entry : skills) {
      if (entry.id != id) continue;
      if (!spec.empty()) spec += ", ";
      spec += entry.name;
    }
  }
  if (spec.empty()) spec = "-";
  return cutToBytes(abilities + "   |   " + std::to_string(items) + " items   |   spec: " + spec, kLineLimit);
}

}  // namespace ve

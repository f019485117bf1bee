#pragma once
// CharacterRecord: the player character as the whole program sees it (roster entry, service
// requests, legacy import, build rules), with its look, Appearance.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "gamedata/kept_build.hpp"
#include "gamedata/run_rewards.hpp"

namespace ve {

struct ProgressionRules;
struct PitReward;

inline constexpr size_t kAttributeCount = 6;
// Attribute names by record index, as builds and messages spell them.
inline constexpr const char* kAttributeNames[kAttributeCount] = {"Strength",  "Endurance", "Coordination",
                                                                 "Quickness", "Focus",     "Self"};

// Option indices into the heritage's character-generation lists, and shades in 0..1.
struct Appearance {
  int32_t hair = 0;
  int32_t hairColor = 0;
  int32_t eyes = 0;
  int32_t eyeColor = 0;
  int32_t nose = 0;
  int32_t mouth = 0;
  int32_t headgear = -1;  // none
  int32_t shirt = 0;
  int32_t pants = 0;
  int32_t footwear = 0;
  int32_t headgearColor = 0;
  int32_t shirtColor = 0;
  int32_t pantsColor = 0;
  int32_t footwearColor = 0;
  float skinShade = 0.5f;
  float hairShade = 0.5f;
  float headgearShade = 0.5f;
  float shirtShade = 0.5f;
  float pantsShade = 0.5f;
  float footwearShade = 0.5f;
  bool operator==(const Appearance&) const = default;
};

struct CharacterRecord {
  int64_t id = 0;  // given by the game service
  std::string name;
  std::string heritage;
  std::string className;  // the class template it was made from
  int32_t gender = 0;
  std::array<float, kAttributeCount> attributes{};
  std::array<uint8_t, kAttributeCount> attributeUnlocked{};  // 0 locked, else unlocked
  std::map<uint32_t, uint8_t> skills;                        // 0 locked, 1 unlocked, 2 specialized
  std::set<uint32_t> classSkills;                            // unlock at the class price
  int32_t attributeTokens = 0;
  int32_t skillTokens = 0;
  int32_t specTokens = 0;
  std::set<uint32_t> collection;       // owned item wcids
  std::array<uint32_t, 9> equipped{};  // wcid per EquipSlot, 0 = empty
  int32_t runs = 0;
  int32_t victories = 0;
  int32_t bossKills = 0;
  uint32_t totalKills = 0;
  float bestSeconds = 0.0f;
  float pitRating = 1000.0f;  // only the legacy save carries these two
  float pitBest = 1000.0f;
  int32_t pitWins = 0;
  int32_t pitLosses = 0;
  int64_t pyreals = 0;
  std::map<uint32_t, int32_t> itemLevels;  // upgrade level per owned item
  KeptBuild lastBuild;                     // the kept Pit build: its JSON text, read once
  Appearance appearance;

  // Wears an owned catalogue item in its slot; false (nothing changed) otherwise.
  bool equip(uint32_t wcid, const ProgressionRules& rules);
  // Adds a run's tokens and items (already owned items change nothing).
  void addLoot(const RunRewards& loot);
  // The reward of a Pit bout played without the game service; changes nothing (shop.hpp).
  PitReward rollPitReward(const ProgressionRules& rules, bool won, int32_t opponentLevel,
                          uint64_t seed) const;

  bool operator==(const CharacterRecord&) const = default;
};

}  // namespace ve

#pragma once
// The legacy spell and skill tables: names, descriptions, icon ids and values of every spell and
// skill, read once at start-up. The game takes names, icons and each spell's base mana from them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ve {

inline constexpr uint32_t kSpellTableId = 0x0E00000E;
inline constexpr uint32_t kSkillTableId = 0x0E000004;

struct SpellTableEntry {
  uint32_t id = 0;
  std::string name;
  std::string description;
  uint32_t word0 = 0;
  uint32_t iconId = 0;
  uint32_t word2 = 0;
  uint32_t word3 = 0;
  uint32_t baseMana = 0;
  uint32_t word5 = 0;  // the u32 read after the two floats
  float float0 = 0.0f;
  float float1 = 0.0f;
  uint32_t kind = 0;
  double kindValue = 0.0;  // kinds 1, 7 and 12 only
  uint32_t tail0 = 0;
  uint32_t tail1 = 0;
  double tailF64 = 0.0;
  float tailF32 = 0.0f;
};

struct SkillTableEntry {
  uint32_t id = 0;
  std::string name;
  std::string description;
  uint32_t iconId = 0;
  uint32_t word1 = 0;
  // Level formula: baseValue + (multiplier1 x attribute1 + multiplier2 x attribute2) / divisor.
  uint32_t baseValue = 0;
  uint32_t multiplier1 = 0;
  uint32_t multiplier2 = 0;
  uint32_t divisor = 0;  // 0 counts as 1 where it is used
  uint32_t attribute1 = 0;
  uint32_t attribute2 = 0;
};

// Each throws DatError.
std::vector<SpellTableEntry> readSpellTable(std::span<const uint8_t> bytes);
std::vector<SkillTableEntry> readSkillTable(std::span<const uint8_t> bytes);

}  // namespace ve

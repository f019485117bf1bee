// Both tables: 0 u32 table id (skipped); 4 u16 entry count E; 6 u16 (skipped); 8 E entries.
// A text is u16 length n, n bytes, then pad to a multiple of 4 from the record start; spell texts
// store every byte with its two 4-bit halves exchanged.
//
//   spell entry                                      skill entry
//   4   id                                           4   id
//   txt name, txt description                        txt description, txt name
//   20  u32 word0, iconId, word2, word3, baseMana    4   iconId
//   4   f32 float0;  4 f32 float1;  4 u32 word5      8   skipped
//   12  skipped                                      4   word1
//   4   kind;  4 skipped                             8   skipped
//   kind 1, 12: f64 kindValue + 8 skipped;           24  baseValue, multiplier1, multiplier2,
//   kind 7: f64 kindValue; else nothing                  divisor, attribute1, attribute2
//   32  skipped;  8 two u32;  4 skipped              24  skipped
//   8   f64;  4 f32;  12 skipped
#include "dat/spell_skill_tables.hpp"

#include "dat/dat_reader.hpp"
#include "dat/record_reading.hpp"

namespace ve {
namespace {

std::string spellText(DatReader& r) {
  std::string text = r.paddedString();
  for (char& c : text) {
    const auto b = static_cast<uint8_t>(c);
    c = static_cast<char>(static_cast<uint8_t>((b >> 4) | (b << 4)));
  }
  return text;
}

// The shortest entries (empty texts, no kind value), so a count beyond the data cannot reserve much.
constexpr uint64_t kMinSpellBytes = 4 + 4 + 4 + 20 + 12 + 12 + 8 + 32 + 8 + 4 + 8 + 4 + 12;
constexpr uint64_t kMinSkillBytes = 4 + 4 + 4 + 4 + 8 + 4 + 8 + 24 + 24;

uint16_t readHeader(DatReader& r) {
  r.skip(4);
  const uint16_t count = r.u16();
  r.skip(2);
  return count;
}

}  // namespace

std::vector<SpellTableEntry> readSpellTable(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  const uint16_t count = readHeader(r);
  std::vector<SpellTableEntry> spells;
  reserveFor(spells, r, count, kMinSpellBytes);
  for (uint16_t i = 0; i < count; ++i) {
    SpellTableEntry s;
    s.id = r.u32();
    s.name = spellText(r);
    s.description = spellText(r);
    s.word0 = r.u32();
    s.iconId = r.u32();
    s.word2 = r.u32();
    s.word3 = r.u32();
    s.baseMana = r.u32();
    s.float0 = r.f32();
    s.float1 = r.f32();
    s.word5 = r.u32();
    r.skip(12);
    s.kind = r.u32();
    r.skip(4);
    if (s.kind == 1 || s.kind == 12) {
      s.kindValue = readF64(r);
      r.skip(8);
    } else if (s.kind == 7) {
      s.kindValue = readF64(r);
    }
    r.skip(32);
    s.tail0 = r.u32();
    s.tail1 = r.u32();
    r.skip(4);
    s.tailF64 = readF64(r);
    s.tailF32 = r.f32();
    r.skip(12);
    spells.push_back(std::move(s));
  }
  return spells;
}

std::vector<SkillTableEntry> readSkillTable(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  const uint16_t count = readHeader(r);
  std::vector<SkillTableEntry> skills;
  reserveFor(skills, r, count, kMinSkillBytes);
  for (uint16_t i = 0; i < count; ++i) {
    SkillTableEntry s;
    s.id = r.u32();
    s.description = r.paddedString();
    s.name = r.paddedString();
    s.iconId = r.u32();
    r.skip(8);
    s.word1 = r.u32();
    r.skip(8);
    s.baseValue = r.u32();
    s.multiplier1 = r.u32();
    s.multiplier2 = r.u32();
    s.divisor = r.u32();
    s.attribute1 = r.u32();
    s.attribute2 = r.u32();
    r.skip(24);
    skills.push_back(std::move(s));
  }
  return skills;
}

}  // namespace ve

/*
 * Reads the spell, skill and character-generation tables from the portal archive into LegacyTables
 * and copies each spell's base mana into `config.spellMana`. readTable turns a missing record or a
 * thrown parse error into an empty result with a reason. reportMissing prints that reason for the
 * spell and skill tables only.
 */
#include "ui/legacy/legacy_tables.hpp"

#include <cstdio>
#include <exception>
#include <optional>

#include "dat/dat_file.hpp"
#include "gamedata/game_config.hpp"

namespace ve {
namespace {

// The parsed record, or nothing with the reason: "not found" or the parser's message.
template <typename Parse>
auto readTable(const DatFile& portal, uint32_t id, Parse parse, std::string& error)
    -> std::optional<decltype(parse(std::span<const uint8_t>{}))> {
  try {
    std::optional<std::vector<uint8_t>> bytes = portal.read(id);
    if (!bytes) {
      error = "not found";
      return std::nullopt;
    }
    return parse(std::span<const uint8_t>(*bytes));
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

void reportMissing(uint32_t id, const std::string& error) {
  std::fprintf(stderr, "legacy table %08X not loaded: %s\n", id, error.c_str());
}

}  // namespace

LegacyTables loadLegacyTables(const DatFile& portal, GameConfig& config) {
  LegacyTables tables;
  std::string error;

  // The one error string is shared, and each failed read overwrites it before it is printed.
  if (auto spells = readTable(portal, kSpellTableId, readSpellTable, error)) {
    for (SpellTableEntry& entry : *spells) {
      // The mana is copied before the entry is moved into the map.
      config.spellMana[entry.id] = static_cast<float>(entry.baseMana);
      tables.spellTable[entry.id] = std::move(entry);
    }
  } else {
    reportMissing(kSpellTableId, error);
  }

  if (auto skills = readTable(portal, kSkillTableId, readSkillTable, error)) {
    tables.skillList = std::move(*skills);
    // The pointers are taken after the move into `tables`, so they point into `skillList`'s
    // buffer; they stay valid only while that buffer is not reallocated.
    for (const SkillTableEntry& entry : tables.skillList) tables.skillTable[entry.id] = &entry;
  } else {
    reportMissing(kSkillTableId, error);
  }

  // A failure here leaves the heritages empty, and its error is not reported.
  if (auto heritages = readTable(portal, kCharGenId, readCharGen, error)) tables.heritages = std::move(*heritages);
  return tables;
}

}  // namespace ve

/*
 * Checks that loading the legacy tables from a portal archive fills the config's spell mana and
 * the tables' spell, skill and heritage indexes. A missing or malformed table must leave its part
 * empty. Each test writes an archive into a temp folder, reopens it as a DatFile and captures
 * stderr around the load, so both the contents and the messages are checked.
 */
#include "ui/legacy/legacy_tables.hpp"

#include <gtest/gtest.h>

#include "dat/dat_file.hpp"
#include "gamedata/game_config.hpp"
#include "tests/support/archive_writer.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

// The icon id is offset by the spell id so that each test spell gets its own icon.
SpellTableEntry spell(uint32_t id, const char* name, uint32_t mana) {
  SpellTableEntry entry;
  entry.id = id;
  entry.name = name;
  entry.baseMana = mana;
  entry.iconId = 0x06000100 + id;
  return entry;
}

SkillTableEntry skill(uint32_t id, const char* name) {
  SkillTableEntry entry;
  entry.id = id;
  entry.name = name;
  return entry;
}

class LegacyTablesTest : public ::testing::Test {
 protected:
  // The archive is written to disk and read back, so the load goes through the real file reader.
  std::unique_ptr<DatFile> open(const test::ArchiveWriter& writer) {
    writer.write(folder_ / "client_portal.dat");
    return std::make_unique<DatFile>(folder_ / "client_portal.dat");
  }
  test::TempFolder folder_;
};

TEST_F(LegacyTablesTest, FillsSpellManaAndIndexesTheTables) {
  Heritage heritage;
  heritage.name = "Aluvian";
  test::ArchiveWriter writer;
  writer.add(kSpellTableId, test::spellTableRecord({spell(27, "Flame Bolt", 15), spell(1, "Heal", 40)}));
  writer.add(kSkillTableId, test::skillTableRecord({skill(34, "War Magic"), skill(33, "Life Magic")}));
  writer.add(kCharGenId, test::charGenRecord({heritage}));
  const auto portal = open(writer);

  GameConfig config;
  testing::internal::CaptureStderr();
  const LegacyTables tables = loadLegacyTables(*portal, config);
  // A complete archive loads without any message.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Each spell's base mana is copied into the config as a float, keyed by the spell id.
  EXPECT_EQ(config.spellMana.at(27), 15.0f);
  EXPECT_EQ(config.spellMana.at(1), 40.0f);
  EXPECT_EQ(tables.spellTable.at(27).name, "Flame Bolt");
  ASSERT_EQ(tables.skillList.size(), 2u);
  EXPECT_EQ(tables.skillList[0].id, 34u) << "table order kept";
  // skillTable is keyed by id, while skillList keeps the entries in file order: 34 before 33.
  EXPECT_EQ(tables.skillTable.at(33)->name, "Life Magic");
  ASSERT_EQ(tables.heritages.size(), 1u);
  EXPECT_EQ(tables.heritages[0].name, "Aluvian");
}

TEST_F(LegacyTablesTest, MissingOrBrokenTablesLeaveThemEmptyAndSaySo) {
  test::ArchiveWriter writer;
  // Three bytes are too short to parse as a skill table, and the single byte is too short for
  // character generation. The 0x06000001 record leaves the spell table absent.
  writer.add(kSkillTableId, {1, 2, 3});  // too short to be a table
  writer.add(kCharGenId, {9});
  writer.add(0x06000001, {0});
  const auto portal = open(writer);

  GameConfig config;
  testing::internal::CaptureStderr();
  const LegacyTables tables = loadLegacyTables(*portal, config);
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(config.spellMana.empty());
  EXPECT_TRUE(tables.spellTable.empty());
  EXPECT_TRUE(tables.skillList.empty());
  EXPECT_TRUE(tables.heritages.empty());
  // The absent spell table is reported as not found, and the short skill table as reading past its
  // end. Both messages go to stderr.
  EXPECT_NE(err.find("legacy table 0E00000E not loaded: not found\n"), std::string::npos) << err;
  EXPECT_NE(err.find("legacy table 0E000004 not loaded: read past end"), std::string::npos) << err;
  // The broken character-generation record still leaves the heritages empty, but it writes nothing
  // to stderr.
  EXPECT_EQ(err.find("0E000002"), std::string::npos) << "character generation fails silently";
}

}  // namespace
}  // namespace ve

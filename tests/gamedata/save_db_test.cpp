/*
 * Tests SaveDb against SQLite save files that LegacySave builds at a chosen schema version. They
 * cover where the save lives, how characters and their side tables are read, the limits that cut a
 * read short, and how unreadable, hostile or older files are handled on open. Each file is built
 * inside a scope, so the writer closes it before SaveDb opens it with open or tryOpen and reads it
 * with loadCharacters or forEachCharacter. tryOpen reports a bad file as a failure, while open
 * moves a bad file aside under a ".corrupt-" name and starts a new database in its place.
 * limitWork and stopWhen are set on the SaveDb object, before or between reads.
 */
#include "gamedata/save_db.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <stop_token>
#include <tuple>

#include "platform/os.hpp"
#include "tests/gamedata/legacy_save_fixture.hpp"
#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

using test::LegacySave;
using test::queryText;
using test::TempFolder;

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is captured before any change so the destructor can restore it; a null value
  // unsets the variable rather than setting it to empty.
  ScopedEnv(const char* name, const char* value) : name_(name), old_(envVar(name)) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; every use here passes a
  // literal.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SavePath, FromTheVariableOrThePerUserFolder) {
  {
    ScopedEnv env("VE_SAVE_DIR", "/somewhere/saves");
    EXPECT_EQ(savePath(), std::filesystem::path("/somewhere/saves/save.db"));
  }
  const std::filesystem::path perUser = localDataFolder() / "VelmorasStalwarts" / "save.db";
  // An empty value is treated like an unset one: both fall back to the per-user data folder.
  for (const char* value : {"", static_cast<const char*>(nullptr)}) {
    ScopedEnv env("VE_SAVE_DIR", value);
    EXPECT_EQ(savePath(), perUser);
  }
}

// Two characters inserted out of id order, with details the reader must filter.
void addCharacters(LegacySave& save) {
  // Some rows must be dropped by the reader. Attribute indexes 6 and -1 and equip slot 9 lie
  // outside the record's arrays. Skill values come back sorted by skill id, with 7 read as 2 and
  // -3 as 0, and only the skill whose last column is 1 is listed as a class skill.
  save.exec(
      "INSERT INTO characters (id, name, heritage, template, gender, attr_tokens, skill_tokens, spec_tokens, "
      "runs,"
      " victories, boss_kills, total_kills, best_seconds, pit_rating, pit_best, pit_wins, pit_losses, "
      "last_build,"
      " pyreals) VALUES (7, 'Second', 'Sho', 'Soldier', 1, 2, 3, 4, 5, 6, 7, 4000000000, 612.5, 1234.5, "
      "1500, 8, 9,"
      " '{\"schemaVersion\":2}', 6000000000);"
      "INSERT INTO characters (id, name, heritage, template) VALUES (3, 'First', 'Aluvian', 'War Mage');"
      "INSERT INTO attributes VALUES (7, 0, 55.5, 1), (7, 5, 20, 0), (7, 6, 99, 1), (7, -1, 99, 1), (3, 2, "
      "40, 257);"
      "INSERT INTO skills VALUES (7, 34, 7, 1), (7, 33, -3, 0), (7, 6, 1, 0), (3, 34, 2, 1);"
      "INSERT INTO collection VALUES (7, 300), (7, 301), (3, 500);"
      "INSERT INTO item_levels VALUES (7, 300, 4), (7, 301, -2);"
      "INSERT INTO equipped VALUES (7, 0, 300), (7, 8, 301), (7, 9, 999), (3, 2, 500);");
}

TEST(SaveDb, ReadsEveryCharacterOrderedById) {
  TempFolder temp;
  {
    LegacySave save(temp / "save.db", 4);
    addCharacters(save);
  }
  SaveDb db;
  std::string error;
  ASSERT_TRUE(db.open(temp / "save.db", &error)) << error;
  EXPECT_EQ(db.version(), 4);
  std::vector<CharacterRecord> characters = db.loadCharacters();
  ASSERT_EQ(characters.size(), 2u);
  EXPECT_EQ(characters[0].id, 3);
  EXPECT_EQ(characters[0].name, "First");
  // Character 3 has only the required columns, so its pit rating reads as the default 1000.
  EXPECT_EQ(characters[0].attributeUnlocked[2], 1);  // the low byte of 257
  EXPECT_EQ(characters[0].pitRating, 1000.0f);

  CharacterRecord expected;
  expected.id = 7;
  expected.name = "Second";
  expected.heritage = "Sho";
  expected.className = "Soldier";
  expected.gender = 1;
  expected.attributeTokens = 2;
  expected.skillTokens = 3;
  expected.specTokens = 4;
  expected.runs = 5;
  expected.victories = 6;
  expected.bossKills = 7;
  expected.totalKills = 4000000000u;
  expected.bestSeconds = 612.5f;
  expected.pitRating = 1234.5f;
  expected.pitBest = 1500.0f;
  expected.pitWins = 8;
  expected.pitLosses = 9;
  expected.lastBuild = readKeptBuild(R"({"schemaVersion":2})");
  expected.pyreals = 6000000000;
  expected.attributes = {55.5f, 0, 0, 0, 0, 20.0f};
  expected.attributeUnlocked = {1, 0, 0, 0, 0, 0};
  expected.skills = {{6, 1}, {33, 0}, {34, 2}};
  expected.classSkills = {34};
  expected.collection = {300, 301};
  expected.itemLevels = {{300, 4}, {301, -2}};
  expected.equipped = {300, 0, 0, 0, 0, 0, 0, 0, 301};
  EXPECT_EQ(characters[1], expected);
}

TEST(SaveDb, AttributeAndSlotNumbersAreTakenAsTheirIntegers) {
  // A column's type is only a preference in SQLite: a number may be stored as a real or text,
  // and is read as the integer it converts to, then checked against the record's range.
  struct Case {
    const char* number;  // SQL literal
    int attribute;       // index that takes the row; -1: none
    int slot;
  };
  // 5.5 and -0.5 truncate toward zero, to 5 and 0, and '3abc' reads as 3. 6 fits the nine equip
  // slots but not the six attributes, and 8.9 becomes slot 8 the same way. -1 and 9 fit neither.
  const Case cases[] = {
      {"5.5", 5, 5}, {"-0.5", 0, 0}, {"8.9", -1, 8}, {"'3abc'", 3, 3},
      {"6", -1, 6},  {"-1", -1, -1}, {"9", -1, -1},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    {
      LegacySave save(temp / "save.db", 4);
      const std::string number = c.number;
      save.exec("INSERT INTO characters (id, name, heritage, template) VALUES (1, 'A', 'Sho', 'Soldier');");
      save.exec("INSERT INTO attributes VALUES (1, " + number + ", 42, 1);");
      save.exec("INSERT INTO equipped VALUES (1, " + number + ", 77);");
    }
    SaveDb db;
    ASSERT_TRUE(db.open(temp / "save.db", nullptr));
    const std::vector<CharacterRecord> characters = db.loadCharacters();
    ASSERT_EQ(characters.size(), 1u);
    CharacterRecord expected;
    if (c.attribute >= 0) {
      expected.attributes[static_cast<size_t>(c.attribute)] = 42.0f;
      expected.attributeUnlocked[static_cast<size_t>(c.attribute)] = 1;
    }
    if (c.slot >= 0) expected.equipped[static_cast<size_t>(c.slot)] = 77;
    EXPECT_EQ(characters[0].attributes, expected.attributes) << c.number;
    EXPECT_EQ(characters[0].attributeUnlocked, expected.attributeUnlocked) << c.number;
    EXPECT_EQ(characters[0].equipped, expected.equipped) << c.number;
  }
}

TEST(SaveDb, AReadTakesOnlyTheCharactersAndRowsItsLimitsAllow) {
  TempFolder temp;
  {
    LegacySave save(temp / "save.db", 4);
    addCharacters(save);
    save.exec(
        "INSERT INTO characters (id, name, heritage, template) VALUES (9, 'Third', 'Sho', 'Soldier');"
        "INSERT INTO skills VALUES (3, 1, 1, 0);"
        "INSERT INTO collection VALUES (9, 1), (9, 2);");
  }
  SaveDb db;
  ASSERT_TRUE(db.open(temp / "save.db", nullptr));
  // characterCount counts every character row, here three, whatever the read limits.
  EXPECT_EQ(db.characterCount(), 3u);
  // Character 3 has 2 skills; 7 has 3 skills, 2 items, 2 item levels; 9 has 2 items.
  struct Case {
    CharacterReadLimits limits;
    std::vector<std::pair<int64_t, bool>> visits;  // id, lists cut
  };
  // rowsPerList caps each of a character's lists, and a character with a longer list is visited
  // with cut set. With a cap of 2, only character 7 and its 3 skills is cut. With a cap of 1, all
  // three are cut, since each has a list of two. The characters limit caps the visits, and 0 gives
  // none.
  const Case cases[] = {
      {{}, {{3, false}, {7, false}, {9, false}}},
      {{.characters = 2}, {{3, false}, {7, false}}},
      {{.rowsPerList = 2}, {{3, false}, {7, true}, {9, false}}},
      {{.rowsPerList = 1}, {{3, true}, {7, true}, {9, true}}},
      {{.characters = 0}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int64_t, bool>> visits;
    db.forEachCharacter(c.limits, [&](CharacterRecord& r, bool cut) {
      visits.emplace_back(r.id, cut);
      if (!cut) {
        // Only an uncut record has its skill count checked.
        EXPECT_LE(r.skills.size(), c.limits.rowsPerList);
      }
      return true;
    });
    EXPECT_EQ(visits, c.visits) << c.limits.characters << " " << c.limits.rowsPerList;
  }
  // A visit that answers false ends the read.
  size_t visited = 0;
  // The visit returns false on the second call, so exactly two characters are visited.
  db.forEachCharacter({}, [&](CharacterRecord&, bool) { return ++visited < 2; });
  EXPECT_EQ(visited, 2u);
}

TEST(SaveDb, AValuePastItsBoundLeavesOutOnlyItsOwnCharacter) {
  TempFolder temp;
  // SQLite's printf with '%.*c' builds kSaveValueBytes + 1 copies of 'x', one byte past the bound.
  const std::string tooLong = "printf('%.*c', " + std::to_string(kSaveValueBytes + 1) + ", 'x')";
  {
    LegacySave save(temp / "save.db", 4);
    save.addCharacters(4);
    save.exec("UPDATE characters SET last_build = " + tooLong +
              " WHERE id = 2;"
              "UPDATE characters SET name = " +
              tooLong + " WHERE id = 3;");
  }
  SaveDb db;
  std::string error;
  ASSERT_TRUE(db.tryOpen(temp / "save.db", &error)) << error;
  std::vector<std::tuple<int64_t, std::string, bool>> visits;
  // An over-long value flags only its own character as partial. Character 2 loses its build but
  // keeps its name. Character 3's name is replaced by "character 3". The characters on either side
  // read normally, and substr keeps at most 16 characters of each name.
  db.forEachCharacter({}, [&](CharacterRecord& r, bool partial) {
    visits.emplace_back(r.id, r.name.substr(0, 16), partial);
    return true;
  });
  const std::vector<std::tuple<int64_t, std::string, bool>> expected = {
      {1, "C1", false}, {2, "C2", true}, {3, "character 3", true}, {4, "C4", false}};
  EXPECT_EQ(visits, expected);
}

TEST(SaveDb, AConnectionPastItsWorkBudgetEndsAndSaysSo) {
  TempFolder temp;
  {
    LegacySave save(temp / "save.db", 4);
    save.addCharacters(5000);
  }
  // A budget of 5000 steps, zero processor seconds or zero memory bytes runs out while tryOpen
  // checks the 5000 characters, and the open fails with the budget text as its error. The empty
  // budget is never spent and reads all 5000.
  const struct {
    SaveWorkBudget budget;
    bool spent;
  } cases[] = {
      {{.steps = 5000}, true},
      {{.cpuSeconds = 0.0}, true},
      {{.memoryBytes = 0}, true},
      {{}, false},
  };
  for (const auto& c : cases) {
    SaveDb db;
    db.limitWork(c.budget);
    // budgetText follows the budget given to limitWork, even before any file is open.
    EXPECT_EQ(db.budgetText(), workBudgetText(c.budget));
    std::string error;
    EXPECT_EQ(db.tryOpen(temp / "save.db", &error), !c.spent) << c.budget.steps;
    EXPECT_EQ(db.outOfBudget(), c.spent);
    if (c.spent) {
      EXPECT_EQ(error, workBudgetText(c.budget));
    } else {
      EXPECT_EQ(db.loadCharacters().size(), 5000u);
      EXPECT_FALSE(db.outOfBudget());
    }
  }
  // Memory is printed in MiB: 3 << 19 bytes is 1.5 MiB.
  EXPECT_EQ(workBudgetText({.cpuSeconds = 2.5, .steps = 1000, .memoryBytes = size_t{3} << 19}),
            "reading it took too long or too much memory (past 2.5 s of processor time, 1000 database steps "
            "or 1.5 MiB of memory)");
}

TEST(SaveDb, AStopAskedEndsTheRunningStatements) {
  TempFolder temp;
  {
    LegacySave save(temp / "save.db", 4);
    save.addCharacters(5000);
  }
  std::stop_source stop;
  SaveDb db;
  db.stopWhen(stop.get_token());
  ASSERT_TRUE(db.open(temp / "save.db", nullptr));
  EXPECT_EQ(db.loadCharacters().size(), 5000u);
  size_t visited = 0;
  db.forEachCharacter({}, [&](CharacterRecord&, bool) {
    if (++visited == 10) stop.request_stop();
    return true;
  });
  // At least the ten visits before the stop happen, but not all 5000. The stop stays asked, so a
  // later loadCharacters also ends early.
  EXPECT_GE(visited, 10u);
  EXPECT_LT(visited, 5000u);
  // Checked every hundred engine steps: a few rows may still come first.
  EXPECT_LT(db.loadCharacters().size(), 5000u);
}

// Each of versions 1 to 3 is brought to 4 on open. Columns added since then take their defaults:
// pit rating and best 1000, counters 0, an empty build and no pyreals. The item_levels and runs
// tables exist afterwards, but empty.
TEST(SaveDb, OlderVersionsAreMigratedOnOpen) {
  for (int version : {1, 2, 3}) {
    TempFolder temp;
    {
      LegacySave save(temp / "save.db", version);
      save.exec(
          "INSERT INTO characters (id, name, heritage, template, runs) VALUES (4, 'Old', 'Sho', 'Soldier', "
          "3);"
          "INSERT INTO collection VALUES (4, 77);");
    }
    SaveDb db;
    std::string error;
    ASSERT_TRUE(db.open(temp / "save.db", &error)) << version << " " << error;
    EXPECT_EQ(db.version(), 4);
    EXPECT_EQ(db.schemaVersion(), 4);
    std::vector<CharacterRecord> characters = db.loadCharacters();
    ASSERT_EQ(characters.size(), 1u) << version;
    EXPECT_EQ(characters[0].runs, 3);
    EXPECT_EQ(characters[0].collection, (std::set<uint32_t>{77}));
    EXPECT_EQ(characters[0].pitRating, 1000.0f);
    EXPECT_EQ(characters[0].pitBest, 1000.0f);
    EXPECT_EQ(characters[0].pitWins + characters[0].pitLosses + characters[0].specTokens, 0);
    EXPECT_EQ(characters[0].lastBuild, "");
    EXPECT_EQ(characters[0].pyreals, 0);
    EXPECT_TRUE(characters[0].itemLevels.empty());
    // The connection is closed before queryText opens the same file separately.
    db.close();
    EXPECT_EQ(queryText(temp / "save.db", "SELECT count(*) FROM item_levels"), "0");
    EXPECT_EQ(queryText(temp / "save.db", "SELECT count(*) FROM runs"), "0");
  }
}

TEST(SaveDb, EmptyFileBecomesANewDatabase) {
  TempFolder temp;
  // A zero-byte file is taken as a fresh database rather than a corrupt one, and it gets
  // schema_version 4 written to meta.
  const auto file = temp.write("save.db", "");
  SaveDb db;
  std::string error;
  ASSERT_TRUE(db.open(file, &error)) << error;
  EXPECT_EQ(db.version(), 4);
  EXPECT_TRUE(db.loadCharacters().empty());
  db.close();
  EXPECT_EQ(queryText(file, "SELECT value FROM meta WHERE key = 'schema_version'"), "4");
  // After close, loadCharacters gives an empty list rather than failing.
  EXPECT_FALSE(db.isOpen());
  EXPECT_TRUE(db.loadCharacters().empty());
}

// The names beside `file` that start with its name and ".corrupt-".
std::vector<std::filesystem::path> setAside(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    // rfind from position 0 only tests the prefix, so whatever follows ".corrupt-" is not checked.
    if (entry.path().filename().string().rfind(file.filename().string() + ".corrupt-", 0) == 0) {
      found.push_back(entry.path());
    }
  }
  return found;
}

TEST(SaveDb, UnreadableFilesAreSetAsideAndReplaced) {
  TempFolder temp;
  const auto garbage = temp.write("garbage.db", std::string(4096, 'x'));
  {
    // The third argument is the schema_version text stored in meta, here one past the current
    // version.
    LegacySave newer(temp / "newer.db", 4, "5");
    newer.exec("INSERT INTO characters (name, heritage, template) VALUES ('Future', 'Sho', 'Soldier')");
  }
  struct Case {
    std::filesystem::path file;
    std::string firstError;
  };
  test::writeHostileSave(temp / "view.db", test::HostileSave::HugeTextView);
  test::writeHostileSave(temp / "trigger.db", test::HostileSave::Trigger);
  // Each bad file fails tryOpen with its own reason and leaves nothing open. open on the same file
  // then moves it aside under exactly one ".corrupt-" name and starts an empty database.
  const Case cases[] = {{garbage, "integrity check failed"},
                        {temp / "newer.db", "save file is from a newer version"},
                        {temp / "view.db", "\"characters\" is a view where a save keeps a table"},
                        {temp / "trigger.db", "it holds a trigger, which no save of the game has"}};
  for (const Case& c : cases) {
    SaveDb db;
    std::string error = "untouched";
    EXPECT_FALSE(db.tryOpen(c.file, &error));
    EXPECT_EQ(error, c.firstError);
    EXPECT_FALSE(db.isOpen());
    ASSERT_TRUE(db.open(c.file, &error)) << error;
    EXPECT_TRUE(db.loadCharacters().empty());
    ASSERT_EQ(setAside(c.file).size(), 1u) << c.file;
  }
  // The set-aside copy keeps the original bytes unchanged.
  EXPECT_EQ(temp.read(setAside(garbage)[0].filename()), std::string(4096, 'x'));
}

TEST(SaveDb, ASchemaNoSaveOfTheGameHasIsRefusedBeforeItsRowsAreChecked) {
  // The game made plain tables only; anything else may run the save's own code for each row, which
  // the integrity check would (the failing CHECK shows the schema is looked at first).
  const std::string writable = "PRAGMA writable_schema = ON;";
  // Each case adds one schema entry to a save that already holds a character and a collection row.
  // Every refusal is reported as "it holds ...", naming the kind of entry found.
  const struct {
    std::string sql;
    const char* what;
  } cases[] = {
      {"CREATE VIEW extra AS SELECT 1", "a view"},
      {"CREATE INDEX by_name ON characters (name)", "an index of its own"},
      {"CREATE INDEX by_length ON characters (length(name))", "an index of its own"},
      {"CREATE UNIQUE INDEX by_level ON item_levels (level) WHERE level > 0", "an index of its own"},
      {"CREATE VIRTUAL TABLE notes USING fts5 (text)", "a virtual table"},
      {"CREATE TABLE junk (x)", "a table of its own"},
      {"ANALYZE", "a table of its own"},  // sqlite_stat1
      {writable + "UPDATE sqlite_schema SET sql = replace(sql, 'item_wcid))',"
                  " 'item_wcid), CHECK (item_wcid < 0))') WHERE name = 'collection'",
       "a CHECK constraint"},
      {"ALTER TABLE skills ADD COLUMN owner INTEGER REFERENCES characters (id)", "a foreign key"},
      {"ALTER TABLE equipped ADD COLUMN twice INTEGER GENERATED ALWAYS AS (slot * 2) VIRTUAL",
       "a generated column"},
      // SQLite writes every definition it keeps from "CREATE TABLE " on.
      {writable + "UPDATE sqlite_schema SET sql = lower(sql) WHERE name = 'meta'",
       "an entry of no known kind"},
  };
  for (const auto& c : cases) {
    TempFolder temp;
    {
      LegacySave save(temp / "save.db", 4);
      save.addCharacters(1);
      save.exec("INSERT INTO collection VALUES (1, 5)");
      save.exec(c.sql);
    }
    SaveDb db;
    std::string error;
    EXPECT_FALSE(db.tryOpen(temp / "save.db", &error)) << c.sql;
    EXPECT_EQ(error, std::string("it holds ") + c.what + ", which no save of the game has") << c.sql;
  }
  // Saves of every version the game wrote are sound, AUTOINCREMENT's own table with them.
  for (int version = 1; version <= SaveDb::kCurrentVersion; ++version) {
    TempFolder temp;
    {
      LegacySave save(temp / "save.db", version);
      save.exec("INSERT INTO characters (name, heritage, template) VALUES ('A', 'Sho', 'Soldier')");
    }
    // This assertion proves that sqlite_sequence is really in the file, so the passing tryOpen
    // shows that table is accepted.
    ASSERT_EQ(
        queryText(temp / "save.db", "SELECT count(*) FROM sqlite_schema WHERE name = 'sqlite_sequence'"),
        "1");
    SaveDb db;
    std::string error;
    EXPECT_TRUE(db.tryOpen(temp / "save.db", &error)) << version << ": " << error;
    EXPECT_EQ(db.loadCharacters().size(), 1u) << version;
  }
}

TEST(SaveDb, APathThatIsNoFileIsNeitherReadNorSetAside) {
  TempFolder temp;
  // A folder in the save's place is someone's folder, not a broken save to move away.
  const auto folder = temp / "folder.db";
  std::filesystem::create_directories(folder / "inside");
  SaveDb db;
  std::string error;
  // open, not only tryOpen, refuses a folder, and leaves it and its contents in place instead of
  // setting it aside.
  EXPECT_FALSE(db.open(folder, &error));
  EXPECT_EQ(error, folder.string() + ": is a folder");
  EXPECT_FALSE(db.isOpen());
  EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
  EXPECT_TRUE(setAside(folder).empty());
  // A FIFO would block the first read for good.
  const auto fifo = temp / "fifo.db";
  test::makeFifo(fifo);
  // The FIFO must be refused by its file type before anything reads from it, and
  // returnsWithoutBlocking turns a hang into a failure.
  EXPECT_TRUE(test::returnsWithoutBlocking(fifo, [&] { EXPECT_FALSE(db.open(fifo, &error)); }));
  EXPECT_EQ(error, fifo.string() + ": not a regular file");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(setAside(fifo).empty());
}

TEST(SaveDb, MigrationFailuresNameTheStep) {
  TempFolder temp;
  {
    LegacySave save(temp / "v2.db", 2);
    // Adding pit_wins ahead of time makes the v3 step, which adds that column, fail with SQLite's
    // duplicate-column error.
    save.exec("ALTER TABLE characters ADD COLUMN pit_wins INTEGER NOT NULL DEFAULT 0");
    LegacySave unreadableMeta(temp / "meta.db", 4, "four");  // reads as version 0
  }
  SaveDb db;
  std::string error;
  EXPECT_FALSE(db.tryOpen(temp / "v2.db", &error));
  EXPECT_EQ(error, "migration to v3 failed: duplicate column name: pit_wins");
  EXPECT_EQ(queryText(temp / "v2.db", "SELECT value FROM meta"), "2");  // rolled back
  // A version that does not read as a number counts as 0, so the open tries to create meta again
  // and fails with SQLite's own message.
  EXPECT_FALSE(db.tryOpen(temp / "meta.db", &error));
  EXPECT_EQ(error, "table meta already exists");
}

TEST(SaveDb, MissingTablesGiveNoRows) {
  TempFolder temp;
  {
    LegacySave save(temp / "save.db", 4);
    save.exec(
        "INSERT INTO characters (id, name, heritage, template) VALUES (1, 'A', 'B', 'C');"
        "DROP TABLE item_levels; DROP TABLE skills;");
  }
  SaveDb db;
  ASSERT_TRUE(db.open(temp / "save.db", nullptr));
  std::vector<CharacterRecord> characters = db.loadCharacters();
  ASSERT_EQ(characters.size(), 1u);
  // Dropped side tables read as empty lists rather than failing the load.
  EXPECT_TRUE(characters[0].skills.empty());
  EXPECT_TRUE(characters[0].itemLevels.empty());
  {
    LegacySave bare(temp / "bare.db", 1, "4");
    bare.exec("DROP TABLE characters");
  }
  // Even with the characters table gone, open succeeds and the list is empty.
  ASSERT_TRUE(db.open(temp / "bare.db", nullptr));
  EXPECT_TRUE(db.loadCharacters().empty());
}

// The list of ids breaking off (a value past the length limit in the sorted ids) is no end of the
// characters: the ones after it would pass for left out.
TEST(SaveDb, AListOfIdsThatBreaksOffIsNamed) {
  TempFolder temp;
  // zeroblob gives a blob one byte longer than kSaveValueBytes, stored as an id.
  const std::string tooLong = "zeroblob(" + std::to_string(kSaveValueBytes + 1) + ")";
  {
    LegacySave save(temp / "save.db", 4);
    save.addCharacters(3);
    // Rebuilt without its id key, so the ids are sorted and the big one meets the limit there.
    save.exec(
        "CREATE TABLE c2 AS SELECT * FROM characters; DROP TABLE characters;"
        "CREATE TABLE characters AS SELECT * FROM c2; DROP TABLE c2;"
        "INSERT INTO characters (id, name) VALUES (" +
        tooLong + ", 'big');");
  }
  SaveDb db;
  std::string error;
  ASSERT_TRUE(db.tryOpen(temp / "save.db", &error)) << error;
  size_t visited = 0;
  // The id list fails while being sorted, before any character is visited. forEachCharacter
  // returns false, with SQLite's too-big message after its own prefix.
  const bool read = db.forEachCharacter(
      {}, [&](CharacterRecord&, bool) { return ++visited, true; }, &error);
  EXPECT_FALSE(read);
  EXPECT_EQ(visited, 0u);
  EXPECT_EQ(error, "its characters cannot be read: string or blob too big");
}

// A stop or a spent budget ends the read without a failure of its own: the caller tells those apart.
TEST(SaveDb, AStopIsNoFailureToReadTheCharacters) {
  TempFolder temp;
  {
    LegacySave save(temp / "save.db", 4);
    save.addCharacters(3);
    // Without the pyreals column, reading a character fails, so the first forEachCharacter returns
    // false.
    save.exec("ALTER TABLE characters DROP COLUMN pyreals");
  }
  SaveDb db;
  std::stop_source stop;
  db.stopWhen(stop.get_token());
  std::string error;
  ASSERT_TRUE(db.tryOpen(temp / "save.db", &error)) << error;
  EXPECT_FALSE(db.forEachCharacter(
      {}, [](CharacterRecord&, bool) { return true; }, &error));
  // Once the stop is asked, the same read ends early, returns true and leaves the error empty.
  stop.request_stop();
  error.clear();
  EXPECT_TRUE(db.forEachCharacter(
      {}, [](CharacterRecord&, bool) { return true; }, &error));
  EXPECT_EQ(error, "");
}

TEST(SaveDb, ABudgetSpentWhileTheIdsAreSortedIsNoFailureToReadThem) {
  TempFolder temp;
  {
    LegacySave save(temp / "save.db", 4);
    save.addCharacters(3000);
    // Copying the rows into a table with no key, in random order, leaves SQLite to sort the ids at
    // read time.
    save.exec(
        "CREATE TABLE c2 AS SELECT * FROM characters; DROP TABLE characters;"
        "CREATE TABLE characters AS SELECT * FROM c2 ORDER BY random(); DROP TABLE c2;");
  }
  SaveDb db;
  std::string error;
  ASSERT_TRUE(db.tryOpen(temp / "save.db", &error)) << error;
  // A one-step budget runs out during that sort. No character is visited, yet the read returns
  // true and outOfBudget tells the caller why.
  db.limitWork({.steps = 1});
  size_t visited = 0;
  const bool read = db.forEachCharacter(
      {}, [&](CharacterRecord&, bool) { return ++visited, true; }, &error);
  EXPECT_TRUE(db.outOfBudget());
  EXPECT_TRUE(read) << error;
  EXPECT_EQ(visited, 0u);
}

}  // namespace
}  // namespace ve

/*
 * Builds SQLite save files as earlier schema versions left them, by running each version's
 * statements in order and recording the version in meta. Tests can then fill the files with
 * generated rows or turn them into files no version wrote. Row counts come from one recursive
 * count in SQL, so each large save takes one statement. Hostile saves rewrite the stored schema
 * directly where no statement would allow the change. Two free helpers inspect the outcome: one
 * tells whether a read's working copy has reached write-ahead logging, the other queries a single
 * value read-only.
 */
#include "tests/gamedata/legacy_save_fixture.hpp"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace ve::test {

namespace {

// Entry v-1 takes the schema from version v-1 to v, so a file at version 3 holds the first three
// entries. Later entries ALTER tables that earlier ones create, so they must run after them.
const char* const kTables[] = {
    // version 1
    "CREATE TABLE meta (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE characters (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,"
    " heritage TEXT NOT NULL, template TEXT NOT NULL, gender INTEGER NOT NULL DEFAULT 0,"
    " attr_tokens INTEGER NOT NULL DEFAULT 0, skill_tokens INTEGER NOT NULL DEFAULT 0,"
    " runs INTEGER NOT NULL DEFAULT 0, victories INTEGER NOT NULL DEFAULT 0, boss_kills INTEGER NOT NULL "
    "DEFAULT 0,"
    " total_kills INTEGER NOT NULL DEFAULT 0, best_seconds REAL NOT NULL DEFAULT 0,"
    " updated INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE attributes (character_id INTEGER NOT NULL, attr INTEGER NOT NULL, base REAL NOT NULL,"
    " unlocked INTEGER NOT NULL, PRIMARY KEY (character_id, attr));"
    "CREATE TABLE skills (character_id INTEGER NOT NULL, skill_id INTEGER NOT NULL, state INTEGER NOT NULL,"
    " class_skill INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (character_id, skill_id));"
    "CREATE TABLE collection (character_id INTEGER NOT NULL, item_wcid INTEGER NOT NULL,"
    " PRIMARY KEY (character_id, item_wcid));"
    "CREATE TABLE equipped (character_id INTEGER NOT NULL, slot INTEGER NOT NULL, item_wcid INTEGER NOT NULL,"
    " PRIMARY KEY (character_id, slot));",
    // version 2
    "ALTER TABLE characters ADD COLUMN spec_tokens INTEGER NOT NULL DEFAULT 0;"
    "CREATE TABLE runs (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, character_id INTEGER NOT NULL,"
    " seed INTEGER NOT NULL, seconds REAL NOT NULL, result TEXT NOT NULL, kills INTEGER NOT NULL,"
    " level INTEGER NOT NULL, created INTEGER NOT NULL);",
    // version 3
    "ALTER TABLE characters ADD COLUMN pit_rating REAL NOT NULL DEFAULT 1000;"
    "ALTER TABLE characters ADD COLUMN pit_best REAL NOT NULL DEFAULT 1000;"
    "ALTER TABLE characters ADD COLUMN pit_wins INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE characters ADD COLUMN pit_losses INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE characters ADD COLUMN last_build TEXT NOT NULL DEFAULT '';",
    // version 4
    "ALTER TABLE characters ADD COLUMN pyreals INTEGER NOT NULL DEFAULT 0;"
    "CREATE TABLE item_levels (character_id INTEGER NOT NULL, item_wcid INTEGER NOT NULL,"
    " level INTEGER NOT NULL, PRIMARY KEY (character_id, item_wcid));",
};

}  // namespace

// sqlite3_open creates the file when it is absent; a failure throws before any table is made.
LegacySave::LegacySave(const std::filesystem::path& file, int version, const std::string& metaVersion) {
  if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK)
    throw std::runtime_error("cannot create " + file.string());
  // Steps run in version order: version 2 runs entry 0, then entry 1. Each exec throws on the
  // first failing statement.
  for (int v = 1; v <= version; ++v) exec(kTables[v - 1]);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db_, "INSERT INTO meta (key, value) VALUES ('schema_version', ?)", -1, &insert, nullptr);
  // An empty metaVersion records the version itself, e.g. "4"; a given text such as "5" lets a
  // file claim a version its tables do not have.
  const std::string text = metaVersion.empty() ? std::to_string(version) : metaVersion;
  // SQLITE_TRANSIENT makes SQLite take its own copy of the bound text.
  sqlite3_bind_text(insert, 1, text.c_str(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(insert);
  // The statement is finalized before the step's result is checked, so a failing insert releases
  // it before throwing.
  sqlite3_finalize(insert);
  if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
}

LegacySave::~LegacySave() { close(); }

// Nulling db_ makes a later close or the destructor do nothing, so a test can close the file
// early.
void LegacySave::close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void LegacySave::exec(const std::string& sql) {
  char* message = nullptr;
  // sqlite3_exec runs every statement in the text in turn. Its message is allocated by SQLite, so
  // it is copied before sqlite3_free and then thrown.
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "sqlite error";
    sqlite3_free(message);
    throw std::runtime_error(text);
  }
}

namespace {

// SQLite counts 1 to `count` itself, so a large save is written in one statement.
std::string numbered(int count) {
  // For count 3 the table n holds 1, 2 and 3. The seed row is always produced, so a count of 1 or
  // less still yields the single row 1. The trailing space lets the INSERT follow directly.
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
         ") ";
}

}  // namespace

void LegacySave::addCharacters(int count) {
  // Only id, name, heritage and template are given, so every other column takes its declared
  // default; names run C1, C2, and so on.
  exec(numbered(count) +
       "INSERT INTO characters (id, name, heritage, template) SELECT i, 'C' || i, 'Sho', 'Soldier' FROM n");
}

void LegacySave::addRows(const std::string& table, int64_t id, int rows) {
  const std::string character = std::to_string(id);
  // Skills rows get state 1 and class_skill 0, and collection rows just the wcid. Any other table
  // gets a level of 3, the shape item_levels needs. The INSERT lists no columns, so the values
  // must follow the table's column order.
  const std::string values = table == "skills"       ? character + ", i, 1, 0"
                             : table == "collection" ? character + ", i"
                                                     : character + ", i, 3";
  exec(numbered(rows) + "INSERT INTO " + table + " SELECT " + values + " FROM n");
}

namespace {

// "characters" replaced by a view of its version-4 columns: `with` before the SELECT, `id` and
// `name` as given, `from` after the columns.
std::string charactersView(const std::string& with, const std::string& id, const std::string& name,
                           const std::string& from) {
  // Every version-4 column except id and name gets a fixed value, so callers choose only those two
  // and the source of the rows.
  return "DROP TABLE characters; CREATE VIEW characters AS " + with + "SELECT " + id + " AS id, " + name +
         " AS name, 'Sho' AS heritage, 'Soldier' AS template, 0 AS gender, 0 AS attr_tokens,"
         " 0 AS skill_tokens, 0 AS spec_tokens, 0 AS runs, 0 AS victories, 0 AS boss_kills,"
         " 0 AS total_kills, 0.0 AS best_seconds, 1000.0 AS pit_rating, 1000.0 AS pit_best, 0 AS pit_wins,"
         " 0 AS pit_losses, '' AS last_build, 0 AS pyreals " +
         from + ";";
}

// "characters" replaced by a table of its version-4 columns whose name is computed as `name`, with
// `count` characters.
std::string charactersWithComputedName(const std::string& name, int count) {
  // The name column is VIRTUAL, computed on each read rather than stored. The INSERT leaves it
  // out, so the expression runs only when a row is read.
  return "DROP TABLE characters;"
         "CREATE TABLE characters (id INTEGER NOT NULL PRIMARY KEY,"
         " name TEXT NOT NULL GENERATED ALWAYS AS (" +
         name +
         ") VIRTUAL,"
         " heritage TEXT NOT NULL, template TEXT NOT NULL, gender INTEGER NOT NULL DEFAULT 0,"
         " attr_tokens INTEGER NOT NULL DEFAULT 0, skill_tokens INTEGER NOT NULL DEFAULT 0,"
         " runs INTEGER NOT NULL DEFAULT 0, victories INTEGER NOT NULL DEFAULT 0,"
         " boss_kills INTEGER NOT NULL DEFAULT 0, total_kills INTEGER NOT NULL DEFAULT 0,"
         " best_seconds REAL NOT NULL DEFAULT 0, updated INTEGER NOT NULL DEFAULT 0,"
         " spec_tokens INTEGER NOT NULL DEFAULT 0, pit_rating REAL NOT NULL DEFAULT 1000,"
         " pit_best REAL NOT NULL DEFAULT 1000, pit_wins INTEGER NOT NULL DEFAULT 0,"
         " pit_losses INTEGER NOT NULL DEFAULT 0, last_build TEXT NOT NULL DEFAULT '',"
         " pyreals INTEGER NOT NULL DEFAULT 0);" +
         numbered(count) +
         "INSERT INTO characters (id, heritage, template) SELECT i, 'Sho', 'Soldier' FROM n;";
}

// One call of some ten seconds or more that allocates nothing past the read's length limit (two
// texts and ltrim's table of 21,001 characters): ltrim looks up each of the 250,000 characters of
// its first text among those of its second. Its value is the empty text.
std::string costlyCall(const std::string& column) {
  // With '%.*c', printf repeats a character as many times as the precision. The first text is
  // 250,000 plus the column's value of 'a', e.g. 250,003 for id 3. The second is 21,000 'b'
  // followed by one 'a', so ltrim strips every character.
  return "ltrim(printf('%.*c', 250000 + " + column + ", 'a'), printf('%.*c', 21000, 'b') || 'a')";
}

// Replaces `from` by `to` in the stored definition of `table`, as no statement of SQLite would let
// a table's definition change, so that rows already written meet a definition made after them.
std::string editDefinition(const std::string& table, const std::string& from, const std::string& to) {
  auto literal = [](const std::string& text) {
    std::string quoted = "'";
    // Single quotes are doubled, so it's becomes 'it''s' and the text reaches replace unchanged.
    for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
  };
  // writable_schema lets the UPDATE reach sqlite_schema and is turned off again in the same text.
  // Only the row whose name equals the table is changed.
  return "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, " + literal(from) + ", " +
         literal(to) + ") WHERE name = '" + table + "'; PRAGMA writable_schema = OFF;";
}

// Views of 60 columns written straight into the schema.
constexpr int kWideSchemaViews = 60000;

}  // namespace

void writeHostileSave(const std::filesystem::path& file, HostileSave kind) {
  // Only Trigger is written at version 3, so a read must migrate it and thereby update meta, which
  // fires the trigger. Every other kind is at version 4.
  LegacySave save(file, kind == HostileSave::Trigger ? 3 : 4);
  switch (kind) {
    case HostileSave::HugeTextView:
      save.exec(charactersView("", "1", "printf('%.*c', 900000000, 'x')", ""));
      break;
    case HostileSave::EndlessView:
      // UNION drops only duplicate rows, and each i + 1 is new, so the count never ends.
      save.exec(charactersView("WITH RECURSIVE n(i) AS (SELECT 1 UNION SELECT i + 1 FROM n) ", "i",
                               "'C' || i", "FROM n"));
      break;
    case HostileSave::Trigger:
      // The trigger fires after any UPDATE on meta and inserts collection rows for character 1,
      // with no limit on the recursion.
      save.exec(
          "CREATE TRIGGER grow AFTER UPDATE ON meta BEGIN INSERT INTO collection"
          " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT 1, i FROM n; END;");
      break;
    case HostileSave::ComputedHugeName:
      // zeroblob gives 900,000,000 zero bytes, which are cast to text as the single character's
      // computed name.
      save.exec(charactersWithComputedName("CAST(zeroblob(900000000) AS TEXT)", 1));
      break;
    case HostileSave::CostlyName:
      // The 12 rows are written under a cheap expression first, and only then is the stored
      // definition changed, so writing them never runs the costly call.
      save.exec(charactersWithComputedName("'C' || id", 12));
      save.exec(editDefinition("characters", "'C' || id", costlyCall("id")));
      break;
    case HostileSave::CostlyCheck:
      save.addCharacters(2);
      save.addRows("collection", 1, 24);
      // The definition of collection ends in "item_wcid))", which closes both its primary key and
      // the table, and the edit appends a CHECK there. Its ltrim text is empty, so length is 0 and
      // the check passes, but each of the 24 rows costs one call.
      save.exec(editDefinition("collection", "item_wcid))",
                               "item_wcid), CHECK (length(" + costlyCall("item_wcid") + ") = 0))"));
      break;
    case HostileSave::WideSchema: {
      std::string columns;
      // The column list reads "0 AS c0, 1 AS c1, ..." up to c59 and is pasted into every view's
      // stored text.
      for (int i = 0; i < 60; ++i)
        columns += (i ? ", " : "") + std::to_string(i) + " AS c" + std::to_string(i);
      // The views go straight into sqlite_schema with rootpage 0, since views own no pages, so one
      // statement writes all 60,000 without SQLite parsing them.
      save.exec("PRAGMA writable_schema = ON;" + numbered(kWideSchemaViews) +
                "INSERT INTO sqlite_schema (type, name, tbl_name, rootpage, sql)"
                " SELECT 'view', 'v' || i, 'v' || i, 0, 'CREATE VIEW v' || i || ' AS SELECT " +
                columns + "' FROM n; PRAGMA writable_schema = OFF;");
      break;
    }
    case HostileSave::CostlyRows:
      // Each character's lookup reads a million rows (some 3 million engine steps): the 200
      // characters take 600 million, past the budget of steps, from a file of 14 MB.
      save.addCharacters(200);
      // The new attributes table has no primary key, and its character ids run from 1,001 to
      // 1,001,000. None of them matches characters 1 to 200, so each lookup reads every row and
      // still finds nothing.
      save.exec(
          "DROP TABLE attributes;"
          "CREATE TABLE attributes (character_id INTEGER NOT NULL, attr INTEGER NOT NULL,"
          " base REAL NOT NULL, unlocked INTEGER NOT NULL);" +
          numbered(1000000) + "INSERT INTO attributes SELECT 1000 + i, 0, 0, 0 FROM n;");
      break;
  }
}

// wal_autocheckpoint = 0 turns off automatic checkpoints, so written pages stay in the -wal file
// instead of moving into the main file.
void LegacySave::keepChangesInLog() { exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"); }

// Only the entries directly under tempRoot are checked. An error while listing ends the walk, and
// an error from exists counts as absent, so a missing or unreadable root gives false.
bool readInSqlite(const std::filesystem::path& tempRoot) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(tempRoot, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code missing;
    if (std::filesystem::exists(it->path() / "velmoras_legacy_read.db-wal", missing)) return true;
  }
  return false;
}

std::string queryText(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result = "<none>";
  // The file is opened read-only, so a query cannot change it.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      result = text ? reinterpret_cast<const char*>(text) : "<null>";
    }
    sqlite3_finalize(stmt);
  }
  // sqlite3_close runs even when opening failed, since sqlite3_open_v2 may still hand back a
  // handle; closing a null handle does nothing.
  sqlite3_close(db);
  return result;
}

}  // namespace ve::test

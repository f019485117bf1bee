#include "tests/gamedata/legacy_save_fixture.hpp"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace ve::test {

namespace {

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

LegacySave::LegacySave(const std::filesystem::path& file, int version, const std::string& metaVersion) {
  if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK)
    throw std::runtime_error("cannot create " + file.string());
  for (int v = 1; v <= version; ++v) exec(kTables[v - 1]);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db_, "INSERT INTO meta (key, value) VALUES ('schema_version', ?)", -1, &insert, nullptr);
  const std::string text = metaVersion.empty() ? std::to_string(version) : metaVersion;
  sqlite3_bind_text(insert, 1, text.c_str(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(insert);
  sqlite3_finalize(insert);
  if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
}

LegacySave::~LegacySave() { close(); }

void LegacySave::close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void LegacySave::exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "sqlite error";
    sqlite3_free(message);
    throw std::runtime_error(text);
  }
}

namespace {

// SQLite counts 1 to `count` itself, so a large save is written in one statement.
std::string numbered(int count) {
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
         ") ";
}

}  // namespace

void LegacySave::addCharacters(int count) {
  exec(numbered(count) +
       "INSERT INTO characters (id, name, heritage, template) SELECT i, 'C' || i, 'Sho', 'Soldier' FROM n");
}

void LegacySave::addRows(const std::string& table, int64_t id, int rows) {
  const std::string character = std::to_string(id);
  const std::string values = table == "skills"       ? character + ", i, 1, 0"
                             : table == "collection" ? character + ", i"
                                                     : character + ", i, 3";
  exec(numbered(rows) + "INSERT INTO " + table + " SELECT " + values + " FROM n");
}

void LegacySave::keepChangesInLog() { exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"); }

std::string queryText(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result = "<none>";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      result = text ? reinterpret_cast<const char*>(text) : "<null>";
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

}  // namespace ve::test

#pragma once
// Save databases as earlier versions of the game left them, written by the tests at a chosen
// schema version, plus a way to run SQL on them and to read single values back.
#include <cstdint>
#include <filesystem>
#include <string>

struct sqlite3;

namespace ve::test {

class LegacySave {
 public:
  // Creates `file` with the tables of schema `version` (1 to 4) and meta "schema_version" =
  // `metaVersion` (the version itself when empty).
  LegacySave(const std::filesystem::path& file, int version, const std::string& metaVersion = "");
  ~LegacySave();
  LegacySave(const LegacySave&) = delete;
  LegacySave& operator=(const LegacySave&) = delete;

  // Runs statements; a failure throws with SQLite's message.
  void exec(const std::string& sql);
  // `count` characters "C<id>" of heritage "Sho" and class "Soldier", ids 1 to `count`.
  void addCharacters(int count);
  // `rows` rows of `table` ("skills", "collection" or "item_levels") for character `id`, their
  // skill ids or wcids 1 to `rows`.
  void addRows(const std::string& table, int64_t id, int rows);
  // Switches the file to write-ahead logging and keeps later changes in the -wal file for as
  // long as this connection stays open.
  void keepChangesInLog();
  void close();

 private:
  sqlite3* db_ = nullptr;
};

// Saves no version of the game wrote, made by hand against it, each of real SQLite at schema version 4
// unless said otherwise.
enum class HostileSave {
  HugeTextView,      // "characters" a view whose name is a text of 900 MB
  EndlessView,       // "characters" a view over a recursive count that never ends
  Trigger,           // version 3, so reading migrates it: a trigger on meta inserts rows without end
  ComputedHugeName,  // "characters" a table whose name is computed as 900 MB
  CostlyName,        // "characters" a table of 12 characters whose name is computed by one call of
                     // some ten seconds or more
  CostlyCheck,       // 2 characters; collection's 24 rows each tested by a CHECK of one such call
  WideSchema,        // 60,000 views of 60 columns: some 200 MB of SQLite's memory once its schema is loaded
  CostlyRows,        // 200 characters and a million attribute rows without their key, so that each
                     // character's lookup reads them all and the read runs until its budget is spent
};
void writeHostileSave(const std::filesystem::path& file, HostileSave kind);

// True once a read's working copy under `tempRoot` has its write-ahead log: the read has copied the
// save, opened and checked it, and goes on in SQLite.
bool readInSqlite(const std::filesystem::path& tempRoot);

// The first column of the first row of a query on `file`, as text; "<none>" without a row.
std::string queryText(const std::filesystem::path& file, const std::string& sql);

}  // namespace ve::test

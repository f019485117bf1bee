#pragma once
// SaveDb: the SQLite save database of earlier versions of the game (save.db), opened,
// brought to schema version 4 and read as character records for the one-time import.
// savePath: where that file lives.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "gamedata/character_record.hpp"

struct sqlite3;

namespace ve {

// VE_SAVE_DIR / "save.db" when the variable is set and not empty, else the per-user local
// data folder / "VelmorasStalwarts" / "save.db" (relative when that folder is unknown).
std::filesystem::path savePath();

// How much one read of the characters takes: the first `characters` by id, and of each of
// their lists (skills, owned items, item levels) at most `rowsPerList` rows.
struct CharacterReadLimits {
  size_t characters = SIZE_MAX;
  size_t rowsPerList = SIZE_MAX;
};

class SaveDb {
 public:
  static constexpr int32_t kCurrentVersion = 4;

  SaveDb() = default;
  ~SaveDb();
  SaveDb(const SaveDb&) = delete;
  SaveDb& operator=(const SaveDb&) = delete;

  // Opens, checks and migrates the file; an unreadable existing file is set aside as
  // path + ".corrupt-" + seconds since 1970 and a new database is started in its place.
  bool open(const std::filesystem::path& path, std::string* error);
  // One attempt without setting anything aside: open, integrity check, migration.
  bool tryOpen(const std::filesystem::path& path, std::string* error);
  void close();
  bool isOpen() const { return db_ != nullptr; }

  // Every character, ordered by id; empty when closed.
  std::vector<CharacterRecord> loadCharacters() const;
  // Calls visit(record, listsCut) for each character within `limits`, in id order, until it
  // returns false. `listsCut`: one of its lists had more rows than the limit, so the record
  // holds only part of it. Each list is read with one statement prepared once, so the work
  // grows with the rows read and not with the rows of the save.
  void forEachCharacter(const CharacterReadLimits& limits,
                        const std::function<bool(CharacterRecord&, bool listsCut)>& visit) const;
  // The rows of the characters table; 0 when closed or unreadable.
  uint64_t characterCount() const;
  // Before open: every statement of this connection (the integrity check included) ends as
  // soon as `stop` is asked, as if it had found no rows, so a read on a thread of its own can
  // be abandoned.
  void stopWhen(std::stop_token stop) { stop_ = std::move(stop); }

  // The meta "schema_version" as an integer; 0 when missing or unreadable.
  int32_t schemaVersion() const;
  bool migrate(std::string* error);
  int32_t version() const { return version_; }

 private:
  sqlite3* db_ = nullptr;
  int32_t version_ = 0;
  std::stop_token stop_;
};

}  // namespace ve

#pragma once
// SaveDb: the SQLite save database of earlier versions of the game (save.db), opened,
// brought to schema version 4 and read as character records for the one-time import.
// savePath: where that file lives.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/character_record.hpp"

struct sqlite3;

namespace ve {

// VE_SAVE_DIR / "save.db" when the variable is set and not empty, else the per-user local
// data folder / "VelmorasStalwarts" / "save.db" (relative when that folder is unknown).
std::filesystem::path savePath();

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

  // The meta "schema_version" as an integer; 0 when missing or unreadable.
  int32_t schemaVersion() const;
  bool migrate(std::string* error);
  int32_t version() const { return version_; }

 private:
  sqlite3* db_ = nullptr;
  int32_t version_ = 0;
};

}  // namespace ve

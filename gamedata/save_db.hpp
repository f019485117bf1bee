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

// A save comes from outside the game, so every connection reads it as SQLite's guidance for
// untrusted files says: defensive, its schema untrusted, its triggers and views never run, temporary
// storage in memory, tight limits, and a budget of work.

// The longest text, blob or row a connection reads or makes: the largest character text one import
// takes (a longer value could never be imported).
inline constexpr int kSaveValueBytes = 256 << 10;

// What one connection may spend before its statements end as a stop ends them: the reading
// thread's processor time, SQLite engine steps (the integrity check of a 64 MiB save of the game
// takes some 40 million, under a second) and SQLite's memory above what it held at the open (a
// read of the game's save takes a few MiB: its 2 MiB page cache and a few values).
struct SaveWorkBudget {
  double cpuSeconds = 10.0;
  uint64_t steps = 500'000'000;
  size_t memoryBytes = size_t{32} << 20;
};

// The reason a connection that ran out of `budget` gives.
std::string workBudgetText(const SaveWorkBudget& budget);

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
  // One attempt without setting anything aside: open, a schema the game could have written (plain
  // tables only: no trigger, view, index of its own, CHECK, foreign key or generated column), integrity
  // check, migration.
  bool tryOpen(const std::filesystem::path& path, std::string* error);
  void close();
  bool isOpen() const { return db_ != nullptr; }

  // Every character, ordered by id; empty when closed.
  std::vector<CharacterRecord> loadCharacters() const;
  // Calls visit(record, partial) for each character within `limits`, in id order, until it
  // returns false, a stop is asked or the budget is spent. `partial`: one of its lists had more rows
  // than the limit, or one of its values was past kSaveValueBytes (or unreadable), so the record
  // holds only part of it (its name, when that reads, else "character <id>"). Each statement is
  // prepared once, so the work grows with the rows read and not with the rows of the save. False,
  // with the reason in `error`, when the characters table cannot be read (a table or column the file
  // lacks, a damaged list of ids); a list table the file lacks reads as no rows, and a stop or a
  // spent budget is no such failure.
  bool forEachCharacter(const CharacterReadLimits& limits,
                        const std::function<bool(CharacterRecord&, bool partial)>& visit,
                        std::string* error = nullptr) const;
  // The rows of the characters table; 0 when closed or unreadable.
  uint64_t characterCount() const;
  // Before open: every statement of this connection (the integrity check included) ends as
  // soon as `stop` is asked, as if it had found no rows, so a read on a thread of its own can
  // be abandoned.
  void stopWhen(std::stop_token stop) { work_.stop = std::move(stop); }
  // Before open: the budget of the next connection (each open starts a new one). A connection
  // that has spent it ends its statements as a stop does, and says so in outOfBudget(). The budget
  // counts the processor time of the thread that uses the connection, which must be one thread, and
  // SQLite's memory in the whole process (the game uses SQLite for this read alone), so no other
  // connection may grow meanwhile.
  void limitWork(const SaveWorkBudget& budget) { work_.budget = budget; }
  bool outOfBudget() const { return work_.spent; }
  // The reason a connection gives that ran out of its budget.
  std::string budgetText() const { return workBudgetText(work_.budget); }

  // The meta "schema_version" as an integer; 0 when missing or unreadable.
  int32_t schemaVersion() const;
  bool migrate(std::string* error);
  int32_t version() const { return version_; }

 private:
  // What the connection's statements may still do.
  struct Work {
    std::stop_token stop;
    SaveWorkBudget budget;
    uint64_t steps = 0;
    double cpuStart = 0.0;
    int64_t memoryStart = 0;
    bool spent = false;

    // A new connection's budget, counted from now.
    void start();
    // SQLite's question every kStepsPerCheck steps: counts them and weighs the budget.
    bool goOn();
    // Asked to stop, or out of budget: the one place the connection learns of either.
    bool ended() const { return spent || stop.stop_requested(); }
  };

  sqlite3* db_ = nullptr;
  int32_t version_ = 0;
  Work work_;
};

}  // namespace ve

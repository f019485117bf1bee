// save.db at schema version 4 (every column NOT NULL):
//   meta        key TEXT PK, value TEXT              ("schema_version" -> "4")
//   characters  id PK autoincrement, name, heritage, template, gender, attr_tokens,
//               skill_tokens, runs, victories, boss_kills, total_kills, best_seconds REAL,
//               updated (v1) | spec_tokens (v2) | pit_rating REAL, pit_best REAL, pit_wins,
//               pit_losses, last_build TEXT (v3) | pyreals (v4)
//   attributes  (character_id, attr 0..5) PK, base REAL, unlocked
//   skills      (character_id, skill_id) PK, state 0..2, class_skill
//   collection  (character_id, item_wcid) PK
//   equipped    (character_id, slot 0..8) PK, item_wcid
//   runs (v2)   id PK, character_id, seed, seconds, result, kills, level, created (never read)
//   item_levels (v4) (character_id, item_wcid) PK, level
#include "gamedata/save_db.hpp"

#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/os.hpp"

namespace ve {

namespace {

// Schema version 1 as the first release created it, then one script per later version.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE meta (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE characters (
  id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL, heritage TEXT NOT NULL, template TEXT NOT NULL,
  gender INTEGER NOT NULL DEFAULT 0,
  attr_tokens INTEGER NOT NULL DEFAULT 0, skill_tokens INTEGER NOT NULL DEFAULT 0,
  runs INTEGER NOT NULL DEFAULT 0, victories INTEGER NOT NULL DEFAULT 0,
  boss_kills INTEGER NOT NULL DEFAULT 0, total_kills INTEGER NOT NULL DEFAULT 0,
  best_seconds REAL NOT NULL DEFAULT 0, updated INTEGER NOT NULL DEFAULT 0);
CREATE TABLE attributes (character_id INTEGER NOT NULL, attr INTEGER NOT NULL, base REAL NOT NULL,
  unlocked INTEGER NOT NULL, PRIMARY KEY (character_id, attr));
CREATE TABLE skills (character_id INTEGER NOT NULL, skill_id INTEGER NOT NULL, state INTEGER NOT NULL,
  class_skill INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (character_id, skill_id));
CREATE TABLE collection (character_id INTEGER NOT NULL, item_wcid INTEGER NOT NULL,
  PRIMARY KEY (character_id, item_wcid));
CREATE TABLE equipped (character_id INTEGER NOT NULL, slot INTEGER NOT NULL, item_wcid INTEGER NOT NULL,
  PRIMARY KEY (character_id, slot));
INSERT INTO meta (key, value) VALUES ('schema_version', '1');
)sql";

// Index 0 migrates to version 2.
constexpr const char* kMigrations[] = {
    R"sql(
ALTER TABLE characters ADD COLUMN spec_tokens INTEGER NOT NULL DEFAULT 0;
CREATE TABLE runs (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, character_id INTEGER NOT NULL,
  seed INTEGER NOT NULL, seconds REAL NOT NULL, result TEXT NOT NULL, kills INTEGER NOT NULL,
  level INTEGER NOT NULL, created INTEGER NOT NULL);
UPDATE meta SET value = '2' WHERE key = 'schema_version';
)sql",
    R"sql(
ALTER TABLE characters ADD COLUMN pit_rating REAL NOT NULL DEFAULT 1000;
ALTER TABLE characters ADD COLUMN pit_best REAL NOT NULL DEFAULT 1000;
ALTER TABLE characters ADD COLUMN pit_wins INTEGER NOT NULL DEFAULT 0;
ALTER TABLE characters ADD COLUMN pit_losses INTEGER NOT NULL DEFAULT 0;
ALTER TABLE characters ADD COLUMN last_build TEXT NOT NULL DEFAULT '';
UPDATE meta SET value = '3' WHERE key = 'schema_version';
)sql",
    R"sql(
ALTER TABLE characters ADD COLUMN pyreals INTEGER NOT NULL DEFAULT 0;
CREATE TABLE item_levels (character_id INTEGER NOT NULL, item_wcid INTEGER NOT NULL, level INTEGER NOT NULL,
  PRIMARY KEY (character_id, item_wcid));
UPDATE meta SET value = '4' WHERE key = 'schema_version';
)sql",
};

// A prepared statement, finalized on scope exit; not valid when preparing failed.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) problem_ = sqlite3_errmsg(db);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return stmt_ != nullptr; }
  // Why the statement could not be prepared (a table or column the file lacks); empty when it was.
  const std::string& problem() const { return problem_; }
  bool step() {
    status_ = stmt_ ? sqlite3_step(stmt_) : SQLITE_DONE;
    return status_ == SQLITE_ROW;
  }
  // The last step ended in an error (a value past the length limit, a damaged page, a stop)
  // rather than at the last row.
  bool failed() const { return status_ != SQLITE_ROW && status_ != SQLITE_DONE; }
  void bind(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
  }
  // Runs the statement again from its first row, with new bindings.
  void reset() {
    if (stmt_) sqlite3_reset(stmt_);
    status_ = SQLITE_DONE;
  }
  void bind(int index, const char* text) {
    if (stmt_) sqlite3_bind_text(stmt_, index, text, -1, SQLITE_STATIC);
  }
  int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  // The column's text as SQLite holds it, null for NULL; valid until the next step.
  const char* rawText(int column) const {
    return reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  }
  std::string text(int column) const {
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return chars ? std::string(chars, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
  }
  // REAL to float; beyond the float range the infinity of that sign.
  float real(int column) const {
    const double d = sqlite3_column_double(stmt_, column);
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
      return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(d);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  std::string problem_;
  int status_ = SQLITE_DONE;
};

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// SQLite's LIMIT for at most `rows` rows; a negative LIMIT means none.
int64_t sqlLimit(size_t rows) {
  return rows >= static_cast<size_t>(std::numeric_limits<int64_t>::max()) ? -1 : static_cast<int64_t>(rows);
}

// The per-character queries, prepared once for a whole read. Attribute and slot numbers are
// checked once converted to integers, as a stored real or text converts, so the query takes them all.
class DetailQueries {
 public:
  DetailQueries(sqlite3* db, size_t rowsPerList)
      : attributes_(db, "SELECT attr, base, unlocked FROM attributes WHERE character_id = ?"),
        skills_(db, "SELECT skill_id, state, class_skill FROM skills WHERE character_id = ? LIMIT ?"),
        collection_(db, "SELECT item_wcid FROM collection WHERE character_id = ? LIMIT ?"),
        levels_(db, "SELECT item_wcid, level FROM item_levels WHERE character_id = ? LIMIT ?"),
        equipped_(db, "SELECT slot, item_wcid FROM equipped WHERE character_id = ?"),
        rowsPerList_(rowsPerList) {}

  // Fills the record's lists; true when one of them had more rows than the limit (one more
  // row is asked for, to tell) or could not be read whole.
  bool read(CharacterRecord& r) {
    start(attributes_, r.id, false);
    while (attributes_.step()) {
      const int64_t attr = attributes_.integer(0);
      if (attr < 0 || attr >= static_cast<int64_t>(kAttributeCount)) continue;
      r.attributes[static_cast<size_t>(attr)] = attributes_.real(1);
      r.attributeUnlocked[static_cast<size_t>(attr)] = static_cast<uint8_t>(attributes_.integer(2));
    }
    bool cut = attributes_.failed();
    cut |= readList(skills_, r.id, [&] {
      const auto id = static_cast<uint32_t>(skills_.integer(0));
      r.skills[id] = static_cast<uint8_t>(std::clamp<int64_t>(skills_.integer(1), 0, 2));
      if (skills_.integer(2) != 0) r.classSkills.insert(id);
    });
    cut |= readList(collection_, r.id,
                    [&] { r.collection.insert(static_cast<uint32_t>(collection_.integer(0))); });
    cut |= readList(levels_, r.id, [&] {
      r.itemLevels[static_cast<uint32_t>(levels_.integer(0))] = static_cast<int32_t>(levels_.integer(1));
    });
    start(equipped_, r.id, false);
    while (equipped_.step()) {
      const int64_t slot = equipped_.integer(0);
      if (slot < 0 || slot >= static_cast<int64_t>(r.equipped.size())) continue;
      r.equipped[static_cast<size_t>(slot)] = static_cast<uint32_t>(equipped_.integer(1));
    }
    return cut || equipped_.failed();
  }

 private:
  void start(Statement& query, int64_t id, bool limited) {
    query.reset();
    query.bind(1, id);
    if (limited) query.bind(2, sqlLimit(rowsPerList_ == SIZE_MAX ? SIZE_MAX : rowsPerList_ + 1));
  }
  // Calls take() for each row of one list within the limit; true when the list had more.
  template <typename Take>
  bool readList(Statement& query, int64_t id, Take take) {
    start(query, id, true);
    for (size_t rows = 0; query.step();) {
      if (++rows > rowsPerList_) return true;
      take();
    }
    return query.failed();
  }

  Statement attributes_;
  Statement skills_;
  Statement collection_;
  Statement levels_;
  Statement equipped_;
  size_t rowsPerList_;
};

// How often SQLite asks whether a connection may go on: about a microsecond of work, and some ten
// schema entries while the schema loads (each of up to 16 KiB of SQL may take 0.5 MB to hold), so
// little memory passes the budget between two checks. The clock, dearer to read, every tenth time.
constexpr int kStepsPerCheck = 100;
constexpr uint64_t kStepsPerClock = 10 * kStepsPerCheck;

// Far above what the game's own statements and a save's schema need (the integrity check of a save
// of the game is some 800 engine instructions; the widest table has 20 columns), and far below what
// a file made against the game would use.
constexpr std::pair<int, int> kSaveLimits[] = {
    {SQLITE_LIMIT_LENGTH, kSaveValueBytes},
    {SQLITE_LIMIT_SQL_LENGTH, 16 << 10},
    {SQLITE_LIMIT_COLUMN, 64},
    {SQLITE_LIMIT_EXPR_DEPTH, 64},
    {SQLITE_LIMIT_COMPOUND_SELECT, 4},
    {SQLITE_LIMIT_VDBE_OP, 25000},
    {SQLITE_LIMIT_FUNCTION_ARG, 8},
    {SQLITE_LIMIT_ATTACHED, 0},
    {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 256},
    {SQLITE_LIMIT_VARIABLE_NUMBER, 8},
    {SQLITE_LIMIT_TRIGGER_DEPTH, 1},
    {SQLITE_LIMIT_WORKER_THREADS, 0},
};

// Nothing the save defines may run or grow without bound: no triggers or views (the save's own
// SQL), no functions in its schema that are not harmless, no writes that corrupt it, the limits
// above, temporary tables and sorts in memory instead of on the disk, and a page cache of 2 MiB
// whatever the file's header suggests.
void guard(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  for (const auto& [limit, value] : kSaveLimits) sqlite3_limit(db, limit, value);
  exec(db, "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -2048; PRAGMA mmap_size = 0");
}

// The tables of the game's saves: those a read takes, runs (never read) and SQLite's own record of
// the AUTOINCREMENT keys.
constexpr std::string_view kSaveTables[] = {"meta",   "characters",  "attributes",
                                            "skills", "collection",  "equipped",
                                            "runs",   "item_levels", "sqlite_sequence"};

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The save's table named `name` as SQLite finds it (letters of either case); null for none.
const std::string_view* saveTable(std::string_view name) {
  const std::string lower = lowerAscii(name);
  for (const std::string_view& table : kSaveTables)
    if (lower == table) return &table;
  return nullptr;
}

// A kind of schema entry no save of the game has, known by the words SQLite begins its stored
// definition with: `what` it is, and what it is when it stands in place of one of the save's tables.
struct ForeignKind {
  std::string_view start;
  const char* what;
  const char* inPlace;
};
constexpr ForeignKind kForeignKinds[] = {
    {"CREATE TRIGGER ", "a trigger", nullptr},
    {"CREATE VIEW ", "a view", "a view"},
    {"CREATE VIRTUAL TABLE ", "a virtual table", "a virtual table"},
    {"CREATE INDEX ", "an index of its own", "an index"},
    {"CREATE UNIQUE INDEX ", "an index of its own", "an index"},
};
constexpr ForeignKind kUnknownKind = {"", "an entry of no known kind", nullptr};

// The kind of a schema entry of `type` defined by `sql` when no save of the game has one; null for
// the game's own: plain tables, whose keys SQLite indexes itself (an index without SQL).
const ForeignKind* foreignKind(std::string_view type, const char* sql) {
  if (!sql) return type == "index" ? nullptr : &kUnknownKind;
  const std::string_view text(sql);
  if (type == "table" && text.starts_with("CREATE TABLE ")) return nullptr;
  for (const ForeignKind& kind : kForeignKinds)
    if (text.starts_with(kind.start)) return &kind;
  return &kUnknownKind;
}

std::string heldText(const char* what) {
  return std::string("it holds ") + what + ", which no save of the game has";
}

// Why the save's schema is none the game wrote; empty when it is sound. Reading the schema
// evaluates nothing the save defines, so this comes before any row is read, and refuses all that
// SQLite runs for each row (triggers, views, indexes of expressions or with a WHERE, CHECK
// constraints, generated columns, foreign keys): a single built-in call of the save's own, on texts
// within the length limit, can take tens of seconds that no stop or budget ends. A DEFAULT is
// computed only for rows written, and a collation unknown to SQLite only makes the statements that
// need it fail. A schema that cannot be read is a damaged file.
std::string foreignSchema(sqlite3* db) {
  const std::string damaged = "integrity check failed";
  Statement entries(db, "SELECT type, name, sql FROM sqlite_schema");
  while (entries.step()) {
    const std::string type = entries.text(0);
    const std::string name = entries.text(1);
    const char* sql = entries.rawText(2);
    if (const ForeignKind* kind = foreignKind(type, sql)) {
      const std::string_view* table = saveTable(name);
      if (table && kind->inPlace)
        return "\"" + std::string(*table) + "\" is " + kind->inPlace + " where a save keeps a table";
      return heldText(kind->what);
    }
    // Any CHECK or foreign key is written in its table's definition with these words.
    const std::string lower = lowerAscii(sql ? std::string_view(sql) : std::string_view());
    if (lower.find("check") != std::string::npos) return heldText("a CHECK constraint");
    if (lower.find("references") != std::string::npos) return heldText("a foreign key");
  }
  if (!entries.valid() || entries.failed()) return damaged;
  // The tables as SQLite built them from those definitions.
  Statement tables(db,
                   "SELECT name FROM pragma_table_list WHERE schema = 'main' AND name <> 'sqlite_schema'");
  Statement generated(db, "SELECT 1 FROM pragma_table_xinfo(?) WHERE hidden <> 0 LIMIT 1");
  while (tables.step()) {
    const std::string name = tables.text(0);
    if (!saveTable(name)) return heldText("a table of its own");
    generated.reset();
    generated.bind(1, name.c_str());
    if (generated.step()) return heldText("a generated column");
    if (generated.failed()) return damaged;
  }
  if (!tables.valid() || !generated.valid() || tables.failed()) return damaged;
  return {};
}

// The processor time the calling thread has used, in seconds.
double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

std::string workBudgetText(const SaveWorkBudget& budget) {
  char limits[96];
  std::snprintf(limits, sizeof limits, "%g s of processor time, %llu database steps or %g MiB of memory",
                budget.cpuSeconds, static_cast<unsigned long long>(budget.steps),
                static_cast<double>(budget.memoryBytes) / (1 << 20));
  return std::string("reading it took too long or too much memory (past ") + limits + ")";
}

void SaveDb::Work::start() {
  steps = 0;
  spent = false;
  cpuStart = threadCpuSeconds();
  memoryStart = sqlite3_memory_used();
}

bool SaveDb::Work::goOn() {
  if (ended()) return false;
  steps += kStepsPerCheck;
  // SQLite is used only for this read, so its memory in use is this connection's.
  spent = steps > budget.steps ||
          sqlite3_memory_used() - memoryStart > static_cast<int64_t>(budget.memoryBytes) ||
          (steps % kStepsPerClock == 0 && threadCpuSeconds() - cpuStart > budget.cpuSeconds);
  return !spent;
}

std::filesystem::path savePath() {
  if (auto dir = envVarNonEmpty("VE_SAVE_DIR")) return std::filesystem::path(*dir) / "save.db";
  const std::filesystem::path base = localDataFolder();
  const std::filesystem::path folder =
      base.empty() ? std::filesystem::path("VelmorasStalwarts") : base / "VelmorasStalwarts";
  return folder / "save.db";
}

SaveDb::~SaveDb() { close(); }

void SaveDb::close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SaveDb::open(const std::filesystem::path& path, std::string* error) {
  close();
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  // Only a regular file is a save: a folder would be set aside as a broken one, and a FIFO
  // blocks the first read for good.
  const auto status = std::filesystem::status(path, ignored);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    setError(error, path.string() +
                        (std::filesystem::is_directory(status) ? ": is a folder" : ": not a regular file"));
    return false;
  }
  std::string firstError;
  if (tryOpen(path, &firstError)) return true;
  if (std::filesystem::exists(path, ignored)) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::filesystem::path aside = path;
    aside += ".corrupt-" + std::to_string(seconds);
    std::filesystem::rename(path, aside, ignored);
    removeQuietly(path.string() + "-wal");
    removeQuietly(path.string() + "-shm");
  }
  return tryOpen(path, error);
}

bool SaveDb::tryOpen(const std::filesystem::path& path, std::string* error) {
  close();
  version_ = 0;
  work_.start();
  if (sqlite3_open(path.string().c_str(), &db_) != SQLITE_OK) {
    setError(error, db_ ? sqlite3_errmsg(db_) : "cannot open");
    close();
    return false;
  }
  // Before the save's schema is first read: loading it is bounded by the budget's memory.
  sqlite3_progress_handler(
      db_, kStepsPerCheck, [](void* work) { return static_cast<Work*>(work)->goOn() ? 0 : 1; }, &work_);
  guard(db_);
  // A failure the budget caused is told as such.
  auto fail = [&](const std::string& reason) {
    setError(error, work_.spent ? workBudgetText(work_.budget) : reason);
    close();
    return false;
  };
  // The schema first: the integrity check tests every row against it.
  if (const std::string foreign = foreignSchema(db_); !foreign.empty()) return fail(foreign);
  bool intact = false;
  {
    Statement check(db_, "PRAGMA integrity_check");
    intact = check.step() && check.text(0) == "ok";
  }
  if (!intact) return fail("integrity check failed");
  exec(db_, "PRAGMA foreign_keys = ON");
  exec(db_, "PRAGMA journal_mode = WAL");
  std::string reason;
  if (!migrate(&reason)) return fail(reason);
  return true;
}

int32_t SaveDb::schemaVersion() const {
  Statement query(db_, "SELECT value FROM meta WHERE key = ?");
  query.bind(1, "schema_version");
  if (!query.step()) return 0;
  // The C conversion: leading digits only, so other text reads as 0.
  const long value = std::strtol(query.text(0).c_str(), nullptr, 10);
  return static_cast<int32_t>(
      std::clamp<long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool SaveDb::migrate(std::string* error) {
  version_ = schemaVersion();
  if (version_ == 0) {
    if (!exec(db_, kSchemaV1)) {
      setError(error, sqlite3_errmsg(db_));
      return false;
    }
    version_ = 1;
  }
  if (version_ == kCurrentVersion || version_ < 0) return true;
  if (version_ > kCurrentVersion) {
    setError(error, "save file is from a newer version");
    return false;
  }
  for (int32_t next = version_ + 1; next <= kCurrentVersion; ++next) {
    if (!exec(db_, "BEGIN") || !exec(db_, kMigrations[next - 2]) || !exec(db_, "COMMIT")) {
      const std::string reason = sqlite3_errmsg(db_);
      exec(db_, "ROLLBACK");
      setError(error, "migration to v" + std::to_string(next) + " failed: " + reason);
      return false;
    }
    version_ = next;
  }
  return true;
}

std::vector<CharacterRecord> SaveDb::loadCharacters() const {
  std::vector<CharacterRecord> characters;
  forEachCharacter({}, [&](CharacterRecord& r, bool) {
    characters.push_back(std::move(r));
    return true;
  });
  return characters;
}

bool SaveDb::forEachCharacter(const CharacterReadLimits& limits,
                              const std::function<bool(CharacterRecord&, bool partial)>& visit,
                              std::string* error) const {
  if (!db_) return true;
  // The ids first, then each row by its id: a value past kSaveValueBytes ends the statement that
  // meets it, and so leaves out only its own character.
  Statement ids(db_, "SELECT id FROM characters ORDER BY id LIMIT ?");
  ids.bind(1, sqlLimit(limits.characters));
  Statement row(
      db_,
      "SELECT name, heritage, template, gender, attr_tokens, skill_tokens, spec_tokens, runs, "
      "victories, boss_kills, total_kills, best_seconds, pit_rating, pit_best, pit_wins, pit_losses, "
      "last_build, pyreals FROM characters WHERE id = ?");
  Statement name(db_, "SELECT name FROM characters WHERE id = ?");
  DetailQueries details(db_, limits.rowsPerList);
  // A list table the file lacks reads as no rows, as it always has; a characters table that exists
  // but cannot be read would pass its characters off as none, so the caller hears why.
  auto cannotRead = [&](const std::string& why) {
    if (error) *error = "its characters cannot be read: " + why;
    return false;
  };
  if (work_.ended()) return true;
  for (const Statement* query : {&ids, &row, &name})
    if (!query->problem().empty()) return cannotRead(query->problem());
  while (!work_.ended() && ids.step()) {
    CharacterRecord r;
    r.id = ids.integer(0);
    row.reset();
    row.bind(1, r.id);
    bool partial = false;
    if (row.step()) {
      r.name = row.text(0);
      r.heritage = row.text(1);
      r.className = row.text(2);
      r.gender = static_cast<int32_t>(row.integer(3));
      r.attributeTokens = static_cast<int32_t>(row.integer(4));
      r.skillTokens = static_cast<int32_t>(row.integer(5));
      r.specTokens = static_cast<int32_t>(row.integer(6));
      r.runs = static_cast<int32_t>(row.integer(7));
      r.victories = static_cast<int32_t>(row.integer(8));
      r.bossKills = static_cast<int32_t>(row.integer(9));
      r.totalKills = static_cast<uint32_t>(row.integer(10));
      r.bestSeconds = row.real(11);
      r.pitRating = row.real(12);
      r.pitBest = row.real(13);
      r.pitWins = static_cast<int32_t>(row.integer(14));
      r.pitLosses = static_cast<int32_t>(row.integer(15));
      r.lastBuild = readKeptBuild(row.text(16));
      r.pyreals = row.integer(17);
    } else if (row.failed()) {
      if (work_.ended()) return true;
      partial = true;
      name.reset();
      name.bind(1, r.id);
      r.name = name.step() ? name.text(0) : "character " + std::to_string(r.id);
    } else {
      continue;  // an id that finds no row (a NULL id): nothing to read
    }
    partial |= details.read(r);
    // A record cut short by a stop or the budget is not one to take.
    if (work_.ended() || !visit(r, partial)) return true;
  }
  // A damaged page in the list of ids ends it early: the characters after it are not read.
  if (ids.failed() && !work_.ended()) return cannotRead(sqlite3_errmsg(db_));
  return true;
}

uint64_t SaveDb::characterCount() const {
  Statement query(db_, "SELECT count(*) FROM characters");
  return query.step() ? static_cast<uint64_t>(std::max<int64_t>(query.integer(0), 0)) : 0;
}

}  // namespace ve

// The legacy import: a character's JSON text with many skills (its object of skills once cost
// the square of its width), and the read of one import from generated saves of 400,000
// characters (22 MB) and of one character with 300,000 skill rows (8.6 MB), with the peak
// resident memory of the whole read.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "gamedata/character_json.hpp"
#include "gamedata/legacy_save_read.hpp"
#include "net/service_requests.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

void exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
}

// A save at schema version 4 with `characters` plain characters, the first with `skills` skill rows.
struct GeneratedSave {
  GeneratedSave(int characters, int skills) {
    sqlite3* db = nullptr;
    if (sqlite3_open((folder / "save.db").c_str(), &db) != SQLITE_OK)
      throw std::runtime_error("cannot create the save");
    exec(db,
         "CREATE TABLE meta (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL);"
         "INSERT INTO meta VALUES ('schema_version', '4');"
         "CREATE TABLE characters (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,"
         " heritage TEXT NOT NULL, template TEXT NOT NULL, gender INTEGER NOT NULL DEFAULT 0,"
         " attr_tokens INTEGER NOT NULL DEFAULT 0, skill_tokens INTEGER NOT NULL DEFAULT 0,"
         " runs INTEGER NOT NULL DEFAULT 0, victories INTEGER NOT NULL DEFAULT 0,"
         " boss_kills INTEGER NOT NULL DEFAULT 0, total_kills INTEGER NOT NULL DEFAULT 0,"
         " best_seconds REAL NOT NULL DEFAULT 0, updated INTEGER NOT NULL DEFAULT 0,"
         " spec_tokens INTEGER NOT NULL DEFAULT 0, pit_rating REAL NOT NULL DEFAULT 1000,"
         " pit_best REAL NOT NULL DEFAULT 1000, pit_wins INTEGER NOT NULL DEFAULT 0,"
         " pit_losses INTEGER NOT NULL DEFAULT 0, last_build TEXT NOT NULL DEFAULT '',"
         " pyreals INTEGER NOT NULL DEFAULT 0);"
         "CREATE TABLE attributes (character_id INTEGER NOT NULL, attr INTEGER NOT NULL, base REAL NOT NULL,"
         " unlocked INTEGER NOT NULL, PRIMARY KEY (character_id, attr));"
         "CREATE TABLE skills (character_id INTEGER NOT NULL, skill_id INTEGER NOT NULL,"
         " state INTEGER NOT NULL, class_skill INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (character_id, "
         "skill_id));"
         "CREATE TABLE collection (character_id INTEGER NOT NULL, item_wcid INTEGER NOT NULL,"
         " PRIMARY KEY (character_id, item_wcid));"
         "CREATE TABLE equipped (character_id INTEGER NOT NULL, slot INTEGER NOT NULL,"
         " item_wcid INTEGER NOT NULL, PRIMARY KEY (character_id, slot));"
         "CREATE TABLE item_levels (character_id INTEGER NOT NULL, item_wcid INTEGER NOT NULL,"
         " level INTEGER NOT NULL, PRIMARY KEY (character_id, item_wcid));");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(characters) +
                 ") INSERT INTO characters (id, name, heritage, template)"
                 " SELECT i, 'C' || i, 'Sho', 'Soldier' FROM n;");
    if (skills > 0)
      exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(skills) + ") INSERT INTO skills SELECT 1, i, 1, 0 FROM n;");
    sqlite3_close(db);
  }
  ve::test::TempFolder folder;
};

const GeneratedSave& manyCharacters() {
  static const GeneratedSave save(400000, 0);
  return save;
}

const GeneratedSave& manySkills() {
  static const GeneratedSave save(1, 300000);
  return save;
}

void BM_CharacterTextWithSkills(benchmark::State& state) {
  ve::CharacterRecord character;
  for (int64_t i = 0; i < state.range(0); ++i) character.skills[static_cast<uint32_t>(i)] = 1;
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = ve::characterRecordToJson(character);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["textBytes"] = static_cast<double>(bytes);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CharacterTextWithSkills)
    ->Arg(2048)
    ->Arg(30000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One import read from the save and its request body built, as the offer does before any frame
// needs it.
void readImport(benchmark::State& state, const GeneratedSave& save) {
  ve::LegacyImport import;
  size_t body = 0;
  for (auto _ : state) {
    ve::test::TempFolder temp;
    std::string error;
    if (!ve::readLegacyCharacters(save.folder / "save.db", temp.path(), import, error))
      state.SkipWithError(error.c_str());
    body = ve::importRequest(import.texts).body.size();
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["offered"] = static_cast<double>(import.characters.size());
  state.counters["tooLarge"] = static_cast<double>(import.tooLarge.size());
  state.counters["bodyBytes"] = static_cast<double>(body);
  // Of the whole program so far: the saves' generation included.
  state.counters["peakRssMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ImportFrom400000Characters(benchmark::State& state) { readImport(state, manyCharacters()); }
BENCHMARK(BM_ImportFrom400000Characters)->Unit(benchmark::kMillisecond);

void BM_ImportOfACharacterWith300000Skills(benchmark::State& state) { readImport(state, manySkills()); }
BENCHMARK(BM_ImportOfACharacterWith300000Skills)->Unit(benchmark::kMillisecond);

}  // namespace

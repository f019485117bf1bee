// The legacy import: a character's JSON text with many skills (its object of skills once cost
// the square of its width), the read of one import from generated saves of 400,000
// characters (22 MB) and of one character with 300,000 skill rows (8.6 MB), with the peak
// resident memory of the whole read, and the refusal of saves made against the game (views in
// place of the characters, which once read until memory ran out or for ever; a CHECK that took
// minutes to test; a schema of 60,000 views).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gamedata/character_json.hpp"
#include "gamedata/legacy_save_read.hpp"
#include "net/service_requests.hpp"
#include "tests/gamedata/legacy_save_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

// A save at schema version 4 with `characters` plain characters, the first with `skills` skill rows.
struct GeneratedSave {
  GeneratedSave(int characters, int skills) {
    ve::test::LegacySave save(folder / "save.db", 4);
    save.addCharacters(characters);
    if (skills > 0) save.addRows("skills", 1, skills);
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

// Copied, checked and refused; the line on stderr each refusal prints goes to /dev/null meanwhile.
// The most memory SQLite held at once during the refusals, as it counts it.
void refuse(benchmark::State& state, ve::test::HostileSave kind) {
  ve::test::TempFolder folder;
  ve::test::writeHostileSave(folder / "save.db", kind);
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ::dup2(null, STDERR_FILENO);
  bool read = false;
  const sqlite3_int64 before = sqlite3_memory_used();
  sqlite3_memory_highwater(1);
  for (auto _ : state) {
    ve::test::TempFolder temp;
    ve::LegacyImport import;
    std::string error;
    read |= ve::readLegacyCharacters(folder / "save.db", temp.path(), import, error);
  }
  state.counters["sqlitePeakMiB"] = static_cast<double>(sqlite3_memory_highwater(0) - before) / (1 << 20);
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(null);
  if (read) state.SkipWithError("the save was read, not refused");
}

void BM_RefusalOfAViewWithAHugeText(benchmark::State& state) {
  refuse(state, ve::test::HostileSave::HugeTextView);
}
BENCHMARK(BM_RefusalOfAViewWithAHugeText)->Unit(benchmark::kMillisecond);

void BM_RefusalOfAViewOverAnEndlessCount(benchmark::State& state) {
  refuse(state, ve::test::HostileSave::EndlessView);
}
BENCHMARK(BM_RefusalOfAViewOverAnEndlessCount)->Unit(benchmark::kMillisecond);

// Refused by its schema before the integrity check would test its rows for minutes.
void BM_RefusalOfACostlyCheck(benchmark::State& state) { refuse(state, ve::test::HostileSave::CostlyCheck); }
BENCHMARK(BM_RefusalOfACostlyCheck)->Unit(benchmark::kMillisecond);

// Ended by the budget's memory while its schema loads (it once took some 200 MB of SQLite's).
void BM_RefusalOfAWideSchema(benchmark::State& state) { refuse(state, ve::test::HostileSave::WideSchema); }
BENCHMARK(BM_RefusalOfAWideSchema)->Unit(benchmark::kMillisecond);

}  // namespace

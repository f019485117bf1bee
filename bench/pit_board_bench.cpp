// A character whose kept Pit build is a 15 MiB text: what its arrival in a reply costs (once),
// and what the hub's Pit tab and the stands' board work out for it every frame (the own level
// and the board, kept from the frame before).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gamedata/character_json.hpp"
#include "gamedata/clone_snapshot_json.hpp"
#include "ui/hub/hub.hpp"
#include "ui/pit/pit_board.hpp"

namespace ve {
namespace {

// A build that reads as level 9 once its 15 MiB of padding are parsed.
std::string paddedBuild() {
  CloneSnapshot build;
  build.level = 9;
  build.name = "Ann";
  std::string text = cloneSnapshotToJson(build);
  text.pop_back();
  text += ",\"pad\":[0";
  while (text.size() < (size_t{15} << 20)) text += ",0";
  return text + "]}";
}

CharacterRecord paddedCharacter() {
  CharacterRecord c;
  c.id = 2;
  c.name = "Ann";
  c.lastBuild = readKeptBuild(paddedBuild());
  return c;
}

std::vector<CloneSnapshot> opponents() {
  std::vector<CloneSnapshot> list;
  for (int32_t i = 0; i < 60; ++i) {
    CloneSnapshot s;
    s.id = "a" + std::to_string(i) + ":1";
    s.name = "Opponent " + std::to_string(i);
    s.level = i % 20;
    s.bot = i % 3 == 0;
    s.abilities = {{"bolt", 3}, {"arc", 1}};
    list.push_back(std::move(s));
  }
  return list;
}

// Once, when the roster reply arrives: the character's text read into its record.
void BM_CharacterArrives(benchmark::State& state) {
  const std::string text = characterRecordToJson(paddedCharacter());
  for (auto _ : state) {
    CharacterRecord read;
    benchmark::DoNotOptimize(parseCharacterRecord(text, read));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Every frame the tab or the board is open: the own level and the board, as the tab asks for
// them (the stands ask the same hub).
void BM_PitBoardFrame(benchmark::State& state) {
  CharacterRecord character;
  const std::string text = characterRecordToJson(paddedCharacter());
  if (!parseCharacterRecord(text, character))
    state.SkipWithError("the character does not read");  // as it arrived
  const std::vector<CloneSnapshot> list = opponents();
  Hub hub;
  HubData data;
  data.offlineBots = &list;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ownPitLevel(character));
    benchmark::DoNotOptimize(hub.pitBoard(data, character).rows.data());
  }
}

// A new list (or another character): the board worked out again, once.
void BM_PitBoardNewList(benchmark::State& state) {
  CharacterRecord character = paddedCharacter();
  const std::vector<CloneSnapshot> list = opponents();
  Hub hub;
  HubData data;
  data.offlineBots = &list;
  for (auto _ : state) {
    ++character.id;
    benchmark::DoNotOptimize(hub.pitBoard(data, character).rows.data());
  }
}

BENCHMARK(BM_CharacterArrives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PitBoardFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PitBoardNewList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ve

#pragma once
// The range of every number in the rule files: one row per key, with the bounds inside which a
// run starts, ticks and draws in bounded time and memory. The loaders check each file against
// its rows once it is read and refuse the first value outside, naming the file and the key.
#include <functional>
#include <span>
#include <string>

#include "gamedata/json_read.hpp"

namespace ve {

// The rows of one loader; the camera, "pit" and "colosseum" blocks of game.json have their own
// loaders and so their own rows.
enum class RuleFile : uint8_t { Game, Camera, Pit, Colosseum, Waves, Creatures, Spells, Biome, Progression, Items };

struct RuleRange {
  RuleFile file = RuleFile::Game;
  // Keys from the document's top, joined by '.'; "[]" steps into every entry of a table the way
  // the loaders walk one (an array's elements, an object's member values, a lone value itself).
  const char* path = "";
  double least = 0.0;
  double most = 0.0;
  const char* reason = "";
  // The row bounds how many entries the table at `path` holds (counted as the loaders walk it:
  // null holds none, a lone value one), not the values in it.
  bool entries = false;
};

// Entries of a table as the loaders walk it: an array's elements, an object's members, a lone
// value one, null none. A row with `entries` bounds this count.
size_t entryCount(const Json& table);

// Every row, grouped by file.
std::span<const RuleRange> ruleRanges();

// The file a row belongs to, as it lies under the data folder.
const char* ruleFileName(RuleFile file);

// Calls visit(value, keyPath) for every value of `doc` the row's path reaches, keyPath spelled
// as a refusal names it ("abilities[2].trail", "archetypes.brute.speed").
void forEachRuleValue(const Json& doc, const RuleRange& row,
                      const std::function<void(const Json& value, const std::string& keyPath)>& visit);

// Throws std::runtime_error "<shownName>: \"<key path>\" must lie in <least>..<most>" for the
// first number (or boolean, read as 0 or 1) of `doc` under a row of `file` that lies outside
// its row's bounds, or "... must hold at most <most> entries" for a table with too many. Values
// of other types are left to the readers.
void checkRuleRanges(const Json& doc, RuleFile file, const std::string& shownName);

}  // namespace ve

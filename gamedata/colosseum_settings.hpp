#pragma once
// ColosseumSettings: the shape of the Pit stands (a bowl of tiers around a flat arena,
// with a wall and columns on the rim), from the "colosseum" object of game.json.
#include <cstdint>
#include <filesystem>
#include <string>

namespace ve {

struct ColosseumSettings {
  int32_t size = 150;  // side of the stands map, metres
  float arenaRadius = 30.0f;
  float firstTierHeight = 2.6f;
  float tierRise = 1.1f;
  float tierWidth = 6.5f;
  float rampWidth = 2.5f;
  int32_t tiers = 4;
  float outerWallHeight = 9.0f;
  float outerWallWidth = 4.0f;
  uint32_t wallModel = 0x01001201;    // 0 = no wall
  uint32_t columnModel = 0x01001124;  // 0 = no columns
  int32_t wallSegments = 28;
  int32_t columns = 16;
  float wallScale = 1.0f;
  float columnScale = 1.0f;
  bool operator==(const ColosseumSettings&) const = default;
};

inline constexpr int32_t kMinColosseumSize = 16;
inline constexpr int32_t kMaxColosseumSize = 1024;

// Reads the keys present in the "colosseum" object. True also without the object; false
// when game.json cannot be read, a value has the wrong type, a value lies outside its range
// ("size" 16..1024, the rest in rule_ranges.cpp) or "tierWidth" + "rampWidth" is not above 0,
// keeping what was read before, with the reason in `error` when given (a refused value's reason names the
// file and key path and says what to do). Never throws.
bool loadColosseumSettings(const std::filesystem::path& dataDir, ColosseumSettings& settings,
                           std::string* error = nullptr);

}  // namespace ve

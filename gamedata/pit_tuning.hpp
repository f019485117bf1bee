#pragma once
// PitTuning: the numbers that shape a Pit bout against a clone opponent, from the
// optional "pit" object of game.json.
#include <array>
#include <filesystem>
#include <string>

namespace ve {

struct PitTuning {
  float healthScale = 10.0f;
  float arenaRadius = 22.0f;  // beyond it the clone turns back
  bool trickle = false;       // creatures keep spawning during a bout
  float trickleInterval = 6.0f;
  float cloneSpeed = 6.2f;
  float cloneRadius = 0.5f;  // fixed; no key
  float casterRange = 12.0f;
  float meleeRange = 1.6f;
  float rangeSlack = 2.5f;
  float healThreshold = 0.4f;
  float dodgeWindow = 0.7f;  // seconds of look-ahead for dodging
  float dodgeRadius = 1.6f;
  std::array<float, 3> reaction{0.45f, 0.25f, 0.12f};  // seconds, per opponent skill
  std::array<float, 3> aimError{0.35f, 0.15f, 0.04f};
  bool operator==(const PitTuning&) const = default;
};

// Overwrites the fields whose keys are present. True when game.json was read (with or
// without a "pit" object); false with the reason in `error` when it cannot be opened, a value
// has the wrong type (keeping what was read before) or a value lies outside its range or a
// "reaction" or "aimError" is not an array (both before any field changes). A refused value's
// reason names the file and key path and says what to do. Never throws.
bool loadPitTuning(const std::filesystem::path& dataDir, PitTuning& tuning, std::string* error = nullptr);

}  // namespace ve

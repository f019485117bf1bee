#pragma once
// ProjectilePass: the scratch of one projectile update, kept by the run between ticks. Every
// row first moves and gathers its hit candidates on its own (in parallel); the hits are then
// resolved one row at a time in pool order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/area_grid.hpp"

namespace ve {

// What a row does once it has moved.
inline constexpr uint8_t kPassFly = 0;        // stays this tick without acting
inline constexpr uint8_t kPassRemove = 1;     // its life ended
inline constexpr uint8_t kPassHitPlayer = 2;  // a hostile one touching the player
inline constexpr uint8_t kPassSeek = 3;       // picks a target among its candidates
inline constexpr uint8_t kPassSeekHash = 4;   // picks a target through the hash query itself

// An enemy a moved projectile touches: its row and squared distance.
struct HitCandidate {
  uint32_t row = 0;
  float d2 = 0.0f;
};

struct ProjectileOutcome {
  uint8_t action = kPassFly;
  uint8_t landing = 0;  // a lobbed one acting on landing
  uint32_t thread = 0;  // whose candidate list
  uint32_t first = 0, count = 0;
};

struct ProjectilePass {
  AreaGrid grid;                                      // where the hashed rows are now
  size_t hashedRows = 0;                              // rows both hashed and still there
  float minRadius = 0.0f, maxRadius = 0.0f;           // of those rows, NaN left out
  std::vector<ProjectileOutcome> outcomes;            // by row at the start of the pass
  std::vector<std::vector<HitCandidate>> candidates;  // by task thread
  std::vector<uint32_t> origin;                       // start row of the row now at each place
};

}  // namespace ve

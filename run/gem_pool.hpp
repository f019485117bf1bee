#pragma once
// GemPool: the experience gems lying on the ground or flying to the player, as parallel
// columns with a fixed limit; past it new experience joins the nearest gem, so none is lost.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ve {

inline constexpr size_t kMaxGems = 2000;

struct GemRow {
  float x = 0.0f, z = 0.0f, y = 0.0f;
  float value = 0.0f;      // experience
  float pullSpeed = 0.0f;  // m/s toward the player once magnetised, at most 30
  uint8_t magnetised = 0;
  uint8_t elite = 0;  // dropped by an elite, a giant or a chest
  bool operator==(const GemRow&) const = default;
};

struct GemPool {
  std::vector<float> x, z, y, value, pullSpeed;
  std::vector<uint8_t> magnetised, elite;

  size_t size() const { return x.size(); }
  // Empties every column and reserves the pool's limit in each.
  void reset();
  // A new resting gem; when the pool is full its value goes to the gem nearest on the ground
  // (the first on ties) instead.
  void drop(float gx, float gz, float gy, float gemValue, bool isElite);
  // The last gem moves into `row` and the pool shrinks by one; order is not kept.
  void removeAt(size_t row);
  GemRow at(size_t row) const;

  template <class F>
  void forEachColumn(F&& f) {
    for (auto* c : {&x, &z, &y, &value, &pullSpeed}) f(*c);
    for (auto* c : {&magnetised, &elite}) f(*c);
  }
};

}  // namespace ve

/*
 * Gem pool operations; reset and removal go through the shared column helpers, so all seven
 * columns keep one length. drop appends a resting gem until kMaxGems, then merges its value into
 * the gem nearest on the ground plane (squared x/z distance; height is ignored).
 */
#include "run/gem_pool.hpp"

#include "run/column_rows.hpp"

namespace ve {

void GemPool::reset() { resetColumns(*this, kMaxGems); }

void GemPool::drop(float gx, float gz, float gy, float gemValue, bool isElite) {
  if (size() < kMaxGems) {
    x.push_back(gx);
    z.push_back(gz);
    y.push_back(gy);
    value.push_back(gemValue);
    pullSpeed.push_back(0.0f);
    magnetised.push_back(0);
    elite.push_back(isElite ? 1 : 0);
    return;
  }
  size_t nearest = 0;
  float best = 0.0f;
  for (size_t i = 0; i < size(); ++i) {
    const float dx = x[i] - gx;
    const float dz = z[i] - gz;
    const float d = dx * dx + dz * dz;
    if (i == 0 || d < best) {
      nearest = i;
      best = d;
    }
  }
  // Only the value merges: the receiving gem keeps its position, pull speed, magnetised and elite
  // flags, so experience from an elite drop does not mark it elite.
  value[nearest] += gemValue;
}

void GemPool::removeAt(size_t row) { removeRow(*this, row); }

GemRow GemPool::at(size_t i) const {
  return {x[i], z[i], y[i], value[i], pullSpeed[i], magnetised[i], elite[i]};
}

}  // namespace ve

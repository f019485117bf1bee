// Motion tables are the portal ids 0x09000000..0x09FFFFFF. A table's part count is that of the
// first animation of its first cycle (ascending keys) whose animation loads. Scores are the mean
// distance between part origins of the setup's rest pose (placement 101, else 0, else the first)
// and the table's first frame of its default cycle; 1e30 when it cannot be scored.
#include "dat/motion_index.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"

namespace ve {
namespace {

constexpr float kUnscored = 1e30f;
constexpr uint32_t kFirstTableId = 0x09000000;
constexpr uint32_t kLastTableId = 0x09FFFFFF;

const AnimFrame* restPose(const Setup& setup) {
  if (const auto it = setup.placements.find(101); it != setup.placements.end()) return &it->second;
  if (const auto it = setup.placements.find(0); it != setup.placements.end()) return &it->second;
  return setup.placements.empty() ? nullptr : &setup.placements.begin()->second;
}

}  // namespace

void MotionIndex::build() {
  if (built_) return;
  built_ = true;  // before any work, so a failing build is never repeated
  const DatSet* set = cache_ ? cache_->datSet() : nullptr;
  if (!set || !set->portal) return;
  const auto& entries = set->portal->entries();
  auto it = std::lower_bound(entries.begin(), entries.end(), kFirstTableId,
                             [](const DatEntry& e, uint32_t id) { return e.id < id; });
  std::vector<uint32_t> ids;
  for (; it != entries.end() && it->id <= kLastTableId; ++it) ids.push_back(it->id);
  for (const uint32_t id : ids) {
    const auto table = cache_->motionTable(id);
    if (!table) continue;
    for (const auto& [key, cycle] : table->cycles) {
      if (cycle.anims.empty()) continue;
      if (const auto anim = cache_->animation(cycle.anims.front().animId)) {
        partCounts_[id] = anim->partCount;
        break;
      }
    }
  }
}

float MotionIndex::score(uint32_t tableId, const AnimFrame& pose) {
  const auto table = cache_->motionTable(tableId);
  if (!table) return kUnscored;
  uint32_t key = 0;
  bool haveKey = false;
  if (const auto d = table->styleDefaults.find(table->defaultStyle); d != table->styleDefaults.end()) {
    key = (table->defaultStyle << 16) | (d->second & 0xFFFFFF);
    haveKey = table->cycles.contains(key);
  }
  if (!haveKey) key = table->cycles.empty() ? 0 : table->cycles.begin()->first;
  const auto cycle = table->cycles.find(key);
  if (cycle == table->cycles.end() || cycle->second.anims.empty()) return kUnscored;
  const AnimRef& ref = cycle->second.anims.front();
  const auto anim = cache_->animation(ref.animId);
  if (!anim || anim->frames.empty()) return kUnscored;
  const int64_t last = static_cast<int64_t>(anim->frames.size()) - 1;
  const auto f = static_cast<size_t>(std::clamp<int64_t>(ref.lowFrame, 0, last));
  const AnimFrame& frame = anim->frames[f];
  const size_t n = std::min(pose.partFrames.size(), frame.partFrames.size());
  if (n == 0) return kUnscored;
  float sum = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const auto& a = pose.partFrames[i].origin;
    const auto& b = frame.partFrames[i].origin;
    const float dx = a[0] - b[0];
    const float dy = a[1] - b[1];
    const float dz = a[2] - b[2];
    sum += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  const float mean = sum / static_cast<float>(n);
  // Origins holding NaN would make the order undefined; such a table cannot be scored.
  return std::isnan(mean) ? kUnscored : mean;
}

std::vector<uint32_t> MotionIndex::candidates(const Setup& setup) {
  build();
  std::vector<uint32_t> ids;
  for (const auto& [id, parts] : partCounts_) {
    if (parts == setup.parts.size() && id != setup.defaultMotionTable) ids.push_back(id);
  }
  const AnimFrame* pose = restPose(setup);
  if (pose && ids.size() >= 2) {
    std::vector<std::pair<float, uint32_t>> scored;
    scored.reserve(ids.size());
    for (const uint32_t id : ids) scored.emplace_back(score(id, *pose), id);
    std::sort(scored.begin(), scored.end());  // ascending score, equal scores by ascending id
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = scored[i].second;
  }
  if (setup.defaultMotionTable != 0) ids.insert(ids.begin(), setup.defaultMotionTable);
  return ids;
}

}  // namespace ve

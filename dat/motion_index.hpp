#pragma once
// MotionIndex: every motion table of the portal archive by the part count of its animations, so a
// model whose own table lacks a cycle can borrow one from a table that moves as many parts; the
// candidates are ranked by how closely their first frame matches the model's rest pose.
#include <cstdint>
#include <map>
#include <vector>

#include "dat/setup_animation.hpp"

namespace ve {

class DatCache;

class MotionIndex {
 public:
  explicit MotionIndex(DatCache* cache) : cache_(cache) {}

  // Fills the index on the first call; later calls do nothing.
  void build();
  // The setup's own table first (when not 0), then every other table of its part count, best first.
  std::vector<uint32_t> candidates(const Setup& setup);

  bool built() const { return built_; }
  const std::map<uint32_t, uint32_t>& partCounts() const { return partCounts_; }

 private:
  float score(uint32_t tableId, const AnimFrame& pose);

  DatCache* cache_;
  bool built_ = false;
  std::map<uint32_t, uint32_t> partCounts_;  // table id -> part count
};

}  // namespace ve

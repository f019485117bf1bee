#pragma once
// PoseBaker: the working state of one model bake: a Setup's parts, scales and rest pose, the
// animation segments of one motion, and the pose of every part at a time as a 4x4 matrix.
// AnimSegment: one played frame range of one Animation.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dat/motion_table.hpp"
#include "dat/setup_animation.hpp"

namespace ve {

class DatCache;

struct AnimSegment {
  std::shared_ptr<const Animation> animation;
  int32_t low = 0;          // first frame index
  int32_t high = 0;         // last frame index, inclusive
  float framerate = 30.0f;  // frames per second; negative plays high down to low

  float duration() const;
};

// Column by column, translation in elements 12 to 14.
using PoseMatrix = std::array<float, 16>;

struct PoseBaker {
  uint32_t setupId = 0;
  std::shared_ptr<const Setup> setup;
  std::vector<uint32_t> parts;  // GfxObj id per part
  std::vector<std::array<float, 3>> scales;
  std::vector<PartFrame> restFrames;
  std::vector<AnimSegment> segments;  // the current motion
  float time = 0.0f;                  // seconds; set before each sample

  void reset();
  // False when the Setup does not load.
  bool load(DatCache& cache, uint32_t id);
  void setMotion(DatCache& cache, const MotionData& motion);
  // One matrix per part, in part order: translation x rotation x scale.
  std::vector<PoseMatrix> sample() const;
};

}  // namespace ve

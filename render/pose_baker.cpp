/*
 * Turns a Setup and a motion into one pose matrix per part at a given time. load copies the parts
 * and scales, with missing scales set to 1. It takes the rest pose from placement 101, else
 * placement 0, else the first placement. setMotion makes a clamped frame segment from each
 * animation reference, dropping references whose animation is missing or empty. sample first walks
 * the segments by their durations to find the frame pair. It then blends each part's origin
 * linearly and its rotation by slerp, falling back to the rest frame, and builds the matrix with
 * the part's scale. Call load, then setMotion, then set time, then sample.
 */
#include "render/pose_baker.hpp"

#include <algorithm>
#include <cmath>

#include "dat/dat_cache.hpp"

namespace ve {
namespace {

constexpr int32_t kRestPlacement = 101;
constexpr float kDefaultFramerate = 30.0f;
constexpr float kMinFramerate = 0.001f;

using Quat = std::array<float, 4>;  // w, x, y, z

Quat normalisedOrIdentity(const Quat& q) {
  const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // Written as !(length >= ...) so a NaN length also gives the identity.
  if (!(length >= 1e-8f)) return {1.0f, 0.0f, 0.0f, 0.0f};
  return {q[0] / length, q[1] / length, q[2] / length, q[3] / length};
}

// Along the short arc; nearly equal rotations blend linearly, where slerp's sin(theta) vanishes.
Quat slerp(const Quat& a, Quat b, float f) {
  // q and -q are the same rotation; flipping b when the dot is negative takes the shorter way.
  float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  if (d < 0.0f) {
    for (float& c : b) c = -c;
    d = -d;
  }
  float wa = 1.0f - f;
  float wb = f;
  // Dots above 0.9995, including ones above 1 from rounding, never reach acos. A NaN dot gives NaN
  // weights, which normalisedOrIdentity turns into the identity.
  if (!(d > 0.9995f)) {
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    wa = std::sin((1.0f - f) * theta) / s;
    wb = std::sin(f * theta) / s;
  }
  return normalisedOrIdentity(
      {wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2], wa * a[3] + wb * b[3]});
}

// Offset n of a segment counts down from high when it plays backwards.
const AnimFrame& frameAt(const AnimSegment& s, int32_t n) {
  // Example: low 2, high 5; forwards, n = 1 is frame 3, backwards it is frame 4.
  const int32_t index = s.framerate >= 0.0f ? s.low + n : s.high - n;
  return s.animation->frames[static_cast<size_t>(index)];
}

}  // namespace

float AnimSegment::duration() const {
  // Frames are counted inclusively. Example: low 0, high 29 at 30 or -30 fps lasts 1 s; the floor
  // keeps a zero rate from dividing by zero.
  return static_cast<float>(high - low + 1) / std::max(std::fabs(framerate), kMinFramerate);
}

void PoseBaker::reset() {
  setupId = 0;
  setup.reset();
  parts.clear();
  scales.clear();
  restFrames.clear();
  segments.clear();
  time = 0.0f;
}

bool PoseBaker::load(DatCache& cache, uint32_t id) {
  reset();
  auto record = cache.setup(id);
  if (!record) return false;
  setupId = id;
  setup = std::move(record);
  parts = setup->parts;
  scales.assign(parts.size(), {1.0f, 1.0f, 1.0f});
  // Parts past the Setup's scale list keep scale 1.
  std::copy_n(setup->scales.begin(), std::min(setup->scales.size(), parts.size()), scales.begin());
  restFrames.assign(parts.size(), PartFrame{});

  const auto& placements = setup->placements;
  auto rest = placements.find(kRestPlacement);
  if (rest == placements.end()) rest = placements.find(0);
  // On an empty map begin() equals end(), so the check below keeps the identity rest frames.
  if (rest == placements.end()) rest = placements.begin();
  if (rest != placements.end()) {
    const auto& frames = rest->second.partFrames;
    std::copy_n(frames.begin(), std::min(frames.size(), parts.size()), restFrames.begin());
  }
  return true;
}

void PoseBaker::setMotion(DatCache& cache, const MotionData& motion) {
  segments.clear();
  time = 0.0f;
  for (const AnimRef& ref : motion.anims) {
    auto animation = cache.animation(ref.animId);
    if (!animation || animation->frames.empty()) continue;
    const int32_t last = static_cast<int32_t>(animation->frames.size()) - 1;
    AnimSegment s;
    // Example with 10 frames: low 12 and high 3 become low 9 and high 9; a negative high means the
    // last frame.
    s.low = ref.lowFrame < 0 ? 0 : std::min(ref.lowFrame, last);
    s.high = ref.highFrame < 0 ? last : std::min(last, std::max(ref.highFrame, s.low));
    // Rates near zero become 30 fps; any other rate keeps its sign.
    s.framerate = std::fabs(ref.framerate) < kMinFramerate ? kDefaultFramerate : ref.framerate;
    s.animation = std::move(animation);
    segments.push_back(std::move(s));
  }
}

std::vector<PoseMatrix> PoseBaker::sample() const {
  std::vector<PoseMatrix> out(parts.size());

  // The segment and the two frames are the same for every part.
  const AnimFrame* frameA = nullptr;
  const AnimFrame* frameB = nullptr;
  float f = 0.0f;
  if (!segments.empty()) {
    float t = time;
    size_t j = 0;
    // The last segment takes any leftover time. Past the motion's end, k stays at span and f rises
    // to 1, blending towards the next segment's first frame.
    while (j + 1 < segments.size() && t >= segments[j].duration()) {
      t -= segments[j].duration();
      ++j;
    }
    const AnimSegment& s = segments[j];
    const int32_t span = s.high - s.low;
    // Negative time counts as time 0.
    const float m = std::max(0.0f, std::fabs(s.framerate) * t);
    // Compared as floats first: m may be far beyond any int.
    const int32_t k = m >= static_cast<float>(span) ? span : static_cast<int32_t>(m);
    f = std::clamp(m - static_cast<float>(k), 0.0f, 1.0f);
    frameA = &frameAt(s, k);
    // A segment's last frame blends into the next segment's first frame, and the last segment's
    // into the first segment's.
    frameB = k + 1 <= span ? &frameAt(s, k + 1) : &frameAt(segments[(j + 1) % segments.size()], 0);
  }

  for (size_t i = 0; i < parts.size(); ++i) {
    const PartFrame identity;
    const PartFrame& rest = i < restFrames.size() ? restFrames[i] : identity;
    std::array<float, 3> origin = rest.origin;
    Quat q = rest.rotation;
    if (frameA) {
      // Parts past a frame's own list use the rest frame at both ends.
      const PartFrame& a = i < frameA->partFrames.size() ? frameA->partFrames[i] : rest;
      const PartFrame& b = i < frameB->partFrames.size() ? frameB->partFrames[i] : rest;
      for (int c = 0; c < 3; ++c) origin[c] = a.origin[c] + f * (b.origin[c] - a.origin[c]);
      q = slerp(a.rotation, b.rotation, f);
    }
    // The rest rotation is normalised as well, so an animation-free sample still gives a unit
    // rotation.
    q = normalisedOrIdentity(q);

    const auto [w, x, y, z] = q;
    const auto& [sx, sy, sz] = i < scales.size() ? scales[i] : std::array<float, 3>{1.0f, 1.0f, 1.0f};
    // Quaternion to rotation matrix, column by column, with each column multiplied by its axis's
    // scale; column four holds the origin.
    out[i] = {sx * (1 - 2 * (y * y + z * z)),
              sx * 2 * (x * y + w * z),
              sx * 2 * (x * z - w * y),
              0.0f,
              sy * 2 * (x * y - w * z),
              sy * (1 - 2 * (x * x + z * z)),
              sy * 2 * (y * z + w * x),
              0.0f,
              sz * 2 * (x * z + w * y),
              sz * 2 * (y * z - w * x),
              sz * (1 - 2 * (x * x + y * y)),
              0.0f,
              origin[0],
              origin[1],
              origin[2],
              1.0f};
  }
  return out;
}

}  // namespace ve

#pragma once
// bakeSkinnedModel: turns one legacy Setup and a motion table that fits it into a BakedModel with
// the clips Ready, WalkForward, RunForward, Death, Action and, when asked, the five jump clips,
// sampled at 60 rows per second. The model is not uploaded.
#include <cstdint>
#include <string>

namespace ve {

class DatCache;
class MotionIndex;
struct BakedModel;
struct ModelOverrides;

// Legacy motion commands (low 16 bits).
inline constexpr uint16_t kMotionReady = 3;
inline constexpr uint16_t kMotionWalkForward = 5;
inline constexpr uint16_t kMotionRunForward = 7;
inline constexpr uint16_t kMotionDead = 17;
inline constexpr uint16_t kMotionCrouch = 18;
inline constexpr uint16_t kMotionFalling = 21;
inline constexpr uint16_t kMotionCastSpell = 211;

// actionCommand 0 asks for an attack. error and overrides may be null. On failure the model keeps
// whatever was filled and error holds name + ": " + the reason.
bool bakeSkinnedModel(DatCache& cache, MotionIndex& motionIndex, uint32_t setupId, const std::string& name,
                      BakedModel& model, std::string* error, uint16_t actionCommand, bool jumpClips,
                      const ModelOverrides* overrides);

}  // namespace ve

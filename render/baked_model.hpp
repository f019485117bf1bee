#pragma once
// BakedModel: a legacy model ready for the model renderer: one merged mesh, its texture layers,
// a table of per-part transforms for every baked clip (AnimClip, BakedAnimation) and the facts
// the shell drives it by. Filled by the skinned and the static bakers, uploaded by the renderer.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dat/texture_decoding.hpp"
#include "platform/gfx.hpp"
#include "render/model_geometry.hpp"
#include "run/model_footprint.hpp"

namespace ve {

struct AnimClip {
  std::string name;
  uint32_t motionKey = 0;  // the cycle baked; 0 for links and fallbacks
  uint32_t firstRow = 0;
  uint32_t frameCount = 1;
  float duration = 0.0f;            // seconds
  std::array<float, 3> velocity{};  // model space, y forward
};

// Row r, part p starts at float (r x partCount + p) x 12: the upper three rows of the part's
// transform, four floats each.
struct BakedAnimation {
  uint32_t partCount = 0;
  uint32_t rowCount = 0;
  std::vector<float> rows;
  std::vector<AnimClip> clips;
};

inline constexpr uint32_t kFloatsPerPartRow = 12;
inline constexpr float kRowsPerSecond = 60.0f;

// Clip slots: indices into BakedModel::clipSlots.
enum ClipSlot : int32_t {
  kSlotReady = 0,
  kSlotWalk,
  kSlotRun,
  kSlotDeath,
  kSlotAction,
  kSlotCrouch,
  kSlotLaunch,
  kSlotFalling,
  kSlotLand,
  kSlotLandRun,
  kClipSlotCount,
};

struct BakedModel {
  std::string name;
  uint32_t setupId = 0;
  uint32_t motionTableId = 0;
  std::vector<ModelVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<RgbaImage> layers;  // 256x256 each
  BakedAnimation animation;
  std::array<int32_t, kClipSlotCount> clipSlots{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // -1 none
  bool hasJumpClips = false;
  float walkSpeed = 1.2f;  // metres per second
  float runSpeed = 3.5f;
  bool hasDeath = false;   // false: the Death clip is a copy of Ready, not to be played
  bool hasAction = false;  // likewise for Action
  float height = 1.8f;     // metres
  float radius = 0.5f;
  double bakeMs = 0.0;
  ModelFootprint footprint;
  std::vector<std::array<float, 6>> partBoxes;  // min x, y, z, max x, y, z
  gfx::VertexBufferHandle vertexBuffer;
  gfx::IndexBufferHandle indexBuffer;
  gfx::TextureHandle layerTexture;
  gfx::TextureHandle animTexture;
};

// Writes name + ": " + message into error when given; returns false for the baker to return.
bool reportBakeError(const std::string& name, const std::string& message, std::string* error);

}  // namespace ve

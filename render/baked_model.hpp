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

  // Part's transform in the first row of the first clip, 4x4 column by column (identity when
  // the part or the row is missing).
  std::array<float, 16> restMatrix(uint32_t part) const;
};

inline constexpr uint32_t kFloatsPerPartRow = 12;
inline constexpr float kRowsPerSecond = 60.0f;

// A GPU handle of a model: copied like the handle, but a move leaves the source invalid, so a
// model moved into a cache never shares its GPU objects with the one it came from.
template <typename H>
struct GpuHandle : H {
  GpuHandle() = default;
  GpuHandle(H handle) : H(handle) {}  // NOLINT: assigned from the layer's create calls
  GpuHandle(const GpuHandle&) = default;
  GpuHandle& operator=(const GpuHandle&) = default;
  GpuHandle(GpuHandle&& other) noexcept : H(other) { other.idx = gfx::kInvalidHandle; }
  GpuHandle& operator=(GpuHandle&& other) noexcept {
    H::operator=(other);
    if (this != &other) other.idx = gfx::kInvalidHandle;
    return *this;
  }
  GpuHandle& operator=(H handle) {
    H::operator=(handle);
    return *this;
  }
};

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
  GpuHandle<gfx::VertexBufferHandle> vertexBuffer;
  GpuHandle<gfx::IndexBufferHandle> indexBuffer;
  GpuHandle<gfx::TextureHandle> layerTexture;
  GpuHandle<gfx::TextureHandle> animTexture;

  // True when the point lies strictly inside one of the part boxes of the instance at
  // (x, y, z) turned by yaw about +Z and scaled, each box grown by margin.
  bool containsPoint(float x, float y, float z, float yaw, float scale, float px, float py, float pz,
                     float margin) const;
};

// Destroys the model's GPU objects (after the frame that may still draw them) and marks them
// invalid. The bakers call it before baking into a model that was uploaded.
void releaseModelGpu(BakedModel& model);

// Writes name + ": " + message into error when given; returns false for the baker to return.
bool reportBakeError(const std::string& name, const std::string& message, std::string* error);

}  // namespace ve

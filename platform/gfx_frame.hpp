#pragma once
// What one frame of the graphics layer hands to its back end: the views and the sorted draws,
// with their uniform values and transient memory, and the back-end interface itself.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx.hpp"

namespace ve::gfx {

struct Rect {
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Intersection of two top-left rectangles; empty (zero size) when they do not overlap.
Rect intersect(const Rect& a, const Rect& b);

struct ViewSetup {
  std::string name;
  Rect rect;
  uint16_t clearFlags = 0;
  uint32_t clearRgba = 0x000000FF;
  float clearDepth = 1.0f;
  uint8_t clearStencil = 0;
  std::array<float, 16> view{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::array<float, 16> proj{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ViewMode mode = ViewMode::Default;
  bool touched = false;  // this frame; cleared by frame()
};

enum class StreamSource : uint8_t { None, Static, Transient };

struct VertexStream {
  StreamSource source = StreamSource::None;
  VertexBufferHandle handle;  // Static
  uint32_t byteOffset = 0;    // Transient: into the frame's transient vertex memory
  uint32_t startVertex = 0;
  uint32_t numVertices = 0;
  VertexLayout layout;
};

struct IndexStream {
  StreamSource source = StreamSource::None;
  IndexBufferHandle handle;
  uint32_t byteOffset = 0;
  bool index32 = false;
  uint32_t firstIndex = 0;
  uint32_t numIndices = 0;
};

struct InstanceStream {
  uint32_t byteOffset = 0;  // into the frame's instance memory, first instance included
  uint16_t stride = 0;
  uint32_t num = 0;  // 0: not instanced
};

struct TextureBinding {
  UniformHandle sampler;
  TextureHandle texture;
  uint32_t flags = kSamplerUseTextureFlags;
};

// One uniform's value for one draw: num vec4s (or mat4s) at Frame::uniformData[offset].
struct UniformValue {
  UniformHandle handle;
  uint32_t offset = 0;
  uint16_t num = 0;
};

struct Draw {
  ViewId view = 0;
  ProgramHandle program;
  uint64_t state = kStateDefault;
  uint32_t rgba = 0;
  bool hasScissor = false;
  Rect scissor;  // as set; the back end intersects it with the view's rectangle
  uint32_t depth = 0;
  uint32_t sequence = 0;  // submission order within the frame
  VertexStream vertices;
  IndexStream indices;
  InstanceStream instances;
  std::array<TextureBinding, kTextureStages> textures{};
  uint32_t transformOffset = 0;  // floats into Frame::transforms
  uint16_t transformCount = 0;
  uint32_t uniformsBegin = 0;  // range of Frame::uniformValues
  uint32_t uniformsEnd = 0;
};

// Allocator whose resize leaves new elements default-initialised: for byte buffers that are
// always written before they are read, growing them costs no zeroing and no page faults
// until a frame first uses the space.
template <class T>
struct NoInitAllocator : std::allocator<T> {
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
};
using ScratchBytes = std::vector<uint8_t, NoInitAllocator<uint8_t>>;

struct Frame {
  std::array<ViewSetup, kViewCount> views{};
  std::vector<Draw> draws;  // in execution order once frame() has sorted them
  std::vector<float> uniformData;
  std::vector<UniformValue> uniformValues;
  std::vector<float> transforms;
  ScratchBytes transientVertices;  // sized to the budget at init
  ScratchBytes transientIndices;
  ScratchBytes instanceData;
  uint32_t transientVertexUsed = 0;
  uint32_t transientIndexUsed = 0;
  uint32_t instanceUsed = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t resetFlags = 0;
  std::string screenshotPath;  // empty: none requested
};

// Orders the draws for execution: by view id; within a view submission order (Sequential),
// opaque before blended (Default) or by the submit depth (DepthAscending/DepthDescending).
void sortDraws(Frame& frame);

// The scissor a draw is executed with: its own clamped to the view's rectangle, or the view's.
Rect effectiveScissor(const Draw& draw, const ViewSetup& view);

struct TextureDesc {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t numMips = 1;
  uint16_t numLayers = 1;
  TextureFormat format = TextureFormat::RGBA8;
  uint32_t flags = 0;  // default sampler flags
  bool array = false;  // a 2-D array texture, even of one layer
};

// Bytes of one mip level of one layer.
uint32_t mipBytes(const TextureDesc& desc, uint8_t mip);

// Where the frames go: the GPU, or a log that tests read. Resources are created at once and
// destroyed after the frame that used them.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool init(const Init& init, Caps& caps, std::string& error) = 0;
  virtual void shutdown() = 0;
  virtual void reset(uint32_t width, uint32_t height, uint32_t flags) = 0;
  virtual void createVertexBuffer(uint16_t idx, const void* data, uint32_t size) = 0;
  virtual void createIndexBuffer(uint16_t idx, const void* data, uint32_t size) = 0;
  virtual void createTexture(uint16_t idx, const TextureDesc& desc, const void* data) = 0;
  virtual void updateTexture(uint16_t idx, const TextureDesc& desc, uint16_t layer, uint8_t mip,
                             const Rect& rect, const void* data, uint32_t pitch) = 0;
  virtual void createUniform(uint16_t idx, const std::string& name, UniformType type, uint16_t num) = 0;
  virtual bool createProgram(uint16_t idx, const char* vertexSource, const char* fragmentSource,
                             std::string& log) = 0;
  virtual void destroyVertexBuffer(uint16_t idx) = 0;
  virtual void destroyIndexBuffer(uint16_t idx) = 0;
  virtual void destroyTexture(uint16_t idx) = 0;
  virtual void destroyUniform(uint16_t idx) = 0;
  virtual void destroyProgram(uint16_t idx) = 0;
  // Executes the sorted frame. When a screenshot is requested, fills bgra with the back buffer
  // (bottom row first, pitch width x 4) before presenting.
  virtual void render(const Frame& frame, Stats& stats, std::vector<uint8_t>* bgra) = 0;
};

std::unique_ptr<Backend> makeGlBackend();
std::unique_ptr<Backend> makeRecordingBackend();

}  // namespace ve::gfx

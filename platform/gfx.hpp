#pragma once
// Our small graphics layer in the shape of bgfx, on OpenGL 3.3 core: 16-bit handles, views
// 0-4 executed in id order at frame(), per-frame transient and instance memory, screenshots
// answered at frame end. A recording back end with the same calls runs without a GPU.
#include <SDL3/SDL_video.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace ve::gfx {

constexpr uint16_t kInvalidHandle = 0xFFFF;

template <typename Tag>
struct Handle {
  uint16_t idx = kInvalidHandle;
  friend bool operator==(Handle, Handle) = default;
};
using TextureHandle = Handle<struct TextureTag>;
using ProgramHandle = Handle<struct ProgramTag>;
using UniformHandle = Handle<struct UniformTag>;
using VertexBufferHandle = Handle<struct VertexBufferTag>;
using IndexBufferHandle = Handle<struct IndexBufferTag>;

template <typename Tag>
constexpr bool isValid(Handle<Tag> handle) {
  return handle.idx != kInvalidHandle;
}

using ViewId = uint16_t;
constexpr ViewId kViewCount = 5;
constexpr uint8_t kTextureStages = 8;
constexpr uint16_t kMaxTransforms = 32;

// Render state bits. The values are bgfx's, so a state written as a number means the same here.
constexpr uint64_t kStateWriteR = 0x1;
constexpr uint64_t kStateWriteG = 0x2;
constexpr uint64_t kStateWriteB = 0x4;
constexpr uint64_t kStateWriteA = 0x8;
constexpr uint64_t kStateWriteRgb = kStateWriteR | kStateWriteG | kStateWriteB;
constexpr uint64_t kStateWriteZ = 0x0000004000000000;
constexpr uint64_t kStateDepthTestLess = 0x10;
constexpr uint64_t kStateDepthTestLequal = 0x20;
constexpr uint64_t kStateDepthTestEqual = 0x30;
constexpr uint64_t kStateDepthTestGequal = 0x40;
constexpr uint64_t kStateDepthTestGreater = 0x50;
constexpr uint64_t kStateDepthTestNotequal = 0x60;
constexpr uint64_t kStateDepthTestNever = 0x70;
constexpr uint64_t kStateDepthTestAlways = 0x80;
constexpr uint64_t kStateDepthTestMask = 0xF0;
constexpr uint64_t kStateBlendZero = 0x1000;
constexpr uint64_t kStateBlendOne = 0x2000;
constexpr uint64_t kStateBlendSrcColor = 0x3000;
constexpr uint64_t kStateBlendInvSrcColor = 0x4000;
constexpr uint64_t kStateBlendSrcAlpha = 0x5000;
constexpr uint64_t kStateBlendInvSrcAlpha = 0x6000;
constexpr uint64_t kStateBlendDstAlpha = 0x7000;
constexpr uint64_t kStateBlendInvDstAlpha = 0x8000;
constexpr uint64_t kStateBlendDstColor = 0x9000;
constexpr uint64_t kStateBlendInvDstColor = 0xA000;
constexpr uint64_t kStateBlendMask = 0x000000000FFFF000;
constexpr uint64_t kStateBlendEquationMask = 0x00000003F0000000;
constexpr uint64_t kStateCullCw = 0x0000001000000000;
constexpr uint64_t kStateCullCcw = 0x0000002000000000;
constexpr uint64_t kStateCullMask = 0x0000003000000000;
constexpr uint64_t kStatePtTristrip = 0x0001000000000000;
constexpr uint64_t kStatePtLines = 0x0002000000000000;
constexpr uint64_t kStatePtLinestrip = 0x0003000000000000;
constexpr uint64_t kStatePtPoints = 0x0004000000000000;
constexpr uint64_t kStatePtMask = 0x0007000000000000;
constexpr uint64_t kStateMsaa = 0x0100000000000000;
constexpr uint64_t kStateDefault =
    kStateWriteRgb | kStateWriteA | kStateWriteZ | kStateDepthTestLess | kStateCullCw | kStateMsaa;

// Source and destination factors for colour and alpha alike.
constexpr uint64_t stateBlendFunc(uint64_t src, uint64_t dst) {
  const uint64_t rgb = src | (dst << 4);
  return rgb | (rgb << 8);
}
constexpr uint64_t kStateBlendAdd = stateBlendFunc(kStateBlendOne, kStateBlendOne);
constexpr uint64_t kStateBlendAlpha = stateBlendFunc(kStateBlendSrcAlpha, kStateBlendInvSrcAlpha);

constexpr uint16_t kClearColor = 0x1;
constexpr uint16_t kClearDepth = 0x2;
constexpr uint16_t kClearStencil = 0x4;

constexpr uint32_t kResetMsaaX4 = 0x20;
constexpr uint32_t kResetVsync = 0x80;

// Sampler bits (bgfx's values): wrap is repeat and filtering linear unless said.
constexpr uint32_t kSamplerUMirror = 0x1;
constexpr uint32_t kSamplerUClamp = 0x2;
constexpr uint32_t kSamplerUMask = 0x3;
constexpr uint32_t kSamplerVMirror = 0x4;
constexpr uint32_t kSamplerVClamp = 0x8;
constexpr uint32_t kSamplerVMask = 0xC;
constexpr uint32_t kSamplerMinPoint = 0x40;
constexpr uint32_t kSamplerMinAnisotropic = 0x80;
constexpr uint32_t kSamplerMinMask = 0xC0;
constexpr uint32_t kSamplerMagPoint = 0x100;
constexpr uint32_t kSamplerMagAnisotropic = 0x200;
constexpr uint32_t kSamplerMagMask = 0x300;
constexpr uint32_t kSamplerMipPoint = 0x400;
constexpr uint32_t kSamplerPoint = kSamplerMinPoint | kSamplerMagPoint | kSamplerMipPoint;
constexpr uint32_t kSamplerUseTextureFlags = 0xFFFFFFFF;
// Texture creation flag of our own, above the sampler bits: a 2-D array even of one layer, for
// shaders that sample a sampler2DArray whatever the layer count.
constexpr uint64_t kTextureArray = uint64_t{1} << 40;

constexpr uint16_t kBufferIndex32 = 0x1000;

enum class TextureFormat : uint8_t { RGBA8, RGBA32F };
enum class UniformType : uint8_t { Sampler, Vec4, Mat4 };
enum class ViewMode : uint8_t { Default, Sequential, DepthAscending, DepthDescending };

// Fixed attribute slots; the shaders name them a_position, a_normal, ... and i_data0..i_data4.
enum class Attrib : uint8_t {
  Position,
  Normal,
  Tangent,
  Color0,
  Color1,
  Indices,
  Weight,
  TexCoord0,
  TexCoord1,
  TexCoord2,
  TexCoord3,
  Count
};
enum class AttribType : uint8_t { Uint8, Int16, Float };
constexpr uint8_t kFirstInstanceSlot = static_cast<uint8_t>(Attrib::Count);  // i_data0
constexpr uint8_t kInstanceSlots = 5;

class VertexLayout {
 public:
  struct Element {
    Attrib attrib = Attrib::Position;
    uint8_t num = 0;
    AttribType type = AttribType::Float;
    bool normalized = false;
    uint16_t offset = 0;
  };

  VertexLayout& begin();
  VertexLayout& add(Attrib attrib, uint8_t num, AttribType type, bool normalized = false);
  VertexLayout& end() { return *this; }

  uint16_t stride = 0;
  uint8_t count = 0;
  Element elements[static_cast<int>(Attrib::Count)]{};
};

// Per-frame memory handed out by the alloc calls; valid until frame().
struct TransientVertexBuffer {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t offset = 0;  // bytes into the frame's transient vertex memory
  uint32_t numVertices = 0;
  VertexLayout layout;
};

struct TransientIndexBuffer {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t offset = 0;
  uint32_t numIndices = 0;
  bool index32 = false;
};

struct InstanceDataBuffer {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t offset = 0;
  uint32_t num = 0;
  uint16_t stride = 0;
};

enum class Fatal : uint8_t {
  DebugCheck,
  InvalidShader,
  UnableToInitialize,
  UnableToCreateTexture,
  DeviceLost
};

// The program's hooks into the layer; the same slots as bgfx's callback interface.
class CallbackI {
 public:
  virtual ~CallbackI() = default;
  virtual void fatal(const char* filePath, uint16_t line, Fatal code, const char* message) = 0;
  virtual void traceVargs(const char* filePath, uint16_t line, const char* format, va_list args) = 0;
  virtual void profilerBegin(const char* name, uint32_t abgr, const char* filePath, uint16_t line) = 0;
  virtual void profilerBeginLiteral(const char* name, uint32_t abgr, const char* filePath, uint16_t line) = 0;
  virtual void profilerEnd() = 0;
  virtual uint32_t cacheReadSize(uint64_t id) = 0;
  virtual bool cacheRead(uint64_t id, void* data, uint32_t size) = 0;
  virtual void cacheWrite(uint64_t id, const void* data, uint32_t size) = 0;
  // data: size bytes of BGRA rows, pitch bytes apart; bottom row first when yflip is set. Null,
  // with size 0, when the back buffer could not be read (too large to hold, or a GL error).
  virtual void screenShot(const char* filePath, uint32_t width, uint32_t height, uint32_t pitch,
                          const void* data, uint32_t size, bool yflip) = 0;
  virtual void captureBegin(uint32_t width, uint32_t height, uint32_t pitch, TextureFormat format,
                            bool yflip) = 0;
  virtual void captureEnd() = 0;
  virtual void captureFrame(const void* data, uint32_t size) = 0;
};

enum class BackendType : uint8_t { OpenGL, Recording };

struct Limits {
  uint32_t transientVertexBytes = 6u << 20;
  uint32_t transientIndexBytes = 2u << 20;
  uint32_t instanceBytes = 4u << 20;
};

struct Init {
  BackendType backend = BackendType::OpenGL;
  SDL_Window* window = nullptr;  // made with createWindow (OpenGL only)
  uint32_t width = 1280;
  uint32_t height = 720;
  uint32_t resetFlags = kResetVsync;
  CallbackI* callback = nullptr;
  Limits limits;
};

struct Caps {
  BackendType backend = BackendType::OpenGL;
  bool homogeneousDepth = true;  // clip-space depth runs from -1 to 1
  uint32_t msaaSamples = 0;      // samples of the back buffer, 0 without multisampling
  std::string rendererName;      // GL_RENDERER
  uint32_t maxFramebufferSide = 0;  // largest back buffer and texture side; 0 when unknown
};

struct Stats {
  int64_t cpuTimeFrame = 0;  // between the last two frame() calls
  int64_t cpuTimeBegin = 0;  // the last frame's execution by the back end
  int64_t cpuTimeEnd = 0;
  int64_t cpuTimerFreq = 1000000000;
  int64_t gpuTimeBegin = 0;  // an earlier frame's GPU time, from timer queries
  int64_t gpuTimeEnd = 0;
  int64_t gpuTimerFreq = 0;  // 0 while no GPU time is known
  uint32_t numDraw = 0;
  uint16_t width = 0;
  uint16_t height = 0;
};

// A window the OpenGL back end can draw into: `flags` plus SDL_WINDOW_OPENGL, asking for a
// 3.3 core context with 4x multisampling and falling back to none. Null when SDL refuses.
SDL_Window* createWindow(const char* title, int width, int height, SDL_WindowFlags flags);

// False with a reason on stderr when the back end cannot start.
bool init(const Init& init);
void shutdown();
void reset(uint32_t width, uint32_t height, uint32_t flags);
// Executes the frame's views in id order, presents, and starts the next frame. Returns the
// number of the frame just finished.
uint32_t frame();

const Caps& getCaps();
const Stats& getStats();
// Whether a GL_RENDERER names a rasterizer that runs on the CPU (llvmpipe, softpipe, SwiftShader
// and the like).
bool isSoftwareRasterizer(std::string_view rendererName);

void setViewName(ViewId id, const char* name);
void setViewRect(ViewId id, uint16_t x, uint16_t y, uint16_t width, uint16_t height);  // top-left origin
void setViewClear(ViewId id, uint16_t flags, uint32_t rgba = 0x000000FF, float depth = 1.0f,
                  uint8_t stencil = 0);
void setViewTransform(ViewId id, const float* view, const float* proj);
void setViewMode(ViewId id, ViewMode mode);
void touch(ViewId id);

VertexBufferHandle createVertexBuffer(const void* data, uint32_t size, const VertexLayout& layout);
IndexBufferHandle createIndexBuffer(const void* data, uint32_t size, uint16_t flags = 0);
void destroy(VertexBufferHandle handle);
void destroy(IndexBufferHandle handle);

uint32_t getAvailTransientVertexBuffer(uint32_t num, const VertexLayout& layout);
uint32_t getAvailTransientIndexBuffer(uint32_t num, bool index32 = false);
uint32_t getAvailInstanceDataBuffer(uint32_t num, uint16_t stride);
// Callers ask for what getAvail* allows; a request beyond it yields an empty buffer.
void allocTransientVertexBuffer(TransientVertexBuffer* buffer, uint32_t num, const VertexLayout& layout);
void allocTransientIndexBuffer(TransientIndexBuffer* buffer, uint32_t num, bool index32 = false);
void allocInstanceDataBuffer(InstanceDataBuffer* buffer, uint32_t num, uint16_t stride);

// data, when given, holds every layer in turn, each with all its mips (largest first).
// Invalid handle when the size is zero or data is shorter than that.
TextureHandle createTexture2D(uint16_t width, uint16_t height, bool hasMips, uint16_t numLayers,
                              TextureFormat format, uint64_t flags, const void* data = nullptr,
                              uint32_t size = 0);
// pitch in bytes; 0 means tightly packed rows.
void updateTexture2D(TextureHandle handle, uint16_t layer, uint8_t mip, uint16_t x, uint16_t y,
                     uint16_t width, uint16_t height, const void* data, uint32_t size, uint32_t pitch = 0);
void destroy(TextureHandle handle);

UniformHandle createUniform(const char* name, UniformType type, uint16_t num = 1);
void destroy(UniformHandle handle);

// GLSL 3.30 sources. Invalid handle, with the compiler's log on stderr, when they do not build.
ProgramHandle createProgram(const char* vertexSource, const char* fragmentSource);
void destroy(ProgramHandle handle);

// Destroys what the handle holds, if anything, and leaves it invalid.
template <typename Handle>
void destroyIfValid(Handle& handle) {
  if (isValid(handle)) destroy(handle);
  handle = Handle{};
}

// Draw state, gathered until submit.
void setState(uint64_t state, uint32_t rgba = 0);
void setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height);  // top-left origin
void setTransform(const float* matrices, uint16_t num = 1);                // u_model
void setUniform(UniformHandle handle, const void* value, uint16_t num = 1);
void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture,
                uint32_t flags = kSamplerUseTextureFlags);
void setVertexBuffer(VertexBufferHandle handle, uint32_t startVertex = 0, uint32_t numVertices = UINT32_MAX);
void setVertexBuffer(const TransientVertexBuffer* buffer, uint32_t startVertex = 0,
                     uint32_t numVertices = UINT32_MAX);
void setIndexBuffer(IndexBufferHandle handle, uint32_t firstIndex = 0, uint32_t numIndices = UINT32_MAX);
void setIndexBuffer(const TransientIndexBuffer* buffer, uint32_t firstIndex = 0,
                    uint32_t numIndices = UINT32_MAX);
void setInstanceDataBuffer(const InstanceDataBuffer* buffer, uint32_t start = 0, uint32_t num = UINT32_MAX);
// Queues the draw into the view and clears the draw state. An invalid program only touches the view.
void submit(ViewId id, ProgramHandle program, uint32_t depth = 0);

// The back buffer at the end of the next frame goes to the callback's screenShot with this path.
void requestScreenShot(const char* filePath);

}  // namespace ve::gfx

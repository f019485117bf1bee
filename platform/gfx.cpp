// The front end of the graphics layer: handles, draw state, budgets and the frame's order; the
// back end only executes what it is handed.
#include <SDL3/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/clock.hpp"
#include "platform/gfx_frame.hpp"

namespace ve::gfx {
namespace {

// The most indices any one resource pool hands out; once this many exist and none is free, alloc
// returns kInvalidHandle.
constexpr uint16_t kMaxHandles = 4096;


// Hands out small indices for one kind of resource, reusing released ones before growing. live_
// marks the indices in use and free_ holds released ones, so release expects an index that is
// currently live.
class HandlePool {
 public:
  // The most recently released index comes back first: after releasing 3 and then 7, the next
  // alloc returns 7 and the one after returns 3.
  uint16_t alloc() {
    if (!free_.empty()) {
      const uint16_t idx = free_.back();
      free_.pop_back();
      live_[idx] = true;
      return idx;
    }
    if (live_.size() >= kMaxHandles) return kInvalidHandle;
    live_.push_back(true);
    return static_cast<uint16_t>(live_.size() - 1);
  }
  void release(uint16_t idx) {
    live_[idx] = false;
    free_.push_back(idx);
  }
  bool isLive(uint16_t idx) const { return idx < live_.size() && live_[idx]; }
  // Live indices in ascending order; shutdown and createUniform walk these instead of the raw
  // flags.
  std::vector<uint16_t> liveHandles() const {
    std::vector<uint16_t> out;
    for (uint16_t i = 0; i < live_.size(); ++i)
      if (live_[i]) out.push_back(i);
    return out;
  }

 private:
  std::vector<bool> live_;
  std::vector<uint16_t> free_;
};

// Bookkeeping for one uniform, kept on the front end so that submit can copy the current value
// into each draw without asking the backend.
struct UniformInfo {
  std::string name;
  UniformType type = UniformType::Vec4;
  uint16_t num = 1;
  std::vector<float> value;  // empty until set
  uint32_t refs = 0;         // creations of the same name less destructions
};

// Tells queueDestroy and destroyNow which pool and which backend call a deferred destruction
// belongs to.
enum class Kind : uint8_t { VertexBuffer, IndexBuffer, Texture, Uniform, Program };

// All state of the graphics layer, held in g. The per-handle vectors are indexed by handle index
// and grown on demand by growTo, so they can be longer than the number of live handles and keep
// old entries for released indices until those indices are reused.
struct Context {
  std::unique_ptr<Backend> backend;
  CallbackI* callback = nullptr;
  Caps caps;
  Stats stats;
  Frame frame;
  HandlePool vertexBuffers, indexBuffers, textures, uniforms, programs;
  std::vector<VertexLayout> vertexLayouts;  // by vertex buffer
  std::vector<uint32_t> vertexCounts;
  std::vector<uint32_t> indexCounts;
  std::vector<bool> index32;
  std::vector<TextureDesc> textureDescs;
  std::vector<UniformInfo> uniformInfos;
  // Uniforms whose value has been set at least once, in the order they were first set; submit
  // copies each of them into every draw.
  std::vector<uint16_t> uniformsWithValue;
  // The draw being built by the set* calls; submit takes it and leaves a fresh one behind.
  Draw pending;
  // Submission counter within the frame, stamped on each draw and reset to 0 by frame().
  uint32_t sequence = 0;
  // Resources whose destruction waits until the current frame has rendered.
  std::vector<std::pair<Kind, uint16_t>> destroyAfterFrame;
  uint32_t frameNumber = 0;
  // Steady-clock time of the previous frame() call, or of init, from which stats.cpuTimeFrame is
  // measured.
  int64_t lastFrameNs = 0;
};

// The single context: null before init and after shutdown, which the guarded calls test before
// doing anything.
std::unique_ptr<Context> g;

template <typename T>
void growTo(std::vector<T>& list, uint16_t idx) {
  // Only grows: a vector of size 3 asked for index 5 becomes size 6, while index 2 leaves it
  // alone.
  if (list.size() <= idx) list.resize(idx + 1);
}

HandlePool& poolOf(Kind kind) {
  switch (kind) {
    case Kind::VertexBuffer:
      return g->vertexBuffers;
    case Kind::IndexBuffer:
      return g->indexBuffers;
    case Kind::Texture:
      return g->textures;
    case Kind::Uniform:
      return g->uniforms;
    case Kind::Program:
      // Program falls through to the return below, so every path yields a pool reference.
      break;
  }
  return g->programs;
}

// Frees the resource at the backend, clears a uniform's name, value and reference count so a
// reused index starts blank, and only then returns the index to its pool.
void destroyNow(Kind kind, uint16_t idx) {
  switch (kind) {
    case Kind::VertexBuffer:
      g->backend->destroyVertexBuffer(idx);
      break;
    case Kind::IndexBuffer:
      g->backend->destroyIndexBuffer(idx);
      break;
    case Kind::Texture:
      g->backend->destroyTexture(idx);
      break;
    case Kind::Uniform:
      g->backend->destroyUniform(idx);
      g->uniformInfos[idx] = UniformInfo{};
      std::erase(g->uniformsWithValue, idx);
      break;
    case Kind::Program:
      g->backend->destroyProgram(idx);
      break;
  }
  poolOf(kind).release(idx);
}

// Destroyed after the frame so draws already queued still find their resources.
void queueDestroy(Kind kind, uint16_t idx) {
  // Dead indices and ones already queued are ignored, so destroying a handle twice in one frame
  // never releases its index twice.
  if (!g || !poolOf(kind).isLive(idx)) return;
  for (const auto& queued : g->destroyAfterFrame)
    if (queued.first == kind && queued.second == idx) return;
  g->destroyAfterFrame.emplace_back(kind, idx);
}

bool validView(ViewId id) { return g && id < kViewCount; }

// Bytes to skip so that an allocation of `stride`-sized items starts on a multiple of stride.
uint32_t alignUp(uint32_t offset, uint32_t stride) {
  // Rounds offset up to the next multiple of stride: offset 10 at stride 12 gives 12, offset 24
  // stays 24, and stride 0 leaves the offset unchanged.
  return stride == 0 ? offset : (offset + stride - 1) / stride * stride;
}

// How many of num items still fit after used bytes: stride 12, used 10, budget 100 gives start 12
// and room for (100 - 12) / 12 = 7, so a request for 10 gets 7 and a request for 5 gets 5.
uint32_t available(uint32_t used, uint32_t budget, uint32_t stride, uint32_t num) {
  if (stride == 0) return 0;
  const uint32_t start = alignUp(used, stride);
  if (start >= budget) return 0;
  return std::min(num, (budget - start) / stride);
}

}  // namespace

VertexLayout& VertexLayout::begin() {
  // Clears stride and count so the following add calls build the layout from scratch.
  stride = 0;
  count = 0;
  return *this;
}

VertexLayout& VertexLayout::add(Attrib attrib, uint8_t num, AttribType type, bool normalized) {
  // Once Attrib::Count elements are present, further attributes are dropped.
  if (count >= static_cast<uint8_t>(Attrib::Count)) return *this;
  const uint16_t size = type == AttribType::Float ? 4 : type == AttribType::Int16 ? 2 : 1;
  elements[count++] = Element{attrib, num, type, normalized, stride};
  // GL wants attributes on 4-byte boundaries, as bgfx pads them.
  stride = static_cast<uint16_t>(stride + (num * size + 3) / 4 * 4);
  return *this;
}

SDL_Window* createWindow(const char* title, int width, int height, SDL_WindowFlags flags) {
  // Drops attributes left by earlier calls, then asks for an OpenGL 3.3 core context with 24-bit
  // depth, 8-bit stencil and 4x multisampling.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
  if (SDL_Window* window = SDL_CreateWindow(title, width, height, flags | SDL_WINDOW_OPENGL)) return window;
  // If no window could be made with multisampling, it is switched off and creation is tried once
  // more.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  return SDL_CreateWindow(title, width, height, flags | SDL_WINDOW_OPENGL);
}

bool init(const Init& desc) {
  // Replaces any running context. The new one is built aside and moved into g only after the
  // backend starts, so a failed init leaves g null.
  if (g) shutdown();
  auto context = std::make_unique<Context>();
  context->backend = desc.backend == BackendType::Recording ? makeRecordingBackend() : makeGlBackend();
  context->callback = desc.callback;
  context->caps.backend = desc.backend;
  std::string error;
  if (!context->backend->init(desc, context->caps, error)) {
    std::fprintf(stderr, "gfx: %s\n", error.c_str());
    return false;
  }
  Frame& frame = context->frame;
  // The per-frame scratch arrays are sized once here from desc.limits and bound every transient
  // allocation until the next init.
  frame.transientVertices.resize(desc.limits.transientVertexBytes);
  frame.transientIndices.resize(desc.limits.transientIndexBytes);
  frame.instanceData.resize(desc.limits.instanceBytes);
  frame.width = desc.width;
  frame.height = desc.height;
  frame.resetFlags = desc.resetFlags;
  context->stats.width = static_cast<uint16_t>(desc.width);
  context->stats.height = static_cast<uint16_t>(desc.height);
  context->lastFrameNs = static_cast<int64_t>(nowNanoseconds());
  g = std::move(context);
  return true;
}

void shutdown() {
  if (!g) return;
  // Deferred destroys are flushed first; destroyNow releases each index, so the sweep of live
  // handles below cannot destroy them a second time.
  for (const auto& [kind, idx] : g->destroyAfterFrame) destroyNow(kind, idx);
  g->destroyAfterFrame.clear();
  // Every handle still live is destroyed, programs first and vertex buffers last, before the
  // backend itself shuts down.
  for (Kind kind : {Kind::Program, Kind::Uniform, Kind::Texture, Kind::IndexBuffer, Kind::VertexBuffer})
    for (uint16_t idx : poolOf(kind).liveHandles()) destroyNow(kind, idx);
  g->backend->shutdown();
  g.reset();
}

void reset(uint32_t width, uint32_t height, uint32_t flags) {
  if (!g) return;
  g->frame.width = width;
  g->frame.height = height;
  g->frame.resetFlags = flags;
  g->stats.width = static_cast<uint16_t>(width);
  g->stats.height = static_cast<uint16_t>(height);
  g->backend->reset(width, height, flags);
}

// Ends the frame: sorts and renders the draws, reports a requested screenshot, runs deferred
// destroys only after rendering so queued draws still found their resources, then clears the
// per-frame data and records the CPU time since the previous call. Returns the number of the frame
// just finished, counting from 0.
uint32_t frame() {
  if (!g) return 0;
  Frame& current = g->frame;
  sortDraws(current);
  std::vector<uint8_t> bgra;
  const bool shot = !current.screenshotPath.empty();
  // Pixels are read back only when a screenshot is pending.
  g->backend->render(current, g->stats, shot ? &bgra : nullptr);
  g->stats.numDraw = static_cast<uint32_t>(current.draws.size());
  // Four bytes per BGRA pixel: a width of 800 gives a pitch of 3200.
  const uint32_t pitch = current.width * 4;
  if (shot && g->callback) {
    // Without the pixels the callback still hears of the shot (no data), so it can report it.
    const bool read = !bgra.empty() && bgra.size() == size_t{pitch} * current.height;
    g->callback->screenShot(current.screenshotPath.c_str(), current.width, current.height, pitch,
                            read ? bgra.data() : nullptr, read ? static_cast<uint32_t>(bgra.size()) : 0,
                            true);
  }
  for (const auto& [kind, idx] : g->destroyAfterFrame) destroyNow(kind, idx);
  g->destroyAfterFrame.clear();

  // Per-frame lists are emptied and transient use restarts at 0, so transient buffers allocated
  // this frame must not be used in the next one.
  current.draws.clear();
  current.uniformData.clear();
  current.uniformValues.clear();
  current.transforms.clear();
  current.transientVertexUsed = current.transientIndexUsed = current.instanceUsed = 0;
  current.screenshotPath.clear();
  // Only the touched mark is per frame; each view's rect, clear values, transforms and mode carry
  // over.
  for (ViewSetup& view : current.views) view.touched = false;
  // A draw that was set up but never submitted is dropped here.
  g->pending = Draw{};
  g->sequence = 0;
  const int64_t now = static_cast<int64_t>(nowNanoseconds());
  g->stats.cpuTimeFrame = now - g->lastFrameNs;
  g->lastFrameNs = now;
  return g->frameNumber++;
}

const Caps& getCaps() {
  // A default Caps before init or after shutdown, so callers get a reference in every case.
  static const Caps none;
  return g ? g->caps : none;
}

bool isSoftwareRasterizer(std::string_view rendererName) {
  std::string name(rendererName);
  // Lowercased first, so the match ignores case: a renderer named LLVMpipe matches the word
  // llvmpipe anywhere in its name.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  for (const char* word : {"llvmpipe", "softpipe", "swiftshader", "software", "gdi generic"})
    if (name.find(word) != std::string::npos) return true;
  return false;
}

const Stats& getStats() {
  static const Stats none;
  return g ? g->stats : none;
}

void setViewName(ViewId id, const char* name) {
  // A null name is stored as empty.
  if (validView(id)) g->frame.views[id].name = name ? name : "";
}

void setViewRect(ViewId id, uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  if (validView(id)) g->frame.views[id].rect = Rect{x, y, width, height};
}

void setViewClear(ViewId id, uint16_t flags, uint32_t rgba, float depth, uint8_t stencil) {
  if (!validView(id)) return;
  ViewSetup& view = g->frame.views[id];
  view.clearFlags = flags;
  view.clearRgba = rgba;
  view.clearDepth = depth;
  view.clearStencil = stencil;
}

void setViewTransform(ViewId id, const float* view, const float* proj) {
  if (!validView(id)) return;
  static constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ViewSetup& setup = g->frame.views[id];
  // Both matrices start as identity, so a null pointer leaves identity in that slot; a non-null
  // one must point to 16 floats.
  setup.view = kIdentity;
  setup.proj = kIdentity;
  if (view) std::copy_n(view, 16, setup.view.begin());
  if (proj) std::copy_n(proj, 16, setup.proj.begin());
}

void setViewMode(ViewId id, ViewMode mode) {
  if (validView(id)) g->frame.views[id].mode = mode;
}

void touch(ViewId id) {
  if (validView(id)) g->frame.views[id].touched = true;
}

VertexBufferHandle createVertexBuffer(const void* data, uint32_t size, const VertexLayout& layout) {
  // Without a context, data, size or a non-zero stride, a default handle comes back and nothing is
  // allocated.
  if (!g || !data || size == 0 || layout.stride == 0) return {};
  const uint16_t idx = g->vertexBuffers.alloc();
  if (idx == kInvalidHandle) return {};
  growTo(g->vertexLayouts, idx);
  growTo(g->vertexCounts, idx);
  g->vertexLayouts[idx] = layout;
  // The vertex count rounds down: 100 bytes at stride 12 give 8 vertices and leave 4 bytes unused.
  g->vertexCounts[idx] = size / layout.stride;
  g->backend->createVertexBuffer(idx, data, size);
  return {idx};
}

IndexBufferHandle createIndexBuffer(const void* data, uint32_t size, uint16_t flags) {
  if (!g || !data || size == 0) return {};
  const uint16_t idx = g->indexBuffers.alloc();
  if (idx == kInvalidHandle) return {};
  // The index width comes from kBufferIndex32: 10 bytes hold 5 indices of 2 bytes, or 2 of 4 bytes
  // with 2 bytes left over.
  const bool wide = (flags & kBufferIndex32) != 0;
  growTo(g->indexCounts, idx);
  growTo(g->index32, idx);
  g->index32[idx] = wide;
  g->indexCounts[idx] = size / (wide ? 4 : 2);
  g->backend->createIndexBuffer(idx, data, size);
  return {idx};
}

void destroy(VertexBufferHandle handle) { queueDestroy(Kind::VertexBuffer, handle.idx); }
void destroy(IndexBufferHandle handle) { queueDestroy(Kind::IndexBuffer, handle.idx); }
void destroy(TextureHandle handle) { queueDestroy(Kind::Texture, handle.idx); }
void destroy(UniformHandle handle) {
  // Drops one reference; only the last one queues the real destruction, and a uniform whose count
  // is already 0 is left alone.
  if (!g || !g->uniforms.isLive(handle.idx)) return;
  UniformInfo& info = g->uniformInfos[handle.idx];
  if (info.refs > 0 && --info.refs == 0) queueDestroy(Kind::Uniform, handle.idx);
}
void destroy(ProgramHandle handle) { queueDestroy(Kind::Program, handle.idx); }

uint32_t getAvailTransientVertexBuffer(uint32_t num, const VertexLayout& layout) {
  if (!g) return 0;
  const Frame& frame = g->frame;
  // How many vertices of this layout, at most num, still fit in the frame's transient vertex
  // space.
  return available(frame.transientVertexUsed, static_cast<uint32_t>(frame.transientVertices.size()),
                   layout.stride, num);
}

uint32_t getAvailTransientIndexBuffer(uint32_t num, bool index32) {
  if (!g) return 0;
  const Frame& frame = g->frame;
  return available(frame.transientIndexUsed, static_cast<uint32_t>(frame.transientIndices.size()),
                   index32 ? 4 : 2, num);
}

uint32_t getAvailInstanceDataBuffer(uint32_t num, uint16_t stride) {
  if (!g) return 0;
  const Frame& frame = g->frame;
  // Instance attributes are read as vec4s, so the stride is a multiple of 16 bytes.
  if (stride % 16 != 0) return 0;
  return available(frame.instanceUsed, static_cast<uint32_t>(frame.instanceData.size()), stride, num);
}

// All or nothing: the buffer is reset first and keeps null data unless all num vertices fit, so
// callers test data. The region starts at the used mark rounded up to the stride: used 10 at
// stride 12 gives offset 12, and 5 vertices move the mark to 72.
void allocTransientVertexBuffer(TransientVertexBuffer* buffer, uint32_t num, const VertexLayout& layout) {
  if (!buffer) return;
  *buffer = TransientVertexBuffer{};
  buffer->layout = layout;
  if (num == 0 || getAvailTransientVertexBuffer(num, layout) < num) return;
  Frame& frame = g->frame;
  buffer->offset = alignUp(frame.transientVertexUsed, layout.stride);
  buffer->size = num * layout.stride;
  buffer->numVertices = num;
  buffer->data = frame.transientVertices.data() + buffer->offset;
  frame.transientVertexUsed = buffer->offset + buffer->size;
}

// Same all-or-nothing rule; 16-bit indices align to 2 bytes and 32-bit ones to 4.
void allocTransientIndexBuffer(TransientIndexBuffer* buffer, uint32_t num, bool index32) {
  if (!buffer) return;
  *buffer = TransientIndexBuffer{};
  buffer->index32 = index32;
  if (num == 0 || getAvailTransientIndexBuffer(num, index32) < num) return;
  Frame& frame = g->frame;
  const uint32_t width = index32 ? 4 : 2;
  buffer->offset = alignUp(frame.transientIndexUsed, width);
  buffer->size = num * width;
  buffer->numIndices = num;
  buffer->data = frame.transientIndices.data() + buffer->offset;
  frame.transientIndexUsed = buffer->offset + buffer->size;
}

void allocInstanceDataBuffer(InstanceDataBuffer* buffer, uint32_t num, uint16_t stride) {
  if (!buffer) return;
  *buffer = InstanceDataBuffer{};
  buffer->stride = stride;
  // A stride that is not a multiple of 16 makes the availability check return 0, so nothing is
  // allocated.
  if (num == 0 || getAvailInstanceDataBuffer(num, stride) < num) return;
  Frame& frame = g->frame;
  buffer->offset = alignUp(frame.instanceUsed, stride);
  buffer->size = num * stride;
  buffer->num = num;
  buffer->data = frame.instanceData.data() + buffer->offset;
  frame.instanceUsed = buffer->offset + buffer->size;
}

TextureHandle createTexture2D(uint16_t width, uint16_t height, bool hasMips, uint16_t numLayers,
                              TextureFormat format, uint64_t flags, const void* data, uint32_t size) {
  if (!g || width == 0 || height == 0 || numLayers == 0) return {};
  TextureDesc desc;
  desc.width = width;
  desc.height = height;
  desc.numLayers = numLayers;
  // A texture is an array when it has more than one layer or the kTextureArray flag is set.
  desc.array = numLayers > 1 || (flags & kTextureArray) != 0;
  desc.format = format;
  desc.flags = static_cast<uint32_t>(flags);
  // The mip chain runs down to 1 pixel on the longer side: 256 by 64 gives 9 levels, 256, 128 and
  // so on down to 1.
  if (hasMips) {
    uint32_t largest = std::max(width, height);
    desc.numMips = 1;
    while (largest > 1) {
      largest >>= 1;
      ++desc.numMips;
    }
  }
  if (data) {
    uint64_t needed = 0;
    for (uint8_t mip = 0; mip < desc.numMips; ++mip) needed += mipBytes(desc, mip);
    // needed covers one layer; with data, size must cover every level of every layer or no texture
    // is made.
    if (needed * numLayers > size) return {};
  }
  const uint16_t idx = g->textures.alloc();
  if (idx == kInvalidHandle) return {};
  growTo(g->textureDescs, idx);
  g->textureDescs[idx] = desc;
  g->backend->createTexture(idx, desc, data);
  return {idx};
}

void updateTexture2D(TextureHandle handle, uint16_t layer, uint8_t mip, uint16_t x, uint16_t y,
                     uint16_t width, uint16_t height, const void* data, uint32_t size, uint32_t pitch) {
  // Rejected quietly, changing nothing, on a dead handle, missing data or an empty rectangle.
  if (!g || !g->textures.isLive(handle.idx) || !data || width == 0 || height == 0) return;
  const TextureDesc& desc = g->textureDescs[handle.idx];
  if (layer >= desc.numLayers || mip >= desc.numMips) return;
  // A mip level halves per step but never drops below 1, and the rectangle must lie inside it.
  const uint32_t mipWidth = std::max<uint32_t>(desc.width >> mip, 1);
  const uint32_t mipHeight = std::max<uint32_t>(desc.height >> mip, 1);
  if (uint32_t{x} + width > mipWidth || uint32_t{y} + height > mipHeight) return;
  // A texel takes 16 bytes for RGBA32F and 4 for every other format.
  const uint32_t rowBytes = width * (desc.format == TextureFormat::RGBA32F ? 16u : 4u);
  // Pitch 0 means tightly packed rows. Otherwise pitch must hold at least a row and a whole number
  // of texels, and the last row only needs rowBytes: a 10 by 4 RGBA8 update at pitch 64 needs 64 ×
  // 3 + 40 = 232 bytes.
  if (pitch == 0) pitch = rowBytes;
  if (pitch < rowBytes || pitch % (rowBytes / width) != 0 || uint64_t{pitch} * (height - 1) + rowBytes > size)
    return;
  g->backend->updateTexture(handle.idx, desc, layer, mip, Rect{x, y, width, height}, data, pitch);
}

UniformHandle createUniform(const char* name, UniformType type, uint16_t num) {
  // A match by name below ignores the type and count asked for here and returns the existing
  // uniform.
  if (!g || !name || num == 0) return {};
  // The same name twice gives the same uniform, counted, as in bgfx.
  for (uint16_t idx : g->uniforms.liveHandles()) {
    UniformInfo& info = g->uniformInfos[idx];
    if (info.name == name && info.refs > 0) {
      ++info.refs;
      return {idx};
    }
  }
  const uint16_t idx = g->uniforms.alloc();
  if (idx == kInvalidHandle) return {};
  growTo(g->uniformInfos, idx);
  // A new uniform starts with one reference and no value.
  g->uniformInfos[idx] = UniformInfo{name, type, num, {}, 1};
  g->backend->createUniform(idx, name, type, num);
  return {idx};
}

ProgramHandle createProgram(const char* vertexSource, const char* fragmentSource) {
  if (!g || !vertexSource || !fragmentSource) return {};
  const uint16_t idx = g->programs.alloc();
  if (idx == kInvalidHandle) return {};
  std::string log;
  // On a build failure the backend's log goes to stderr and the index goes back to the pool at
  // once.
  if (!g->backend->createProgram(idx, vertexSource, fragmentSource, log)) {
    std::fprintf(stderr, "gfx: program does not build: %s\n", log.c_str());
    g->programs.release(idx);
    return {};
  }
  return {idx};
}

void setState(uint64_t state, uint32_t rgba) {
  if (!g) return;
  // State, scissor, transforms, textures and streams all go into the pending draw and last only
  // until the next submit.
  g->pending.state = state;
  g->pending.rgba = rgba;
}

void setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  if (!g) return;
  g->pending.hasScissor = true;
  g->pending.scissor = Rect{x, y, width, height};
}

void setTransform(const float* matrices, uint16_t num) {
  if (!g || !matrices || num == 0) return;
  // At most kMaxTransforms matrices of 16 floats are copied into the frame; calling this twice
  // before submit leaves the first copy in the frame, unused.
  num = std::min(num, kMaxTransforms);
  g->pending.transformOffset = static_cast<uint32_t>(g->frame.transforms.size());
  g->pending.transformCount = num;
  g->frame.transforms.insert(g->frame.transforms.end(), matrices, matrices + 16 * num);
}

void setUniform(UniformHandle handle, const void* value, uint16_t num) {
  if (!g || !value || !g->uniforms.isLive(handle.idx)) return;
  UniformInfo& info = g->uniformInfos[handle.idx];
  // Samplers take no value here; they are bound through setTexture.
  if (info.type == UniformType::Sampler) return;
  // num is clamped to the declared count, and a Mat4 element takes 16 floats while the other types
  // take 4. The value is kept in the uniform itself, not in the pending draw, so every later
  // submit, in this frame and in later ones, uses it until it is set again.
  const size_t floats = size_t{std::min(num, info.num)} * (info.type == UniformType::Mat4 ? 16 : 4);
  if (info.value.empty()) g->uniformsWithValue.push_back(handle.idx);
  info.value.resize(floats);
  std::memcpy(info.value.data(), value, floats * sizeof(float));
}

void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture, uint32_t flags) {
  if (!g || stage >= kTextureStages) return;
  // Texture and sampler handles are checked only at submit, where dead ones are cleared.
  g->pending.textures[stage] = TextureBinding{sampler, texture, flags};
}

void setVertexBuffer(VertexBufferHandle handle, uint32_t startVertex, uint32_t numVertices) {
  if (!g || !g->vertexBuffers.isLive(handle.idx)) return;
  VertexStream& stream = g->pending.vertices;
  const uint32_t count = g->vertexCounts[handle.idx];
  stream = VertexStream{};
  stream.source = StreamSource::Static;
  stream.handle = handle;
  // Start and count are clamped to the buffer: with 8 vertices, start 6 and count 10 give 2
  // vertices, and start 20 gives start 8 with 0 vertices.
  stream.startVertex = std::min(startVertex, count);
  stream.numVertices = std::min(numVertices, count - stream.startVertex);
  stream.layout = g->vertexLayouts[handle.idx];
}

void setVertexBuffer(const TransientVertexBuffer* buffer, uint32_t startVertex, uint32_t numVertices) {
  // A buffer whose allocation failed, with null data, is ignored.
  if (!g || !buffer || !buffer->data) return;
  VertexStream& stream = g->pending.vertices;
  stream = VertexStream{};
  stream.source = StreamSource::Transient;
  stream.byteOffset = buffer->offset;
  stream.startVertex = std::min(startVertex, buffer->numVertices);
  stream.numVertices = std::min(numVertices, buffer->numVertices - stream.startVertex);
  stream.layout = buffer->layout;
}

void setIndexBuffer(IndexBufferHandle handle, uint32_t firstIndex, uint32_t numIndices) {
  if (!g || !g->indexBuffers.isLive(handle.idx)) return;
  IndexStream& stream = g->pending.indices;
  const uint32_t count = g->indexCounts[handle.idx];
  stream = IndexStream{};
  stream.source = StreamSource::Static;
  stream.handle = handle;
  stream.index32 = g->index32[handle.idx];
  stream.firstIndex = std::min(firstIndex, count);
  stream.numIndices = std::min(numIndices, count - stream.firstIndex);
}

void setIndexBuffer(const TransientIndexBuffer* buffer, uint32_t firstIndex, uint32_t numIndices) {
  if (!g || !buffer || !buffer->data) return;
  IndexStream& stream = g->pending.indices;
  stream = IndexStream{};
  stream.source = StreamSource::Transient;
  stream.byteOffset = buffer->offset;
  stream.index32 = buffer->index32;
  stream.firstIndex = std::min(firstIndex, buffer->numIndices);
  stream.numIndices = std::min(numIndices, buffer->numIndices - stream.firstIndex);
}

void setInstanceDataBuffer(const InstanceDataBuffer* buffer, uint32_t start, uint32_t num) {
  if (!g || !buffer || !buffer->data) return;
  InstanceStream& stream = g->pending.instances;
  start = std::min(start, buffer->num);
  // start becomes a byte offset here: offset 64, stride 32 and start 2 give byteOffset 128.
  stream.byteOffset = buffer->offset + start * buffer->stride;
  stream.stride = buffer->stride;
  stream.num = std::min(num, buffer->num - start);
}

void submit(ViewId id, ProgramHandle program, uint32_t depth) {
  if (!g) return;
  // The pending draw is taken even when the view or the program is rejected, so a rejected submit
  // never carries state into the next draw.
  Draw draw = std::exchange(g->pending, Draw{});
  if (id >= kViewCount) return;
  // A dead program still marks the view touched, so it is handled like a touched view.
  if (!g->programs.isLive(program.idx)) {
    touch(id);
    return;
  }
  Frame& frame = g->frame;
  frame.views[id].touched = true;  // a view with draws is cleared like a touched one
  draw.view = id;
  draw.program = program;
  draw.depth = depth;
  draw.sequence = g->sequence++;
  for (TextureBinding& binding : draw.textures)
    if (!g->textures.isLive(binding.texture.idx) || !g->uniforms.isLive(binding.sampler.idx)) binding = {};
  draw.uniformsBegin = static_cast<uint32_t>(frame.uniformValues.size());
  // uniformsBegin and uniformsEnd bound this draw's copy in frame.uniformValues, and each entry
  // points at its floats in frame.uniformData, so setting a uniform after submit leaves draws
  // already submitted unchanged.
  for (uint16_t idx : g->uniformsWithValue) {
    const UniformInfo& info = g->uniformInfos[idx];
    const uint16_t num = static_cast<uint16_t>(info.value.size() / (info.type == UniformType::Mat4 ? 16 : 4));
    frame.uniformValues.push_back(UniformValue{{idx}, static_cast<uint32_t>(frame.uniformData.size()), num});
    frame.uniformData.insert(frame.uniformData.end(), info.value.begin(), info.value.end());
  }
  draw.uniformsEnd = static_cast<uint32_t>(frame.uniformValues.size());
  frame.draws.push_back(std::move(draw));
}

void requestScreenShot(const char* filePath) {
  // Only the last request before frame() is kept, and frame() clears it.
  if (g && filePath) g->frame.screenshotPath = filePath;
}

}  // namespace ve::gfx

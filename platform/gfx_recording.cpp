/*
 * A Backend that draws nothing and instead writes what it was asked to do into one process-wide
 * RecordingLog. recording() exposes that log. init empties it, so it must run before anything else
 * is recorded. Create and destroy calls keep live counts and per-handle maps. render stores the
 * frame's fields in lastFrame and can return a back buffer built by paintClears.
 */
#include "platform/gfx_recording.hpp"

#include <algorithm>
#include <cstring>

namespace ve::gfx {
namespace {

// A function-local static shared by every RecordingBackend, so a second backend's init wipes the
// first one's log.
RecordingLog& log() {
  static RecordingLog instance;
  return instance;
}

class RecordingBackend final : public Backend {
 public:
  bool init(const Init& init, Caps& caps, std::string& error) override {
    // A zero-sized buffer is rejected before the log is reset, so the previous log stays readable.
    if (init.width == 0 || init.height == 0) {
      error = "back buffer of zero size";
      return false;
    }
    log() = RecordingLog{};
    caps.homogeneousDepth = true;
    // Only the x4 MSAA flag reports samples. Every other flag combination reports 0.
    caps.msaaSamples = (init.resetFlags & kResetMsaaX4) ? 4 : 0;
    caps.rendererName = "recording";
    return true;
  }
  void shutdown() override {}
  void reset(uint32_t, uint32_t, uint32_t) override { ++log().resets; }
  void createVertexBuffer(uint16_t, const void*, uint32_t) override { ++log().liveVertexBuffers; }
  void createIndexBuffer(uint16_t, const void*, uint32_t) override { ++log().liveIndexBuffers; }
  void createTexture(uint16_t idx, const TextureDesc& desc, const void* data) override {
    RecordedTexture& texture = log().textures[idx];
    // operator[] creates the entry or replaces one under a reused handle. The pixels cover mip 0
    // only and stay zero-filled when data is null.
    texture = RecordedTexture{desc, std::vector<uint8_t>(mipBytes(desc, 0)), 0};
    if (data) std::memcpy(texture.pixels.data(), data, texture.pixels.size());
  }
  void updateTexture(uint16_t idx, const TextureDesc& desc, uint16_t layer, uint8_t mip, const Rect& rect,
                     const void* data, uint32_t pitch) override {
    RecordedTexture& texture = log().textures[idx];
    ++texture.updates;
    // Updates to any layer or mip are counted, but only layer 0, mip 0 is stored, so only that one
    // is copied.
    if (layer != 0 || mip != 0) return;
    // RGBA32F is 16 bytes per pixel; every other format is taken as 4.
    const uint32_t pixelBytes = desc.format == TextureFormat::RGBA32F ? 16 : 4;
    const uint32_t rowBytes = rect.width * pixelBytes;
    for (uint32_t row = 0; row < rect.height; ++row) {
      // Destination offset example: rect at (2, 1) in a texture 8 wide with 4-byte pixels gives (1
      // * 8 + 2) * 4 = 40. The source moves by the caller's pitch, which may exceed rowBytes.
      std::memcpy(texture.pixels.data() + ((rect.y + row) * desc.width + rect.x) * pixelBytes,
                  static_cast<const uint8_t*>(data) + row * pitch, rowBytes);
    }
  }
  void createUniform(uint16_t idx, const std::string& name, UniformType, uint16_t) override {
    log().uniforms[idx] = name;
  }
  bool createProgram(uint16_t, const char* vertexSource, const char* fragmentSource,
                     std::string& text) override {
    // Only empty sources fail; on failure `text` carries the message.
    if (*vertexSource == '\0' || *fragmentSource == '\0') {
      text = "empty shader source";
      return false;
    }
    ++log().livePrograms;
    return true;
  }
  void destroyVertexBuffer(uint16_t) override { --log().liveVertexBuffers; }
  void destroyIndexBuffer(uint16_t) override { --log().liveIndexBuffers; }
  // Erasing a handle that is not in the map does nothing.
  void destroyTexture(uint16_t idx) override { log().textures.erase(idx); }
  void destroyUniform(uint16_t idx) override { log().uniforms.erase(idx); }
  void destroyProgram(uint16_t) override { --log().livePrograms; }

  void render(const Frame& frame, Stats& stats, std::vector<uint8_t>* bgra) override {
    RecordingLog& out = log();
    ++out.frames;
    // The budgets' memory is not copied: tests read what was used, not the bytes.
    out.lastFrame.views = frame.views;
    out.lastFrame.draws = frame.draws;
    out.lastFrame.uniformData = frame.uniformData;
    out.lastFrame.uniformValues = frame.uniformValues;
    out.lastFrame.transforms = frame.transforms;
    out.lastFrame.transientVertexUsed = frame.transientVertexUsed;
    out.lastFrame.transientIndexUsed = frame.transientIndexUsed;
    out.lastFrame.instanceUsed = frame.instanceUsed;
    out.lastFrame.width = frame.width;
    out.lastFrame.height = frame.height;
    out.lastFrame.resetFlags = frame.resetFlags;
    out.lastFrame.screenshotPath = frame.screenshotPath;
    // Both times are zeroed, so recorded frames show no elapsed CPU time.
    stats.cpuTimeBegin = stats.cpuTimeEnd = 0;
    if (bgra) *bgra = paintClears(frame);
  }
};

}  // namespace

const RecordingLog& recording() { return log(); }

std::vector<uint8_t> paintClears(const Frame& frame) {
  // Starts all zero, so pixels no view clears stay transparent black.
  std::vector<uint8_t> pixels(size_t{frame.width} * frame.height * 4, 0);
  const Rect screen{0, 0, static_cast<uint16_t>(frame.width), static_cast<uint16_t>(frame.height)};
  for (const ViewSetup& view : frame.views) {
    // Views are painted in order, so a later clear overwrites an earlier one where their
    // rectangles overlap.
    if (!view.touched || !(view.clearFlags & kClearColor)) continue;
    const Rect area = intersect(view.rect, screen);
    // clearRgba is read as 0xRRGGBBAA and reordered to B, G, R, A. For example, 0xFF000080 becomes
    // {0, 0, 0xFF, 0x80}.
    const uint8_t bgraColor[4] = {
        static_cast<uint8_t>(view.clearRgba >> 8), static_cast<uint8_t>(view.clearRgba >> 16),
        static_cast<uint8_t>(view.clearRgba >> 24), static_cast<uint8_t>(view.clearRgba)};
    for (uint32_t y = area.y; y < uint32_t{area.y} + area.height; ++y) {
      // y counts from the top, and rows are stored bottom-up. With a height of 4, y = 0 is written
      // to row 3.
      const uint32_t bottomUpRow = frame.height - 1 - y;
      for (uint32_t x = area.x; x < uint32_t{area.x} + area.width; ++x)
        std::memcpy(pixels.data() + (size_t{bottomUpRow} * frame.width + x) * 4, bgraColor, 4);
    }
  }
  return pixels;
}

std::unique_ptr<Backend> makeRecordingBackend() { return std::make_unique<RecordingBackend>(); }

}  // namespace ve::gfx

#pragma once
// Renderer: owns the graphics layer for the program, fixes the five views every drawing part
// submits into, turns the orbit camera into view and projection once per frame, and writes
// requested screenshots as PNG through its callback. createImageTexture uploads a decoded image.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gfx.hpp"
#include "render/camera_rig.hpp"

namespace ve {

struct TextureImage;

// View ids of the frame, drawn in this order.
constexpr gfx::ViewId kViewScene = 0;
constexpr gfx::ViewId kViewLines = 1;
constexpr gfx::ViewId kViewTranslucent = 2;
constexpr gfx::ViewId kViewImGui = 3;
constexpr gfx::ViewId kViewOverlay = 4;

constexpr uint32_t kOverlayClearColor = 0x1A1E2AFF;

class Renderer {
 public:
  class ScreenshotCallback final : public gfx::CallbackI {
   public:
    void fatal(const char* filePath, uint16_t line, gfx::Fatal code, const char* message) override;
    void traceVargs(const char* filePath, uint16_t line, const char* format, va_list args) override;
    void profilerBegin(const char*, uint32_t, const char*, uint16_t) override {}
    void profilerBeginLiteral(const char*, uint32_t, const char*, uint16_t) override {}
    void profilerEnd() override {}
    uint32_t cacheReadSize(uint64_t) override { return 0; }
    bool cacheRead(uint64_t, void*, uint32_t) override { return false; }
    void cacheWrite(uint64_t, const void*, uint32_t) override {}
    void screenShot(const char* filePath, uint32_t width, uint32_t height, uint32_t pitch, const void* data,
                    uint32_t size, bool yflip) override;
    void captureBegin(uint32_t, uint32_t, uint32_t, gfx::TextureFormat, bool) override {}
    void captureEnd() override {}
    void captureFrame(const void*, uint32_t) override {}

    bool pending = false;   // set by the shell with its request, cleared when one is answered
    std::string lastPath;   // of the last screenshot written
    std::string lastError;  // why the last screenshot was not written; empty after a success
  };

  struct ImageTexture {
    std::shared_ptr<const TextureImage> image;  // keeps the image alive as long as its texture
    gfx::TextureHandle texture;
  };

  Renderer() = default;
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False with a reason in error (may be null). The recording back end serves tests.
  bool init(SDL_Window* window, int32_t width, int32_t height, std::string* error,
            gfx::BackendType backend = gfx::BackendType::OpenGL, const gfx::Limits& limits = {});
  void disableVsync();
  void resize(int32_t width, int32_t height);
  // clearRgba is 0xRRGGBBAA.
  void beginFrame(const CameraRig& camera, uint32_t clearRgba);
  // False, with the view left as it was, for a rectangle without a whole pixel: nothing may be
  // drawn into the overlay view then.
  bool beginOverlay(const CameraRig& camera, int32_t x, int32_t y, int32_t w, int32_t h) const;
  void clearCaches();
  void shutdown();

  int32_t width = 0;
  int32_t height = 0;
  uint32_t resetFlags = 0;
  bool initialized = false;
  gfx::ProgramHandle meshProgram;
  gfx::ProgramHandle lineProgram;
  gfx::UniformHandle s_tex;
  gfx::UniformHandle u_tint;
  gfx::UniformHandle u_params;
  gfx::UniformHandle u_lightDir;
  gfx::UniformHandle u_lineColor;
  gfx::VertexLayout meshLayout;
  gfx::VertexLayout lineLayout;
  gfx::TextureHandle checkerTexture;
  gfx::TextureHandle whiteTexture;
  std::unordered_map<const TextureImage*, ImageTexture> imageTextures;
  float view[16]{};
  float proj[16]{};
  float eye[3]{};
  std::unique_ptr<ScreenshotCallback> callback;
};

// The frame's width to its height, as the scene is drawn: 16:9 without a renderer or before its
// size is known.
float frameAspect(const Renderer* renderer);

// Eye of an orbit camera: target + distance x (cos pitch cos yaw, cos pitch sin yaw, sin pitch).
void orbitEye(const CameraRig& camera, float* eye);

// Right-handed view and projection of an orbit camera for the given aspect; near and far follow
// the distance (near 0.01 x distance within 0.01..0.1, far 100 x distance + 100).
void cameraMatrices(const CameraRig& camera, float aspect, bool homogeneousDepth, float* view, float* proj,
                    float* eye);

// An RGBA8 texture of the image, one layer, no mips, anisotropic filtering; invalid for an empty
// image or one whose pixels are fewer than its size says.
gfx::TextureHandle createImageTexture(const TextureImage& image);

}  // namespace ve

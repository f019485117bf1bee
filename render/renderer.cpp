/*
 * Owns the graphics device and the views every frame draws into. init sets up the device with the
 * window, the reset flags and a callback object that must outlive it. It then builds the mesh and
 * line layouts, their programs, the uniforms, and a checker and a white fallback texture.
 * beginFrame builds orbit-camera matrices and sets up the scene, line and translucent views.
 * beginOverlay gives a separate camera its own cleared rectangle. The callback logs traces, aborts
 * on fatal errors and writes requested screenshots as PNG, recording the path or the error.
 * shutdown destroys the cached image textures and everything init created before the device goes
 * down.
 */
#include "render/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#include "dat/dat_cache.hpp"
#include "platform/file_io.hpp"
#include "platform/gfx_math.hpp"
#include "platform/os.hpp"
#include "render/screenshot_png.hpp"
#include "render/shaders/debug_shaders.hpp"

namespace ve {
namespace {

constexpr uint32_t kInitialResetFlags = gfx::kResetVsync | gfx::kResetMsaaX4;  // 0xA0
constexpr uint64_t kAnisotropic = gfx::kSamplerMinAnisotropic | gfx::kSamplerMagAnisotropic;

}  // namespace

// Logs to the debug output and stderr, then aborts; it never returns.
void Renderer::ScreenshotCallback::fatal(const char* filePath, uint16_t line, gfx::Fatal,
                                         const char* message) {
  char text[1024];
  std::snprintf(text, sizeof(text), "bgfx fatal %s(%u): %s\n", filePath, static_cast<unsigned>(line),
                message);
  debugOutput(text);
  std::fputs(text, stderr);
  std::abort();
}

// Messages longer than the buffer are cut off by vsnprintf.
void Renderer::ScreenshotCallback::traceVargs(const char*, uint16_t, const char* format, va_list args) {
  char text[2048];
  std::vsnprintf(text, sizeof(text), format, args);
  debugOutput(text);
}

void Renderer::ScreenshotCallback::screenShot(const char* filePath, uint32_t width, uint32_t height,
                                              uint32_t pitch, const void* data, uint32_t size, bool yflip) {
  // Cleared first, so the request counts as finished on every exit, the failures included.
  pending = false;
  if (!data) {
    lastError =
        "the " + std::to_string(width) + "x" + std::to_string(height) + " back buffer could not be read";
    return;
  }
  std::vector<uint8_t> png;
  try {
    // Only allocation failure throws here; other encoding failures show as an empty result.
    png = encodePng(width, height, bgraToRgba(width, height, pitch, data, size, yflip));
  } catch (const std::bad_alloc&) {
    lastError =
        "not enough memory to encode the " + std::to_string(width) + "x" + std::to_string(height) + " image";
    return;
  }
  if (png.empty()) {
    lastError = "the back buffer could not be encoded";
    return;
  }
  // A FIFO nobody reads fails at once, and one whose reader stops taking the image fails once the
  // wait is over, so the frame never waits for ever; a cut-off image is taken away.
  if (!writeWholeFile(filePath, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                      &lastError, kReaderWaitSeconds)) {
    // writeWholeFile has already filled lastError.
    return;
  }
  // The error is cleared and the path recorded only on success.
  lastError.clear();
  lastPath = filePath;
}

Renderer::~Renderer() {
  if (initialized) shutdown();
  // The device holds a pointer to the callback, so the callback goes only after shutdown.
  callback.reset();
}

bool Renderer::init(SDL_Window* window, int32_t w, int32_t h, std::string* error, gfx::BackendType backend,
                    const gfx::Limits& limits) {
  // Created before gfx::init because desc.callback points at it.
  callback = std::make_unique<ScreenshotCallback>();
  gfx::Init desc;
  desc.backend = backend;
  desc.window = window;
  // The device always gets at least 1x1, while width and height below keep the values as passed.
  desc.width = static_cast<uint32_t>(std::max(w, 1));
  desc.height = static_cast<uint32_t>(std::max(h, 1));
  desc.resetFlags = kInitialResetFlags;
  desc.callback = callback.get();
  desc.limits = limits;
  if (!gfx::init(desc)) {
    if (error) *error = "graphics init failed (OpenGL 3.3 unavailable?)";
    return false;
  }
  initialized = true;
  width = w;
  height = h;
  // Kept so that resize and disableVsync re-apply the same flags.
  resetFlags = kInitialResetFlags;
  meshLayout.begin()
      .add(gfx::Attrib::Position, 3, gfx::AttribType::Float)
      .add(gfx::Attrib::Normal, 3, gfx::AttribType::Float)
      .add(gfx::Attrib::TexCoord0, 2, gfx::AttribType::Float)
      .end();
  lineLayout.begin().add(gfx::Attrib::Position, 3, gfx::AttribType::Float).end();
  meshProgram = gfx::createProgram(shaders::kMeshVertex, shaders::kMeshFragment);
  lineProgram = gfx::createProgram(shaders::kLineVertex, shaders::kLineFragment);
  s_tex = gfx::createUniform("s_tex", gfx::UniformType::Sampler);
  u_tint = gfx::createUniform("u_tint", gfx::UniformType::Vec4);
  u_params = gfx::createUniform("u_params", gfx::UniformType::Vec4);
  u_lightDir = gfx::createUniform("u_lightDir", gfx::UniformType::Vec4);
  u_lineColor = gfx::createUniform("u_lineColor", gfx::UniformType::Vec4);
  const uint8_t checker[16] = {255, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 255, 255};
  const uint8_t white[4] = {255, 255, 255, 255};
  checkerTexture = gfx::createTexture2D(2, 2, false, 1, gfx::TextureFormat::RGBA8, kAnisotropic, checker, 16);
  whiteTexture = gfx::createTexture2D(1, 1, false, 1, gfx::TextureFormat::RGBA8, kAnisotropic, white, 4);
  // On failure, initialized is already true, so shutdown and the destructor still release what was
  // made.
  if (!gfx::isValid(meshProgram) || !gfx::isValid(lineProgram)) {
    if (error) *error = "failed to create shader programs";
    return false;
  }
  return true;
}

void Renderer::disableVsync() {
  // Only the vsync bit goes; multisampling stays.
  resetFlags &= ~gfx::kResetVsync;
  gfx::reset(static_cast<uint32_t>(width), static_cast<uint32_t>(height), resetFlags);
}

void Renderer::resize(int32_t w, int32_t h) {
  // An unchanged size causes no reset.
  if (w == width && h == height) return;
  width = w;
  height = h;
  gfx::reset(static_cast<uint32_t>(w), static_cast<uint32_t>(h), resetFlags);
}

// The eye sits distance from the target: yaw turns about +Z, pitch rises from the XY plane. Pitch
// 0, yaw 0 and distance 10 put it at target + (10, 0, 0).
void orbitEye(const CameraRig& camera, float* out) {
  const float flat = std::cos(camera.pitch);
  out[0] = camera.targetX + camera.distance * flat * std::cos(camera.yaw);
  out[1] = camera.targetY + camera.distance * flat * std::sin(camera.yaw);
  out[2] = camera.targetZ + camera.distance * std::sin(camera.pitch);
}

void cameraMatrices(const CameraRig& camera, float aspect, bool homogeneousDepth, float* viewOut,
                    float* projOut, float* eyeOut) {
  orbitEye(camera, eyeOut);
  const float at[3] = {camera.targetX, camera.targetY, camera.targetZ};
  const float up[3] = {0.0f, 0.0f, 1.0f};
  gfx::mtxLookAt(viewOut, eyeOut, at, up, gfx::Handedness::Right);
  // Example: distance 5 gives near 0.05 and far 600; near stays within 0.01 to 0.1.
  const float nearPlane = std::clamp(0.01f * camera.distance, 0.01f, 0.1f);
  const float farPlane = 100.0f * camera.distance + 100.0f;
  gfx::mtxProj(projOut, camera.fovDegrees, aspect, nearPlane, farPlane, homogeneousDepth,
               gfx::Handedness::Right);
}

float frameAspect(const Renderer* renderer) {
  // Without a renderer or a positive size, 16:9 is assumed.
  if (!renderer || renderer->width <= 0 || renderer->height <= 0) return 16.0f / 9.0f;
  return static_cast<float>(renderer->width) / static_cast<float>(renderer->height);
}

void Renderer::beginFrame(const CameraRig& camera, uint32_t clearRgba) {
  cameraMatrices(camera, frameAspect(this), gfx::getCaps().homogeneousDepth, view, proj, eye);
  const auto w = static_cast<uint16_t>(std::max(width, 0));
  const auto h = static_cast<uint16_t>(std::max(height, 0));
  gfx::setViewClear(kViewScene, gfx::kClearColor | gfx::kClearDepth, clearRgba, 1.0f, 0);
  // The three views share rectangle and transform; only the scene view clears, so lines and
  // translucent draws land on top of it.
  for (gfx::ViewId id : {kViewScene, kViewLines, kViewTranslucent}) {
    gfx::setViewRect(id, 0, 0, w, h);
    gfx::setViewTransform(id, view, proj);
  }
  // Lines are pulled slightly towards the camera so they win against coplanar surfaces.
  float lineProj[16];
  std::memcpy(lineProj, proj, sizeof(lineProj));
  // Scaling the depth terms moves line depths slightly towards the camera.
  lineProj[10] *= 0.9999f;
  lineProj[14] *= 0.9995f;
  gfx::setViewTransform(kViewLines, view, lineProj);
  // Translucent draws are sorted back to front.
  gfx::setViewMode(kViewTranslucent, gfx::ViewMode::DepthDescending);
  gfx::setViewName(kViewScene, "Scene");
  gfx::setViewName(kViewLines, "Lines");
  gfx::setViewName(kViewTranslucent, "Translucent");
  // Touching makes the scene view clear even in a frame with no draws.
  gfx::touch(kViewScene);
}

bool Renderer::beginOverlay(const CameraRig& camera, int32_t x, int32_t y, int32_t w, int32_t h) const {
  if (w < 1 || h < 1) return false;
  // A view's rectangle holds 16 bits a side: larger values saturate rather than wrap.
  const auto side = [](int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); };
  float overlayView[16];
  float overlayProj[16];
  float overlayEye[3];
  // The overlay's aspect comes from its own rectangle, not the window's.
  cameraMatrices(camera, static_cast<float>(w) / static_cast<float>(h), gfx::getCaps().homogeneousDepth,
                 overlayView, overlayProj, overlayEye);
  gfx::setViewClear(kViewOverlay, gfx::kClearColor | gfx::kClearDepth, kOverlayClearColor, 1.0f, 0);
  gfx::setViewRect(kViewOverlay, side(x), side(y), side(w), side(h));
  gfx::setViewTransform(kViewOverlay, overlayView, overlayProj);
  gfx::setViewName(kViewOverlay, "Overlay");
  gfx::touch(kViewOverlay);
  return true;
}

void Renderer::clearCaches() {
  for (auto& [image, entry] : imageTextures) gfx::destroyIfValid(entry.texture);
  imageTextures.clear();
}

void Renderer::shutdown() {
  // Returns at once when not initialized, so the destructor after an explicit shutdown does
  // nothing.
  if (!initialized) return;
  clearCaches();
  gfx::destroyIfValid(meshProgram);
  gfx::destroyIfValid(lineProgram);
  for (gfx::UniformHandle* uniform : {&s_tex, &u_tint, &u_params, &u_lightDir, &u_lineColor})
    gfx::destroyIfValid(*uniform);
  gfx::destroyIfValid(checkerTexture);
  gfx::destroyIfValid(whiteTexture);
  // The device goes down last, after every handle it issued.
  gfx::shutdown();
  initialized = false;
}

gfx::TextureHandle createImageTexture(const TextureImage& image) {
  const RgbaImage& rgba = image.rgba;
  // Sides must fit 16 bits, and the pixels must hold width x height x 4 bytes (300 x 200 needs
  // 240000). Otherwise an invalid handle is returned.
  if (rgba.width <= 0 || rgba.height <= 0 || rgba.width > 0xFFFF || rgba.height > 0xFFFF) return {};
  const uint64_t bytes = uint64_t(rgba.width) * uint64_t(rgba.height) * 4;
  if (rgba.pixels.size() < bytes) return {};
  return gfx::createTexture2D(static_cast<uint16_t>(rgba.width), static_cast<uint16_t>(rgba.height), false, 1,
                              gfx::TextureFormat::RGBA8, kAnisotropic, rgba.pixels.data(),
                              static_cast<uint32_t>(bytes));
}

}  // namespace ve

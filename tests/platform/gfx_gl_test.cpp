// Real pixels through the OpenGL back end under SDL's offscreen driver: clears, a triangle,
// culling and blending, read back through a screenshot request.
#include <SDL3/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx.hpp"
#include "platform/gfx_math.hpp"

namespace ve::gfx {
namespace {

// Small so that read-back pixel positions are easy to map to clip space.
constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 32;

// Positions go through u_viewProj, which the views leave as identity, so triangles are given
// directly in clip space.
const char* const kVertex = R"(#version 330 core
in vec3 a_position;
uniform mat4 u_viewProj;
void main() { gl_Position = u_viewProj * vec4(a_position, 1.0); }
)";
const char* const kFragment = R"(#version 330 core
uniform vec4 u_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = u_color; }
)";

// Keeps the read-back rows as they arrive.
class Capture final : public CallbackI {
 public:
  // A fatal error from the back end fails the test with its message.
  void fatal(const char*, uint16_t, Fatal, const char* message) override { ADD_FAILURE() << message; }
  void traceVargs(const char*, uint16_t, const char*, va_list) override {}
  void profilerBegin(const char*, uint32_t, const char*, uint16_t) override {}
  void profilerBeginLiteral(const char*, uint32_t, const char*, uint16_t) override {}
  void profilerEnd() override {}
  // A cache size of 0 and failed reads mean programs are always built from source.
  uint32_t cacheReadSize(uint64_t) override { return 0; }
  bool cacheRead(uint64_t, void*, uint32_t) override { return false; }
  void cacheWrite(uint64_t, const void*, uint32_t) override {}
  // Copies the pixel bytes into bgra so they can be checked after frame returns.
  void screenShot(const char* filePath, uint32_t width, uint32_t height, uint32_t pitch, const void* data,
                  uint32_t size, bool yflip) override {
    path = filePath;
    this->width = width;
    this->height = height;
    this->pitch = pitch;
    this->yflip = yflip;
    bgra.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  }
  void captureBegin(uint32_t, uint32_t, uint32_t, TextureFormat, bool) override {}
  void captureEnd() override {}
  void captureFrame(const void*, uint32_t) override {}

  // BGRA of a pixel counted from the top-left.
  uint32_t at(uint32_t x, uint32_t yFromTop) const {
    // With yflip set, rows are stored bottom first, so the top row is row height - 1; yFromTop 0
    // in a 32-row shot reads row 31.
    const uint8_t* p = bgra.data() + size_t{height - 1 - yFromTop} * pitch + x * 4;
    // Reorders the B, G, R, A bytes into 0xRRGGBBAA to match the packing of the clear colour, such
    // as 0x15100CFF.
    return uint32_t{p[2]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[0]} << 8 | p[3];
  }

  std::string path;
  uint32_t width = 0, height = 0, pitch = 0;
  bool yflip = false;
  std::vector<uint8_t> bgra;
};

class GfxGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    window_ = createWindow("gfx test", kWidth, kHeight, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    Init desc;
    desc.window = window_;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.resetFlags = kResetMsaaX4;
    desc.callback = &capture_;
    ASSERT_TRUE(init(desc));
    program_ = createProgram(kVertex, kFragment);
    ASSERT_TRUE(isValid(program_));
    color_ = createUniform("u_color", UniformType::Vec4);
    // Three floats of position per vertex, matching the nine floats copied per triangle.
    layout_.begin().add(Attrib::Position, 3, AttribType::Float).end();
    setViewRect(0, 0, 0, kWidth, kHeight);
    // 0x15100CFF is the background that every undrawn pixel shows in the checks.
    setViewClear(0, kClearColor | kClearDepth, 0x15100CFF);
  }
  void TearDown() override {
    shutdown();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // A triangle in clip space (the views keep identity transforms).
  void triangle(ViewId view, const std::vector<float>& xyz, const float* rgba, uint64_t state) {
    TransientVertexBuffer vertices;
    allocTransientVertexBuffer(&vertices, 3, layout_);
    ASSERT_NE(vertices.data, nullptr);
    std::memcpy(vertices.data, xyz.data(), 9 * sizeof(float));
    setVertexBuffer(&vertices);
    setUniform(color_, rgba);
    setState(state);
    submit(view, program_);
  }

  SDL_Window* window_ = nullptr;
  Capture capture_;
  ProgramHandle program_;
  UniformHandle color_;
  VertexLayout layout_;
};

const float kWhite[4] = {1, 1, 1, 1};
const float kHalfRed[4] = {1, 0, 0, 0.5f};
// Counter-clockwise on screen, covering the left half and its top-left corner.
const std::vector<float> kLeftCounterClockwise{-1, -1, 0, 0, 1, 0, -1, 3, 0};
// The same three vertices in reverse order, so it winds clockwise and default culling drops it.
const std::vector<float> kLeftClockwise{-1, -1, 0, -1, 3, 0, 0, 1, 0};

TEST_F(GfxGl, ClearsAndDrawsWithATopLeftOrigin) {
  EXPECT_FALSE(getCaps().rendererName.empty());
  // With a top-left origin, rows 0 to 15 are the top half of the 32.
  setScissor(0, 0, kWidth, kHeight / 2);  // the top half only
  // Culling is masked out, so winding does not matter for this draw.
  triangle(0, kLeftCounterClockwise, kWhite, kStateDefault & ~kStateCullMask);
  requestScreenShot("shot.png");
  frame();
  ASSERT_EQ(capture_.path, "shot.png");
  ASSERT_EQ(capture_.width, kWidth);
  ASSERT_EQ(capture_.height, kHeight);
  EXPECT_TRUE(capture_.yflip);
  EXPECT_EQ(capture_.at(2, 2), 0xFFFFFFFFu) << "top-left inside the triangle and the scissor";
  EXPECT_EQ(capture_.at(2, kHeight - 2), 0x15100CFFu) << "bottom-left is outside the scissor";
  EXPECT_EQ(capture_.at(kWidth - 2, 2), 0x15100CFFu) << "right half is outside the triangle";
  EXPECT_EQ(getStats().numDraw, 1u);
}

TEST_F(GfxGl, CullsClockwiseTrianglesAndBlendsAlpha) {
  setViewRect(1, 0, 0, kWidth, kHeight);
  // kStateDefault culls clockwise faces, so view 0 keeps only its clear colour.
  triangle(0, kLeftClockwise, kWhite, kStateDefault);  // culled
  // View 1 has no clear of its own and follows view 0, so it blends over view 0's clear.
  triangle(1, kLeftCounterClockwise, kHalfRed, kStateWriteRgb | kStateWriteA | kStateBlendAlpha);
  touch(0);
  requestScreenShot("blend.png");
  frame();
  // Half red over the clear colour 0x15100C.
  const uint32_t pixel = capture_.at(2, 2);
  // At source alpha 0.5 each channel is half source plus half destination: R (255 + 0x15) / 2 =
  // 138, G 8, B 6; 2 of slack covers rounding.
  EXPECT_NEAR(static_cast<int>(pixel >> 24), (255 + 0x15) / 2, 2);
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0x10 / 2, 2);
  EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 0x0C / 2, 2);
}

TEST_F(GfxGl, ViewsAreClearedOnlyWhenTouchedAndInsideTheirRectangle) {
  // View 4 covers x 8 to 23 and y 4 to 11 from the top-left.
  setViewRect(4, 8, 4, 16, 8);
  setViewClear(4, kClearColor | kClearDepth, 0x1A1E2AFF);
  touch(0);
  // Both views are touched without draws so their clears run; view 4 follows view 0, so its clear
  // stays on top inside its rectangle.
  touch(4);
  requestScreenShot("views.png");
  frame();
  EXPECT_EQ(capture_.at(10, 6), 0x1A1E2AFFu);
  // x 7 lies just left of view 4 and y 12 just below it, so both show view 0's clear.
  EXPECT_EQ(capture_.at(7, 6), 0x15100CFFu);
  EXPECT_EQ(capture_.at(10, 12), 0x15100CFFu);
}

TEST_F(GfxGl, StaticBuffersAndTexturesDraw) {
  const char* const texturedVertex = R"(#version 330 core
in vec3 a_position;
in vec2 a_texcoord0;
out vec2 v_uv;
void main() { gl_Position = vec4(a_position, 1.0); v_uv = a_texcoord0; }
)";
  const char* const texturedFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D s_tex;
layout(location = 0) out vec4 o_color;
void main() { o_color = texture(s_tex, v_uv); }
)";
  const ProgramHandle textured = createProgram(texturedVertex, texturedFragment);
  ASSERT_TRUE(isValid(textured));
  VertexLayout layout;
  layout.begin()
      .add(Attrib::Position, 3, AttribType::Float)
      .add(Attrib::TexCoord0, 2, AttribType::Float)
      .end();
  // Corners at clip -1 and 1 with texture coordinates; the two indexed triangles cover the whole
  // target.
  const float quad[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
  const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
  const VertexBufferHandle vb = createVertexBuffer(quad, sizeof(quad), layout);
  const IndexBufferHandle ib = createIndexBuffer(indices, sizeof(indices), kBufferIndex32);
  const uint8_t green[4] = {0, 255, 0, 255};
  const TextureHandle texture =
      createTexture2D(1, 1, false, 1, TextureFormat::RGBA8, kSamplerPoint, green, 4);
  const UniformHandle sampler = createUniform("s_tex", UniformType::Sampler);
  setVertexBuffer(vb);
  setIndexBuffer(ib);
  setTexture(0, sampler, texture);
  setState(kStateWriteRgb | kStateWriteA);
  submit(0, textured);
  requestScreenShot("textured.png");
  frame();
  EXPECT_EQ(capture_.at(kWidth / 2, kHeight / 2), 0x00FF00FFu);
  // The corner pixel shows the quad reaches the edge of the target.
  EXPECT_EQ(capture_.at(0, 0), 0x00FF00FFu);
}

// Software renderer names must be recognised; empty, unknown and hardware renderer names must not.
TEST(GfxSoftwareRasterizer, KnownBySoftwareRendererNames) {
  for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa Software Rasterizer",
                           "SwiftShader Device (Subzero)", "GDI Generic", "Apple Software Renderer"})
    EXPECT_TRUE(isSoftwareRasterizer(name)) << name;
  for (const char* name : {"", "unknown", "NVIDIA GeForce RTX 3060/PCIe/SSE2", "AMD Radeon RX 6600 (radeonsi)",
                           "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"})
    EXPECT_FALSE(isSoftwareRasterizer(name)) << name;
}

TEST_F(GfxGl, ASoftwareRasterizerSamplesWithoutAnisotropy) {
  // Anisotropic filtering at grazing angles costs software rasterizers seconds a frame.
  if (!isSoftwareRasterizer(getCaps().rendererName)) GTEST_SKIP() << getCaps().rendererName;
  const char* const texturedVertex = R"(#version 330 core
in vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); }
)";
  const char* const texturedFragment = R"(#version 330 core
uniform sampler2D s_tex;
layout(location = 0) out vec4 o_color;
void main() { o_color = texture(s_tex, gl_FragCoord.xy / 64.0); }
)";
  const ProgramHandle textured = createProgram(texturedVertex, texturedFragment);
  ASSERT_TRUE(isValid(textured));
  const uint8_t green[4] = {0, 255, 0, 255};
  // Anisotropy is requested for both minification and magnification; the check below shows it is
  // lowered to 1 on a software rasterizer.
  const TextureHandle texture = createTexture2D(1, 1, false, 1, TextureFormat::RGBA8,
                                                kSamplerMinAnisotropic | kSamplerMagAnisotropic, green, 4);
  const UniformHandle sampler = createUniform("s_tex", UniformType::Sampler);
  TransientVertexBuffer vertices;
  allocTransientVertexBuffer(&vertices, 3, layout_);
  ASSERT_NE(vertices.data, nullptr);
  std::memcpy(vertices.data, kLeftCounterClockwise.data(), 9 * sizeof(float));
  setVertexBuffer(&vertices);
  setTexture(0, sampler, texture);
  setState(kStateWriteRgb | kStateWriteA);
  submit(0, textured);
  frame();

  // The sampler the draw used stays bound to its stage.
  GLint bound = 0;
  glActiveTexture(GL_TEXTURE0);
  // Reads GL state left after frame: the sampler object bound to unit 0.
  glGetIntegerv(GL_SAMPLER_BINDING, &bound);
  ASSERT_NE(bound, 0);
  GLfloat anisotropy = 0.0f;
  glGetSamplerParameterfv(static_cast<GLuint>(bound), GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
  EXPECT_EQ(anisotropy, 1.0f);
}

TEST_F(GfxGl, InstancesReadTheirOwnDataAndArrayAndFloatTexturesSample) {
  // Each instance moves the triangle by i_data0.xy and picks its colour from layer i_data0.z of
  // an array texture; the float texture scales it, read exactly with texelFetch.
  const char* const vertex = R"(#version 330 core
in vec3 a_position;
in vec4 i_data0;
flat out float v_layer;
void main() { gl_Position = vec4(a_position.xy + i_data0.xy, 0.0, 1.0); v_layer = i_data0.z; }
)";
  const char* const fragment = R"(#version 330 core
flat in float v_layer;
uniform sampler2DArray s_layers;
uniform sampler2D s_scale;
layout(location = 0) out vec4 o_color;
void main() {
  o_color = texture(s_layers, vec3(0.5, 0.5, v_layer)) * texelFetch(s_scale, ivec2(1, 0), 0);
}
)";
  const ProgramHandle program = createProgram(vertex, fragment);
  ASSERT_TRUE(isValid(program));
  // Two 1x1 layers of four bytes each, red in layer 0 and blue in layer 1, hence the size 8.
  const uint8_t layers[8] = {255, 0, 0, 255, 0, 0, 255, 255};  // red, then blue
  const TextureHandle array = createTexture2D(1, 1, false, 2, TextureFormat::RGBA8, kSamplerPoint, layers, 8);
  // Two RGBA32F texels, zeros then ones, 32 bytes; texelFetch at (1, 0) reads the ones, so colours
  // pass unchanged, while reading the zero texel would turn them black.
  const float scale[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  const TextureHandle floats =
      createTexture2D(2, 1, false, 1, TextureFormat::RGBA32F, kSamplerPoint, scale, 32);
  ASSERT_TRUE(isValid(array) && isValid(floats));

  // A small triangle around the origin's lower left, shifted per instance.
  const std::vector<float> small{-0.1f, -0.1f, 0, 0.1f, -0.1f, 0, 0, 0.1f, 0};
  TransientVertexBuffer vertices;
  allocTransientVertexBuffer(&vertices, 3, layout_);
  std::memcpy(vertices.data, small.data(), 9 * sizeof(float));
  InstanceDataBuffer instances;
  // Two instances of 16 bytes each, one vec4 read as i_data0.
  allocInstanceDataBuffer(&instances, 2, 16);
  // Instance 0: offset (-0.5, 0.5), layer 0; instance 1: offset (0.5, -0.5), layer 1.
  const float data[8] = {-0.5f, 0.5f, 0, 0, 0.5f, -0.5f, 1, 0};  // top-left red, bottom-right blue
  std::memcpy(instances.data, data, sizeof(data));
  setVertexBuffer(&vertices);
  setInstanceDataBuffer(&instances);
  setTexture(0, createUniform("s_layers", UniformType::Sampler), array);
  setTexture(1, createUniform("s_scale", UniformType::Sampler), floats);
  setState(kStateWriteRgb | kStateWriteA);
  submit(0, program);
  requestScreenShot("instances.png");
  frame();
  // Pixel (16, 8) is clip (-0.5, 0.5) and (48, 24) is (0.5, -0.5), the centres of the two shifted
  // triangles; the screen centre keeps the clear colour.
  EXPECT_EQ(capture_.at(kWidth / 4, kHeight / 4), 0xFF0000FFu);
  EXPECT_EQ(capture_.at(kWidth * 3 / 4, kHeight * 3 / 4), 0x0000FFFFu);
  EXPECT_EQ(capture_.at(kWidth / 2, kHeight / 2), 0x15100CFFu);
}

TEST_F(GfxGl, GpuTimesArriveAFewFramesLate) {
  // Timer results arrive only once their queries finish, which can take several frames, so this
  // renders up to eight frames until a frequency appears.
  for (int i = 0; i < 8 && getStats().gpuTimerFreq == 0; ++i) {
    touch(0);
    frame();
  }
  const Stats& stats = getStats();
  // A frequency of 10^9 means the GPU times are in nanoseconds.
  EXPECT_EQ(stats.gpuTimerFreq, 1000000000);
  EXPECT_GE(stats.gpuTimeEnd, stats.gpuTimeBegin);
  EXPECT_GE(stats.cpuTimeEnd, stats.cpuTimeBegin);
  EXPECT_GT(stats.cpuTimeFrame, 0);
}

}  // namespace
}  // namespace ve::gfx

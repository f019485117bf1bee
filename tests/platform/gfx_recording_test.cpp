// The graphics layer's front end on the recording back end: order, clears, scissors, budgets.
#include "platform/gfx_recording.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ve::gfx {
namespace {

const char* const kSource = "recorded";

// Each test gets a fresh 4x2 recording back end, one program and a layout of two position floats;
// TearDown shuts the back end down.
class GfxRecording : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }
  void TearDown() override { shutdown(); }

  // Calling shutdown first lets a test restart with other limits. The ASSERT_TRUE only returns
  // from this helper, so a failed init still lets the test body run.
  void start(const Limits& limits) {
    shutdown();
    Init desc;
    desc.backend = BackendType::Recording;
    desc.width = 4;
    desc.height = 2;
    desc.limits = limits;
    ASSERT_TRUE(init(desc));
    program_ = createProgram(kSource, kSource);
    layout_.begin().add(Attrib::Position, 2, AttribType::Float).end();
  }

  // One transient triangle with the given state, submitted to the view.
  void drawTriangle(ViewId view, uint64_t state, uint32_t depth = 0) {
    // The allocation's result is not checked, so a budget that has run out would submit an empty
    // transient buffer.
    TransientVertexBuffer vertices;
    allocTransientVertexBuffer(&vertices, 3, layout_);
    setVertexBuffer(&vertices);
    setState(state);
    submit(view, program_, depth);
  }

  ProgramHandle program_;
  VertexLayout layout_;
};

// Projects the recorded draws, in execution order, onto their view ids.
std::vector<ViewId> viewsOf(const Frame& frame) {
  std::vector<ViewId> views;
  for (const Draw& draw : frame.draws) views.push_back(draw.view);
  return views;
}

// Projects the recorded draws, in execution order, onto their submission sequence numbers, which
// count submits within the frame from 0.
std::vector<uint32_t> sequencesOf(const Frame& frame) {
  std::vector<uint32_t> order;
  for (const Draw& draw : frame.draws) order.push_back(draw.sequence);
  return order;
}

// Submits are numbered 0 to 4 in the order views 3, 0, 4, 1, 0. Sorting stably by view id gives
// views 0, 0, 1, 3, 4 with sequences 1, 4, 3, 0, 2.
TEST_F(GfxRecording, ViewsRunInIdOrderWhateverTheSubmissionOrder) {
  drawTriangle(3, kStateDefault);
  drawTriangle(0, kStateDefault);
  drawTriangle(4, kStateDefault);
  drawTriangle(1, kStateDefault);
  drawTriangle(0, kStateDefault);
  frame();
  EXPECT_EQ(viewsOf(recording().lastFrame), (std::vector<ViewId>{0, 0, 1, 3, 4}));
  EXPECT_EQ(sequencesOf(recording().lastFrame), (std::vector<uint32_t>{1, 4, 3, 0, 2}));
  EXPECT_EQ(getStats().numDraw, 5u);
}

// View 0 puts opaque sequences 1 and 3 before blended 0 and 2, and view 1 keeps 4 to 7. View 2 has
// depths 5, 9, 1 for sequences 8, 9, 10, so descending order is 9, 8, 10. View 3 has the same
// depths for 11, 12, 13, so ascending order is 13, 11, 12.
TEST_F(GfxRecording, EachViewModeOrdersItsDraws) {
  const uint64_t blended = kStateWriteRgb | kStateBlendAlpha;
  setViewMode(0, ViewMode::Default);
  setViewMode(1, ViewMode::Sequential);
  setViewMode(2, ViewMode::DepthDescending);
  setViewMode(3, ViewMode::DepthAscending);
  for (ViewId view : {0, 1}) {
    drawTriangle(view, blended);
    drawTriangle(view, kStateDefault);
    drawTriangle(view, blended);
    drawTriangle(view, kStateDefault);
  }
  for (ViewId view : {2, 3}) {
    drawTriangle(view, kStateDefault, 5);
    drawTriangle(view, kStateDefault, 9);
    drawTriangle(view, kStateDefault, 1);
  }
  frame();
  // Default: opaque before blended, each in submission order; sequential: as submitted.
  EXPECT_EQ(sequencesOf(recording().lastFrame),
            (std::vector<uint32_t>{1, 3, 0, 2, 4, 5, 6, 7, 9, 8, 10, 13, 11, 12}));
}

TEST_F(GfxRecording, TouchedViewsAreClearedInsideTheirRectangleOnly) {
  setViewRect(0, 0, 0, 4, 2);
  // 0x11223344 packs R, G, B, A from the high byte down, and paintClears lays it out as the BGRA
  // bytes checked below.
  setViewClear(0, kClearColor | kClearDepth, 0x11223344);
  setViewRect(4, 1, 0, 2, 1);  // top row, top-left origin
  setViewClear(4, kClearColor, 0xAABBCCFF);
  setViewClear(2, kClearColor, 0xFFFFFFFF);  // never touched: not cleared
  setViewRect(2, 0, 0, 4, 2);
  touch(0);
  touch(4);
  requestScreenShot("unused.png");
  frame();
  // Per the size check, paintClears returns 4 bytes for each pixel of the 4x2 back buffer.
  const std::vector<uint8_t> pixels = paintClears(recording().lastFrame);
  ASSERT_EQ(pixels.size(), 4u * 2u * 4u);
  auto pixel = [&](int x, int yFromTop) {
    // For example, pixel(1, 0) starts at byte ((1 - 0) * 4 + 1) * 4 = 20, which is in the second
    // stored row.
    const uint8_t* p = pixels.data() + ((1 - yFromTop) * 4 + x) * 4;  // rows are stored bottom-up
    return std::vector<uint8_t>(p, p + 4);
  };
  const std::vector<uint8_t> scene{0x33, 0x22, 0x11, 0x44};  // BGRA
  const std::vector<uint8_t> overlay{0xCC, 0xBB, 0xAA, 0xFF};
  EXPECT_EQ(pixel(0, 0), scene);
  EXPECT_EQ(pixel(1, 0), overlay);
  EXPECT_EQ(pixel(2, 0), overlay);
  EXPECT_EQ(pixel(3, 0), scene);
  // The bottom row lies outside view 4's one-row rectangle, so only view 0's clear shows there.
  EXPECT_EQ(pixel(1, 1), scene);

  // Touching lasts one frame.
  frame();
  // The second frame had no touch calls, so view 0 is recorded as untouched.
  EXPECT_FALSE(recording().lastFrame.views[0].touched);
}

TEST_F(GfxRecording, ScissorsAreClampedToTheViewRectangle) {
  struct Case {
    Rect view;
    Rect scissor;
    Rect expected;
  };
  // Second case: the scissor spans 90..120 by 40..70 and is cut to the view's 100 by 50, giving 10
  // by 10. Third case: x 0..25 meets the view's 20..50 at 20..25 and y 0..15 meets 10..40 at
  // 10..15. Fourth case: a scissor wholly outside the view keeps its position but gets zero size.
  const Case cases[] = {
      {{0, 0, 100, 50}, {10, 10, 20, 20}, {10, 10, 20, 20}},
      {{0, 0, 100, 50}, {90, 40, 30, 30}, {90, 40, 10, 10}},
      {{20, 10, 30, 30}, {0, 0, 25, 15}, {20, 10, 5, 5}},
      {{0, 0, 100, 50}, {150, 0, 10, 10}, {150, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Draw draw;
    draw.hasScissor = true;
    draw.scissor = c.scissor;
    ViewSetup view;
    view.rect = c.view;
    EXPECT_EQ(effectiveScissor(draw, view), c.expected);
  }
  Draw unscissored;
  ViewSetup view;
  view.rect = {5, 6, 7, 8};
  // A draw without a scissor gets the whole view rectangle.
  EXPECT_EQ(effectiveScissor(unscissored, view), view.rect);
}

TEST_F(GfxRecording, TransientBudgetsLimitEachFrameAndRefillAfterIt) {
  // The budgets hold 10 vertices of 16 bytes, 9 two-byte indices and 100 instances of 48 bytes.
  start(Limits{.transientVertexBytes = 16 * 10, .transientIndexBytes = 2 * 9, .instanceBytes = 48 * 100});
  VertexLayout layout;
  layout.begin()
      .add(Attrib::Position, 2, AttribType::Float)
      .add(Attrib::TexCoord0, 2, AttribType::Float)
      .end();
  ASSERT_EQ(layout.stride, 16);
  // The availability query returns the smaller of the count requested and the count that fits: 25
  // are asked for, 10 fit.
  EXPECT_EQ(getAvailTransientVertexBuffer(25, layout), 10u);
  TransientVertexBuffer vertices;
  allocTransientVertexBuffer(&vertices, 7, layout);
  EXPECT_EQ(vertices.numVertices, 7u);
  EXPECT_EQ(getAvailTransientVertexBuffer(25, layout), 3u);
  allocTransientVertexBuffer(&vertices, 4, layout);  // beyond what is left
  // An allocation that does not fit yields a null buffer with no vertices, not a partial one.
  EXPECT_EQ(vertices.data, nullptr);
  EXPECT_EQ(vertices.numVertices, 0u);

  EXPECT_EQ(getAvailTransientIndexBuffer(100), 9u);
  // With the flag set each index takes 4 bytes, so 18 bytes hold 4 indices.
  EXPECT_EQ(getAvailTransientIndexBuffer(100, true), 4u);

  EXPECT_EQ(getAvailInstanceDataBuffer(150, 48), 100u);
  // 40 is not a multiple of 16, so the stride is refused outright.
  EXPECT_EQ(getAvailInstanceDataBuffer(150, 40), 0u) << "instance strides are whole vec4s";
  InstanceDataBuffer instances;
  allocInstanceDataBuffer(&instances, 100, 48);
  EXPECT_EQ(instances.num, 100u);
  // All 4800 instance bytes are taken.
  EXPECT_EQ(getAvailInstanceDataBuffer(1, 48), 0u);

  frame();
  // The frame records the bytes used, then both budgets are full again.
  EXPECT_EQ(recording().lastFrame.transientVertexUsed, 7u * 16u);
  EXPECT_EQ(recording().lastFrame.instanceUsed, 4800u);
  EXPECT_EQ(getAvailTransientVertexBuffer(25, layout), 10u);
  EXPECT_EQ(getAvailInstanceDataBuffer(150, 48), 100u);
}

// Each draw holds the uniform values set at its own submit, so later setUniform calls do not
// change earlier draws.
TEST_F(GfxRecording, DrawsKeepTheUniformValuesAndStreamsOfTheirSubmit) {
  const UniformHandle tint = createUniform("u_tint", UniformType::Vec4);
  const float red[4] = {1, 0, 0, 1};
  const float blue[4] = {0, 0, 1, 1};
  setUniform(tint, red);
  drawTriangle(0, kStateDefault);
  setUniform(tint, blue);
  drawTriangle(0, kStateDefault);
  drawTriangle(0, kStateDefault);  // the value stays set
  InstanceDataBuffer instances;
  allocInstanceDataBuffer(&instances, 10, 48);
  // The draw starts at instance 2 and asks for 100, but the buffer holds 10, so 8 remain, starting
  // 2 * 48 bytes past the buffer's own offset.
  setInstanceDataBuffer(&instances, 2, 100);
  drawTriangle(0, kStateDefault);
  frame();
  const Frame& recorded = recording().lastFrame;
  ASSERT_EQ(recorded.draws.size(), 4u);
  auto blueOf = [&](const Draw& draw) {
    EXPECT_EQ(draw.uniformsEnd - draw.uniformsBegin, 1u);
    // Index 2 of the vec4 stored at the value's offset is the blue channel: 0 for red and 1 for
    // blue.
    return recorded.uniformData[recorded.uniformValues[draw.uniformsBegin].offset + 2];
  };
  EXPECT_EQ(blueOf(recorded.draws[0]), 0.0f);
  EXPECT_EQ(blueOf(recorded.draws[1]), 1.0f);
  EXPECT_EQ(blueOf(recorded.draws[2]), 1.0f);
  // The first draw was submitted before any instance buffer was set.
  EXPECT_EQ(recorded.draws[0].instances.num, 0u);
  EXPECT_EQ(recorded.draws[3].instances.num, 8u);  // clamped to what the buffer holds
  EXPECT_EQ(recorded.draws[3].instances.byteOffset, instances.offset + 2 * 48);
  EXPECT_EQ(recorded.draws[3].vertices.numVertices, 3u);
}

TEST_F(GfxRecording, ResourcesDestroyedMidFrameLiveUntilItsEnd) {
  const uint8_t pixels[4] = {1, 2, 3, 4};
  const TextureHandle texture = createTexture2D(1, 1, false, 1, TextureFormat::RGBA8, 0, pixels, 4);
  ASSERT_TRUE(isValid(texture));
  EXPECT_EQ(recording().textures.at(texture.idx).pixels, std::vector<uint8_t>(pixels, pixels + 4));
  destroy(texture);
  // Destroying the texture only queues it; the record stays until the frame ends.
  EXPECT_EQ(recording().textures.count(texture.idx), 1u);
  frame();
  EXPECT_EQ(recording().textures.count(texture.idx), 0u);
  EXPECT_EQ(createTexture2D(1, 1, false, 1, TextureFormat::RGBA8, 0).idx, texture.idx)
      << "the handle is reused";
}

TEST_F(GfxRecording, TextureDataAndUpdatesAreCheckedAgainstTheTexture) {
  // 63 bytes is one short of the 4 * 4 * 4 that a 4x4 RGBA8 texture needs.
  const std::vector<uint8_t> short4x4(4 * 4 * 4 - 1);
  EXPECT_FALSE(isValid(createTexture2D(4, 4, false, 1, TextureFormat::RGBA8, 0, short4x4.data(), 63)));
  // A zero width is refused.
  EXPECT_FALSE(isValid(createTexture2D(0, 4, false, 1, TextureFormat::RGBA8, 0)));
  // Two layers with mips 4x4, 2x2, 1x1 of RGBA32F: (16 + 4 + 1) x 16 bytes each.
  const std::vector<uint8_t> layers(2 * 21 * 16);
  // The exact size is accepted; one byte less is refused.
  EXPECT_TRUE(isValid(createTexture2D(4, 4, true, 2, TextureFormat::RGBA32F, 0, layers.data(), 2 * 21 * 16)));
  EXPECT_FALSE(
      isValid(createTexture2D(4, 4, true, 2, TextureFormat::RGBA32F, 0, layers.data(), 2 * 21 * 16 - 1)));

  const TextureHandle texture = createTexture2D(4, 4, false, 1, TextureFormat::RGBA8, 0);
  const std::vector<uint8_t> patch(2 * 2 * 4, 9);
  // x = 3 with width 2 would write column 4 of a 4-wide texture.
  updateTexture2D(texture, 0, 0, 3, 3, 2, 2, patch.data(), 16);  // past the right edge
  // Two rows of two RGBA8 pixels need 16 bytes.
  updateTexture2D(texture, 0, 0, 0, 0, 2, 2, patch.data(), 15);  // shorter than its rows
  // Both rejected updates left the texture unchanged.
  EXPECT_EQ(recording().textures.at(texture.idx).updates, 0u);
  updateTexture2D(texture, 0, 0, 2, 2, 2, 2, patch.data(), 16);
  EXPECT_EQ(recording().textures.at(texture.idx).updates, 1u);
  // Byte (row 2 * width 4 + column 2) * 4 = 40 is the first byte of the patch's top-left pixel.
  EXPECT_EQ(recording().textures.at(texture.idx).pixels[(2 * 4 + 2) * 4], 9);
}

TEST_F(GfxRecording, ArraysAreMadeOfSeveralLayersOrOnRequest) {
  struct Case {
    uint16_t layers;
    uint64_t flags;
    bool array;
  };
  // A texture is an array when it has more than one layer or kTextureArray is passed, with or
  // without other flags.
  for (const Case& c : {Case{1, 0, false}, Case{2, 0, true}, Case{1, kTextureArray, true},
                        Case{1, kTextureArray | kSamplerPoint, true}}) {
    const TextureHandle texture = createTexture2D(2, 2, false, c.layers, TextureFormat::RGBA8, c.flags);
    ASSERT_TRUE(isValid(texture));
    const TextureDesc& desc = recording().textures.at(texture.idx).desc;
    EXPECT_EQ(desc.array, c.array) << c.layers << " " << c.flags;
    // The stored flags are the low 32 bits of the flags passed in.
    EXPECT_EQ(desc.flags, static_cast<uint32_t>(c.flags & 0xFFFFFFFF)) << "sampler bits only";
  }
}

TEST_F(GfxRecording, UniformsOfOneNameAreSharedAndCounted) {
  // A second creation under the same name returns the same handle and adds a reference, so the
  // uniform lasts until both references are destroyed.
  const UniformHandle first = createUniform("s_tex", UniformType::Sampler);
  const UniformHandle second = createUniform("s_tex", UniformType::Sampler);
  EXPECT_EQ(first, second);
  destroy(first);
  frame();
  EXPECT_EQ(recording().uniforms.count(first.idx), 1u) << "still held by the second creation";
  destroy(second);
  frame();
  EXPECT_EQ(recording().uniforms.count(first.idx), 0u);
}

TEST_F(GfxRecording, SubmitWithoutAValidProgramOnlyTouchesTheView) {
  // The cast selects the TransientVertexBuffer overload for a null argument.
  setVertexBuffer(static_cast<const TransientVertexBuffer*>(nullptr));
  // A default ProgramHandle is invalid, so this submit records no draw but still marks view 2 as
  // touched.
  submit(2, ProgramHandle{});
  submit(7, program_);  // no such view
  frame();
  EXPECT_TRUE(recording().lastFrame.draws.empty());
  EXPECT_TRUE(recording().lastFrame.views[2].touched);
}

}  // namespace
}  // namespace ve::gfx

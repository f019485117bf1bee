// Dear ImGui's render back end on the recording back end: textures, view 3, scissors, budgets.
#include "render/imgui_bgfx.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/gfx_recording.hpp"

namespace ve {
namespace {

class ImGuiBgfxTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }
  void TearDown() override {
    backend_.shutdown();
    ImGui::DestroyContext();
    gfx::shutdown();
  }

  void start(const gfx::Limits& limits) {
    gfx::Init desc;
    desc.backend = gfx::BackendType::Recording;
    desc.width = 800;
    desc.height = 600;
    desc.limits = limits;
    ASSERT_TRUE(gfx::init(desc));
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ASSERT_TRUE(backend_.init());
  }

  // Real ImGui frames with a small window, rendered and submitted; a new window shows from its
  // second frame.
  void imguiFrames(ImVec2 display, ImVec2 scale = {1, 1}) {
    for (int i = 0; i < 2; ++i) imguiFrame(display, scale);
  }
  void imguiFrame(ImVec2 display, ImVec2 scale) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = display;
    io.DisplayFramebufferScale = scale;
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({10, 10});
    ImGui::Begin("Roster");
    ImGui::TextUnformatted("Wanderer");
    ImGui::End();
    ImGui::Render();
    backend_.render(ImGui::GetDrawData());
    gfx::frame();
  }

  // Hand-built draw data: one list per clip rectangle, each with one textured rectangle.
  void drawLists(const std::vector<ImVec4>& clips, ImTextureID texture, ImVec2 scale = {1, 1}) {
    std::vector<std::unique_ptr<ImDrawList>> lists;
    ImDrawData data;
    data.Valid = true;
    data.DisplayPos = {0, 0};
    data.DisplaySize = {100, 50};
    data.FramebufferScale = scale;
    for (const ImVec4& clip : clips) {
      auto list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
      list->_ResetForNewFrame();
      list->PushClipRect({clip.x, clip.y}, {clip.z, clip.w});
      list->PushTexture(ImTextureRef(texture));
      list->AddRectFilled({0, 0}, {10, 10}, 0xFFFFFFFF);
      data.CmdLists.push_back(list.get());
      lists.push_back(std::move(list));
    }
    data.CmdListsCount = data.CmdLists.Size;
    backend_.render(&data);
    gfx::frame();
  }

  gfx::TextureHandle someTexture() {
    return gfx::createTexture2D(1, 1, false, 1, gfx::TextureFormat::RGBA8, kImGuiSamplerFlags);
  }

  ImGuiBgfx backend_;
};

TEST_F(ImGuiBgfxTest, InitAnnouncesWhatTheBackEndServes) {
  const ImGuiIO& io = ImGui::GetIO();
  EXPECT_EQ(io.BackendFlags & 0x18, 0x18);
  EXPECT_STREQ(io.BackendRendererName, "imgui_bgfx (velmoras-stalwarts)");
  EXPECT_EQ(backend_.view, 3);
  EXPECT_EQ(backend_.layout.stride, sizeof(ImDrawVert));
}

TEST_F(ImGuiBgfxTest, AFrameCreatesTheAtlasAndDrawsIntoViewThree) {
  imguiFrames({800, 600}, {2, 2});
  ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->Status, ImTextureStatus_OK);
  ASSERT_NE(atlas->TexID, ImTextureID_Invalid);
  const uint16_t handle = static_cast<uint16_t>(atlas->TexID - 1);
  const gfx::RecordedTexture& texture = gfx::recording().textures.at(handle);
  EXPECT_EQ(texture.desc.flags, 0x0Au);
  EXPECT_EQ(texture.desc.width, atlas->Width);
  EXPECT_EQ(texture.pixels, std::vector<uint8_t>(atlas->Pixels, atlas->Pixels + atlas->GetSizeInBytes()));

  const gfx::Frame& frame = gfx::recording().lastFrame;
  EXPECT_EQ(frame.views[3].name, "ImGui");
  EXPECT_EQ(frame.views[3].mode, gfx::ViewMode::Sequential);
  EXPECT_EQ(frame.views[3].rect, (gfx::Rect{0, 0, 1600, 1200}));
  ASSERT_FALSE(frame.draws.empty());
  for (const gfx::Draw& draw : frame.draws) {
    EXPECT_EQ(draw.view, 3);
    EXPECT_EQ(draw.state, kImGuiState);
    EXPECT_EQ(draw.textures[0].texture.idx, handle);
    EXPECT_EQ(draw.vertices.source, gfx::StreamSource::Transient);
  }
}

TEST_F(ImGuiBgfxTest, FontsAddedAfterTheFirstFrameAreBakedAndUploaded) {
  imguiFrames({800, 600});
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  const uint16_t handle = static_cast<uint16_t>(atlas->TexData->TexID - 1);
  const uint32_t updatesBefore = gfx::recording().textures.at(handle).updates;
  // Only a back end that creates textures may see the atlas change once frames have run.
  ImFont* late = atlas->AddFontDefault();
  ASSERT_NE(late, nullptr);
  for (int i = 0; i < 2; ++i) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {800, 600};
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::GetForegroundDrawList()->AddText(late, 41.0f, {10, 10}, 0xFFFFFFFF, "Stalwarts");
    ImGui::Render();
    backend_.render(ImGui::GetDrawData());
    gfx::frame();
  }
  ASSERT_NE(late->GetFontBaked(41.0f), nullptr);
  EXPECT_NE(late->GetFontBaked(41.0f)->FindGlyphNoFallback('S'), nullptr);
  const uint16_t now = static_cast<uint16_t>(atlas->TexData->TexID - 1);
  ASSERT_TRUE(gfx::recording().textures.count(now));
  EXPECT_TRUE(now != handle || gfx::recording().textures.at(now).updates > updatesBefore)
      << "the new glyphs reached the GPU";
  EXPECT_EQ(atlas->TexData->Status, ImTextureStatus_OK);
}

TEST_F(ImGuiBgfxTest, AMinimisedWindowSubmitsNothing) {
  imguiFrames({0, 0});
  const gfx::Frame& frame = gfx::recording().lastFrame;
  EXPECT_TRUE(frame.draws.empty());
  EXPECT_EQ(frame.views[3].name, "");
  EXPECT_EQ(frame.views[3].rect, gfx::Rect{});
}

TEST_F(ImGuiBgfxTest, ClipRectanglesBecomeScissorsInFramebufferPixels) {
  struct Case {
    ImVec4 clip;
    ImVec2 scale;
    std::optional<gfx::Rect> scissor;
  };
  const Case cases[] = {
      {{10, 10, 20, 20}, {2, 2}, gfx::Rect{20, 20, 20, 20}},
      {{7, 7, 13.5f, 13.5f}, {1.5f, 1.5f}, gfx::Rect{10, 10, 10, 10}},  // 10.5..20.25: whole-pixel corner
      {{-5, 0, 10, 10}, {1, 1}, gfx::Rect{0, 0, 10, 10}},               // straddles the left edge
      {{95, 40, 120, 60}, {1, 1}, gfx::Rect{95, 40, 5, 10}},
      {{-30, 0, 0, 10}, {1, 1}, std::nullopt},    // entirely left of the window
      {{0, -30, 10, 0}, {1, 1}, std::nullopt},    // entirely above it
      {{100, 0, 120, 10}, {1, 1}, std::nullopt},  // starts at the right edge
  };
  const ImTextureID texture = imGuiTextureId(someTexture());
  for (const Case& c : cases) {
    drawLists({c.clip}, texture, c.scale);
    const gfx::Frame& frame = gfx::recording().lastFrame;
    if (!c.scissor) {
      EXPECT_TRUE(frame.draws.empty()) << c.clip.x;
      continue;
    }
    ASSERT_EQ(frame.draws.size(), 1u) << c.clip.x;
    EXPECT_TRUE(frame.draws[0].hasScissor);
    EXPECT_EQ(frame.draws[0].scissor, *c.scissor) << c.clip.x;
    EXPECT_EQ(frame.draws[0].indices.numIndices, 6u);
  }
}

TEST_F(ImGuiBgfxTest, TextureIdZeroDrawsNothing) {
  drawLists({{0, 0, 50, 50}}, ImTextureID_Invalid);
  EXPECT_TRUE(gfx::recording().lastFrame.draws.empty());
}

TEST_F(ImGuiBgfxTest, ListsBeyondTheTransientBudgetWaitForTheNextFrame) {
  backend_.shutdown();
  ImGui::DestroyContext();
  gfx::shutdown();
  // Room for the vertices of one rectangle (4 x 20 bytes) and a little more.
  start(gfx::Limits{.transientVertexBytes = 100, .transientIndexBytes = 1024, .instanceBytes = 0});
  drawLists({{0, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}}, imGuiTextureId(someTexture()));
  EXPECT_EQ(gfx::recording().lastFrame.draws.size(), 1u);
}

TEST_F(ImGuiBgfxTest, DestroyRequestsWaitForAFrameWithoutUse) {
  struct Case {
    bool destroyNextFrame;
    ImTextureStatus after;
  };
  for (const Case c : {Case{false, ImTextureStatus_WantCreate}, Case{true, ImTextureStatus_Destroyed}}) {
    ImTextureData texture;
    texture.Create(ImTextureFormat_RGBA32, 2, 2);
    texture.SetStatus(ImTextureStatus_WantCreate);
    ImVector<ImTextureData*> textures;
    textures.push_back(&texture);
    ImDrawData data;
    data.Textures = &textures;
    data.DisplaySize = {100, 50};
    data.FramebufferScale = {1, 1};

    backend_.render(&data);
    gfx::frame();
    ASSERT_EQ(texture.Status, ImTextureStatus_OK);
    const ImTextureID id = texture.TexID;
    ASSERT_NE(id, ImTextureID_Invalid);
    EXPECT_EQ(gfx::recording().textures.count(static_cast<uint16_t>(id - 1)), 1u);

    texture.SetStatus(ImTextureStatus_WantDestroy);
    texture.WantDestroyNextFrame = c.destroyNextFrame;
    texture.UnusedFrames = 0;  // still used this frame
    backend_.render(&data);
    gfx::frame();
    EXPECT_EQ(texture.TexID, id);
    EXPECT_EQ(texture.Status, ImTextureStatus_WantDestroy);

    texture.UnusedFrames = 1;
    backend_.render(&data);
    gfx::frame();
    EXPECT_EQ(texture.TexID, ImTextureID_Invalid);
    EXPECT_EQ(texture.Status, c.after);
    EXPECT_EQ(gfx::recording().textures.count(static_cast<uint16_t>(id - 1)), 0u);
  }
}

TEST_F(ImGuiBgfxTest, ShutdownDestroysItsTexturesProgramAndSampler) {
  imguiFrames({800, 600});
  ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
  ASSERT_NE(atlas->TexID, ImTextureID_Invalid);
  backend_.shutdown();
  gfx::frame();
  EXPECT_EQ(atlas->TexID, ImTextureID_Invalid);
  EXPECT_TRUE(gfx::recording().textures.empty());
  EXPECT_TRUE(gfx::recording().uniforms.empty());
  EXPECT_EQ(gfx::recording().livePrograms, 0u);
  EXPECT_FALSE(gfx::isValid(backend_.program));
}

// A quad as Dear ImGui writes one: corners clockwise from the top left, indices 0 1 2, 0 2 3.
void addQuad(std::vector<ImDrawVert>& vertices, std::vector<ImDrawIdx>& indices, ImVec2 a, ImVec2 c, ImVec2 uvA,
             ImVec2 uvC) {
  const auto first = static_cast<ImDrawIdx>(vertices.size());
  vertices.push_back({a, uvA, 0xFFFFFFFF});
  vertices.push_back({ImVec2(c.x, a.y), ImVec2(uvC.x, uvA.y), 0xFFFFFFFF});
  vertices.push_back({c, uvC, 0xFFFFFFFF});
  vertices.push_back({ImVec2(a.x, c.y), ImVec2(uvA.x, uvC.y), 0xFFFFFFFF});
  for (const int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<ImDrawIdx>(first + k));
}

// The texture of the quads below: their glyphs' rectangles as many texels as pixels, about.
constexpr ImVec2 kAtlasSize(160.0f, 130.0f);

TEST(SnapGlyphQuads, GlyphsLandOnWholePixelsAndFillsStayPut) {
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  // A glyph 7.88 x 12.8 pixels at (10.4, 20.7): its atlas rectangle is 8 x 13 texels.
  addQuad(vertices, indices, {10.4f, 20.7f}, {18.28f, 33.5f}, {0.1f, 0.2f}, {0.15f, 0.3f});
  // A fill: one texture coordinate (the atlas's white pixel).
  addQuad(vertices, indices, {3.3f, 4.4f}, {9.9f, 8.8f}, {0.5f, 0.5f}, {0.5f, 0.5f});
  // A line of the baked line texture: the coordinate runs across it only.
  addQuad(vertices, indices, {1.5f, 2.5f}, {30.5f, 3.7f}, {0.6f, 0.7f}, {0.65f, 0.7f});
  // A glyph thinner than half a pixel keeps one pixel.
  addQuad(vertices, indices, {40.2f, 1.0f}, {40.4f, 5.0f}, {0.2f, 0.2f}, {0.21f, 0.25f});
  const std::vector<ImDrawVert> before = vertices;
  snapGlyphQuads(vertices.data(), indices.data(), 0, static_cast<uint32_t>(indices.size()), 0, {0, 0}, {1, 1},
                 kAtlasSize);

  EXPECT_FLOAT_EQ(vertices[0].pos.x, 10.0f);
  EXPECT_FLOAT_EQ(vertices[0].pos.y, 21.0f);
  EXPECT_FLOAT_EQ(vertices[2].pos.x, 18.0f);
  EXPECT_FLOAT_EQ(vertices[2].pos.y, 34.0f);
  EXPECT_FLOAT_EQ(vertices[1].pos.x, 18.0f);
  EXPECT_FLOAT_EQ(vertices[1].pos.y, 21.0f);
  EXPECT_FLOAT_EQ(vertices[3].pos.x, 10.0f);
  EXPECT_FLOAT_EQ(vertices[3].pos.y, 34.0f);
  for (size_t v = 0; v < 4; ++v) {
    EXPECT_FLOAT_EQ(vertices[v].uv.x, before[v].uv.x) << "the texels stay";
    EXPECT_FLOAT_EQ(vertices[v].uv.y, before[v].uv.y);
  }
  for (size_t v = 4; v < 12; ++v) {
    EXPECT_FLOAT_EQ(vertices[v].pos.x, before[v].pos.x) << v;
    EXPECT_FLOAT_EQ(vertices[v].pos.y, before[v].pos.y) << v;
  }
  EXPECT_FLOAT_EQ(vertices[12].pos.x, 40.0f);
  EXPECT_FLOAT_EQ(vertices[13].pos.x, 41.0f);
}

// A filled triangle as Dear ImGui writes one: plain (3 indices), or anti-aliased (21: the inner
// triangle, then each edge's fringe as two triangles between the inner and outer vertices).
void addTriangle(std::vector<ImDrawVert>& vertices, std::vector<ImDrawIdx>& indices, bool antiAliased) {
  const auto first = static_cast<ImDrawIdx>(vertices.size());
  const ImVec2 corners[3] = {{50.3f, 50.3f}, {60.7f, 55.1f}, {50.3f, 60.9f}};
  for (const ImVec2 corner : corners) {
    vertices.push_back({corner, ImVec2(0.5f, 0.5f), 0xFFFFFFFF});
    if (antiAliased) vertices.push_back({ImVec2(corner.x + 0.5f, corner.y + 0.5f), ImVec2(0.5f, 0.5f), 0});
  }
  const int step = antiAliased ? 2 : 1;
  for (const int k : {0, 1, 2}) indices.push_back(static_cast<ImDrawIdx>(first + k * step));
  if (!antiAliased) return;
  for (int i0 = 2, i1 = 0; i1 < 3; i0 = i1++) {
    for (const int k : {i1 * 2, i0 * 2, i0 * 2 + 1, i0 * 2 + 1, i1 * 2 + 1, i1 * 2}) {
      indices.push_back(static_cast<ImDrawIdx>(first + k));
    }
  }
}

// A triangle's 3 or 21 indices do not put the glyphs after it in the same command out of reach.
TEST(SnapGlyphQuads, GlyphsAfterATriangleAreSnappedToo) {
  for (const bool antiAliased : {false, true}) {
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    addTriangle(vertices, indices, antiAliased);
    ASSERT_EQ(indices.size(), antiAliased ? 21u : 3u);
    const size_t glyphs = vertices.size();
    addQuad(vertices, indices, {10.4f, 20.7f}, {18.28f, 33.5f}, {0.1f, 0.2f}, {0.15f, 0.3f});
    addQuad(vertices, indices, {20.6f, 20.7f}, {27.1f, 33.5f}, {0.2f, 0.2f}, {0.25f, 0.3f});
    const std::vector<ImDrawVert> before = vertices;
    snapGlyphQuads(vertices.data(), indices.data(), 0, static_cast<uint32_t>(indices.size()), 0, {0, 0},
                   {1, 1}, kAtlasSize);
    for (size_t v = 0; v < glyphs; ++v) {
      EXPECT_FLOAT_EQ(vertices[v].pos.x, before[v].pos.x) << antiAliased << " triangle vertex " << v;
      EXPECT_FLOAT_EQ(vertices[v].pos.y, before[v].pos.y) << antiAliased << " triangle vertex " << v;
    }
    EXPECT_FLOAT_EQ(vertices[glyphs].pos.x, 10.0f) << antiAliased;
    EXPECT_FLOAT_EQ(vertices[glyphs].pos.y, 21.0f) << antiAliased;
    EXPECT_FLOAT_EQ(vertices[glyphs + 2].pos.x, 18.0f) << antiAliased;
    EXPECT_FLOAT_EQ(vertices[glyphs + 2].pos.y, 34.0f) << antiAliased;
    EXPECT_FLOAT_EQ(vertices[glyphs + 4].pos.x, 21.0f) << antiAliased;  // 6.5 wide -> 7 (round half away)
    EXPECT_FLOAT_EQ(vertices[glyphs + 6].pos.x, 28.0f) << antiAliased;
  }
}

TEST(SnapGlyphQuads, WholePixelsAreThoseOfTheFramebufferAndOnlyTheCommandsRange) {
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  addQuad(vertices, indices, {0.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 0.0f}, {0.1f, 0.1f});
  addQuad(vertices, indices, {10.3f, 5.2f}, {14.1f, 9.6f}, {0.0f, 0.0f}, {0.1f, 0.1f});
  const std::vector<ImDrawVert> before = vertices;
  // The second quad alone (its command starts at index 6), at a framebuffer scale of 2 from a
  // display origin of (100, 0).
  std::vector<ImDrawIdx> local(indices.begin() + 6, indices.end());
  for (ImDrawIdx& i : local) i = static_cast<ImDrawIdx>(i - 4);
  snapGlyphQuads(vertices.data(), local.data(), 0, 6, 4, {100.0f, 0.0f}, {2.0f, 2.0f}, {40.0f, 40.0f});
  EXPECT_FLOAT_EQ(vertices[0].pos.x, before[0].pos.x);
  EXPECT_FLOAT_EQ(vertices[2].pos.x, before[2].pos.x);
  // (10.3 - 100) x 2 = -179.4 -> -179; 3.8 x 2 = 7.6 -> 8 framebuffer pixels.
  EXPECT_FLOAT_EQ(vertices[4].pos.x, 100.0f - 179.0f / 2.0f);
  EXPECT_FLOAT_EQ(vertices[5].pos.x, 100.0f - 171.0f / 2.0f);
  EXPECT_FLOAT_EQ(vertices[4].pos.y, 5.0f);  // 10.4 -> 10
  EXPECT_FLOAT_EQ(vertices[7].pos.y, 9.5f);  // 8.8 -> 9 pixels more
}

// A phased glyph: 7 texels wide and 9 rows a phase, its phases interleaved in 36 texel rows at
// (20, 40) of a 256 x 256 texture.
constexpr ImVec2 kPhasedAtlas(256.0f, 256.0f);
constexpr float kPhasedU = 20.0f, kPhasedV = 40.0f, kPhasedWidth = 7.0f, kPhasedRows = 9.0f;

// The glyph's quad at (x, y) drawn `scale` times its baked size, snapped; its corners in pixels,
// texture coordinates in texels.
struct Placed {
  ImVec2 min, max, uvMin, uvMax;
};
Placed placePhasedGlyph(ImVec2 at, float scale = 1.0f, ImVec4 clip = ImVec4(-1e9f, -1e9f, 1e9f, 1e9f)) {
  ImVec2 a = at, c(at.x + kPhasedWidth * scale, at.y + kPhasedRows * scale);
  ImVec2 uvA(kPhasedU, kPhasedV), uvC(kPhasedU + kPhasedWidth, kPhasedV + kPhasedRows * kGlyphPhases);
  // Cut as Dear ImGui cuts a glyph to a clip rectangle, its texture coordinates in proportion.
  auto cut = [](float& lo, float& hi, float& tlo, float& thi, float clipLo, float clipHi) {
    const float t0 = tlo, t1 = thi, p0 = lo, p1 = hi;
    if (lo < clipLo) tlo = t0 + (clipLo - p0) / (p1 - p0) * (t1 - t0), lo = clipLo;
    if (hi > clipHi) thi = t1 - (p1 - clipHi) / (p1 - p0) * (t1 - t0), hi = clipHi;
  };
  cut(a.x, c.x, uvA.x, uvC.x, clip.x, clip.z);
  cut(a.y, c.y, uvA.y, uvC.y, clip.y, clip.w);
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  addQuad(vertices, indices, a, c, ImVec2(uvA.x / kPhasedAtlas.x, uvA.y / kPhasedAtlas.y),
          ImVec2(uvC.x / kPhasedAtlas.x, uvC.y / kPhasedAtlas.y));
  snapGlyphQuads(vertices.data(), indices.data(), 0, 6, 0, {0, 0}, {1, 1}, kPhasedAtlas);
  return {vertices[0].pos, vertices[2].pos,
          ImVec2(vertices[0].uv.x * kPhasedAtlas.x, vertices[0].uv.y * kPhasedAtlas.y),
          ImVec2(vertices[2].uv.x * kPhasedAtlas.x, vertices[2].uv.y * kPhasedAtlas.y)};
}

// The texel a placed quad reads at the centre of pixel (x, y).
ImVec2 texelAt(const Placed& p, float x, float y) {
  return ImVec2(p.uvMin.x + (x + 0.5f - p.min.x) / (p.max.x - p.min.x) * (p.uvMax.x - p.uvMin.x),
                p.uvMin.y + (y + 0.5f - p.min.y) / (p.max.y - p.min.y) * (p.uvMax.y - p.uvMin.y));
}

// A phased glyph lands one texel to one pixel, its left edge on the whole pixel below the quarter
// pixel nearest its place and its rows read from the phase of that quarter: the centre of each
// pixel reads the centre of one texel of that phase.
TEST(SnapGlyphQuads, APhasedGlyphIsDrawnInThePhaseNearestItsPlace) {
  const struct {
    float x;
    float pixel;
    int phase;
  } cases[] = {{10.0f, 10, 0},   {10.12f, 10, 0},  {10.13f, 10, 1}, {10.3f, 10, 1},
               {10.5f, 10, 2},   {10.74f, 10, 3},  {10.88f, 11, 0}, {-3.6f, -4, 2},
               {10.125f, 10, 1}, {-3.625f, -4, 2}, {-0.125f, 0, 0}};  // ties take the right quarter
  // Drawn 1.02 times its baked size, as a font pushed at 11.2 pixels shows one baked at 11, or at
  // it from between pixels, as lines after the first of a font 11.2 pixels tall stand.
  for (const float scale : {1.02f, 1.0f}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.x << " x" << scale);
      const Placed p = placePhasedGlyph(ImVec2(c.x, 20.4f), scale);
      EXPECT_FLOAT_EQ(p.min.x, c.pixel);
      EXPECT_FLOAT_EQ(p.max.x, c.pixel + kPhasedWidth);
      EXPECT_FLOAT_EQ(p.min.y, 20.0f);
      EXPECT_FLOAT_EQ(p.max.y, 20.0f + kPhasedRows);
      for (int column = 0; column < 7; ++column) {
        for (int row = 0; row < 9; ++row) {
          const ImVec2 t = texelAt(p, c.pixel + static_cast<float>(column), 20.0f + static_cast<float>(row));
          EXPECT_NEAR(t.x, kPhasedU + static_cast<float>(column) + 0.5f, 1e-3f);
          EXPECT_NEAR(t.y, kPhasedV + static_cast<float>(row * kGlyphPhases + c.phase) + 0.5f, 1e-3f);
        }
      }
    }
  }
}

// A glyph cut by a clip rectangle on any side shows, where it is drawn, the texels the whole glyph
// shows there: drawn at its baked size from a whole pixel, even where a cut lands a half or a
// quarter pixel into it, on a whole texel that is no row's edge; drawn larger from between pixels,
// where its kept edge is the one on a whole texel.
TEST(SnapGlyphQuads, ACutPhasedGlyphShowsWhatTheWholeOneShows) {
  const struct {
    ImVec2 at;
    float scale;
    ImVec4 clip;
  } cases[] = {
      {{10.3f, 20.0f}, 1.0f, {12.0f, -1e9f, 1e9f, 1e9f}},
      {{10.3f, 20.0f}, 1.0f, {-1e9f, -1e9f, 15.6f, 1e9f}},
      {{10.3f, 20.0f}, 1.0f, {-1e9f, 23.0f, 1e9f, 1e9f}},
      {{10.3f, 20.0f}, 1.0f, {-1e9f, 23.3f, 1e9f, 1e9f}},
      {{10.3f, 20.0f}, 1.0f, {-1e9f, 23.25f, 1e9f, 1e9f}},
      {{10.3f, 20.0f}, 1.0f, {-1e9f, -1e9f, 1e9f, 26.5f}},
      {{10.3f, 20.0f}, 1.0f, {13.2f, 22.0f, 15.0f, 25.0f}},
      {{10.3f, 20.0f}, 1.0f, {11.7f, 21.6f, 1e9f, 1e9f}},
      {{10.3f, 20.0f}, 1.0f, {-1e9f, 21.6f, 1e9f, 25.5f}},
      {{10.3f, 20.0f}, 1.0f, {-1e9f, 21.75f, 1e9f, 25.6f}},
      {{10.3f, 20.0f}, 1.0f, {-1e9f, 20.5f, 1e9f, 27.3f}},
      {{10.3f, 20.4f}, 1.02f, {12.0f, -1e9f, 1e9f, 1e9f}},
      {{10.3f, 20.4f}, 1.02f, {-1e9f, -1e9f, 1e9f, 25.3f}},
      {{10.3f, 20.4f}, 1.02f, {11.7f, -1e9f, 15.1f, 27.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.y << " x" << c.scale << ": " << c.clip.x << " " << c.clip.y << " "
                                    << c.clip.z << " " << c.clip.w);
    const Placed whole = placePhasedGlyph(c.at, c.scale);
    const Placed cut = placePhasedGlyph(c.at, c.scale, c.clip);
    EXPECT_GE(cut.min.x, whole.min.x);
    EXPECT_LE(cut.max.x, whole.max.x);
    EXPECT_GE(cut.min.y, whole.min.y);
    EXPECT_LE(cut.max.y, whole.max.y);
    EXPECT_LT(cut.min.x, cut.max.x);
    EXPECT_LT(cut.min.y, cut.max.y);
    for (float y = cut.min.y; y < cut.max.y; ++y) {
      for (float x = cut.min.x; x < cut.max.x; ++x) {
        const ImVec2 a = texelAt(cut, x, y), b = texelAt(whole, x, y);
        EXPECT_NEAR(a.x, b.x, 1e-3f) << x << "," << y;
        EXPECT_NEAR(a.y, b.y, 1e-3f) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace ve

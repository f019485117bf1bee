// Dear ImGui's render back end on the recording back end: textures, view 3, scissors, budgets.
#include "render/imgui_bgfx.hpp"

#include <gtest/gtest.h>

#include <optional>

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

}  // namespace
}  // namespace ve

#include "tests/support/imgui_harness.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace ve::test {

ImGuiHarness::ImGuiHarness(ImVec2 display) {
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = display;
  io.DeltaTime = 1.0f / 60.0f;
  // Fonts may be added after the first frame only when the back end creates textures.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures | ImGuiBackendFlags_RendererHasVtxOffset;
  io.BackendRendererName = "test harness";
}

ImGuiHarness::~ImGuiHarness() {
  ImGui::SetCurrentContext(context_);
  for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
    if (texture->Status != ImTextureStatus_Destroyed) {
      texture->SetTexID(ImTextureID_Invalid);
      texture->SetStatus(ImTextureStatus_Destroyed);
    }
  }
  ImGui::DestroyContext(context_);
}

void ImGuiHarness::beginFrame() {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
}

void ImGuiHarness::endFrame() {
  ImGui::Render();
  for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
    switch (texture->Status) {
      case ImTextureStatus_WantCreate:
        texture->SetTexID(nextTexture_++);
        texture->SetStatus(ImTextureStatus_OK);
        break;
      case ImTextureStatus_WantUpdates: texture->SetStatus(ImTextureStatus_OK); break;
      case ImTextureStatus_WantDestroy:
        texture->SetTexID(ImTextureID_Invalid);
        texture->SetStatus(ImTextureStatus_Destroyed);
        break;
      default: break;
    }
  }
}

void ImGuiHarness::frame(const std::function<void()>& draw) {
  beginFrame();
  draw();
  endFrame();
}

void ImGuiHarness::canvasFrame(const std::function<void(ImDrawList*)>& draw) {
  frame([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##canvas", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    draw(ImGui::GetWindowDrawList());
    ImGui::End();
  });
}

void ImGuiHarness::mouseTo(ImVec2 pos) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().AddMousePosEvent(pos.x, pos.y);
}

void ImGuiHarness::mouseButton(bool down) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().AddMouseButtonEvent(0, down);
}

void ImGuiHarness::key(ImGuiKey k, bool down) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().AddKeyEvent(k, down);
}

void ImGuiHarness::typeText(const char* text) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().AddInputCharactersUTF8(text);
}

void ImGuiHarness::click(ImVec2 pos, const std::function<void()>& draw) {
  // Dear ImGui takes one input change per frame: the move, the press and the release.
  mouseTo(pos);
  frame(draw);
  mouseButton(true);
  frame(draw);
  mouseButton(false);
  frame(draw);
}

ImDrawData* ImGuiHarness::drawData() const {
  ImGui::SetCurrentContext(context_);
  return ImGui::GetDrawData();
}

std::vector<const ImDrawList*> ImGuiHarness::lists() const {
  std::vector<const ImDrawList*> out;
  ImDrawData* data = drawData();
  if (!data) return out;
  for (const ImDrawList* list : data->CmdLists) {
    if (list->VtxBuffer.Size > 0) out.push_back(list);
  }
  return out;
}

std::vector<DrawnQuad> quadsOf(const ImDrawList& list) {
  std::vector<DrawnQuad> quads;
  const ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback) continue;
    // Shapes of odd triangle counts (arrows, polygons) sit between the quads: a group that is
    // no quad moves on by one triangle, so the quads after it are still found.
    for (unsigned int i = 0; i + 6 <= cmd.ElemCount;) {
      unsigned int corners[6];
      for (int k = 0; k < 6; ++k) corners[k] = cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i) + k];
      const unsigned int first = *std::min_element(corners, corners + 6);
      // A rectangle uses exactly four consecutive vertices: first, +1, +2 / first, +2, +3.
      const bool quad = corners[0] == first && corners[1] == first + 1 && corners[2] == first + 2 &&
                        corners[3] == first && corners[4] == first + 2 && corners[5] == first + 3;
      i += quad ? 6 : 3;
      if (!quad) continue;
      const ImDrawVert& a = list.VtxBuffer[static_cast<int>(first)];
      const ImDrawVert& c = list.VtxBuffer[static_cast<int>(first + 2)];
      DrawnQuad q;
      q.min = ImVec2(std::min(a.pos.x, c.pos.x), std::min(a.pos.y, c.pos.y));
      q.max = ImVec2(std::max(a.pos.x, c.pos.x), std::max(a.pos.y, c.pos.y));
      q.uvMin = a.uv;
      q.uvMax = c.uv;
      q.colour = a.col;
      q.fontAtlas = cmd.TexRef._TexData != nullptr && cmd.TexRef._TexData == atlas;
      q.texture = cmd.TexRef._TexData ? 0 : cmd.TexRef._TexID;
      q.clip = cmd.ClipRect;
      quads.push_back(q);
    }
  }
  return quads;
}

std::vector<DrawnQuad> quadsOf(const std::vector<const ImDrawList*>& lists) {
  std::vector<DrawnQuad> all;
  for (const ImDrawList* list : lists) {
    const std::vector<DrawnQuad> some = quadsOf(*list);
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

std::vector<DrawnQuad> imageQuads(const std::vector<DrawnQuad>& quads, ImTextureID texture) {
  std::vector<DrawnQuad> out;
  for (const DrawnQuad& q : quads) {
    if (!q.fontAtlas && q.texture == texture) out.push_back(q);
  }
  return out;
}

std::optional<ImVec4> inkBox(const std::vector<DrawnQuad>& quads) {
  const ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
  if (!atlas || !atlas->Pixels || atlas->Format != ImTextureFormat_RGBA32) return std::nullopt;
  std::optional<ImVec4> box;
  for (const DrawnQuad& q : quads) {
    if (!q.fontAtlas) continue;
    const auto tx0 = static_cast<int>(std::lround(q.uvMin.x * static_cast<float>(atlas->Width)));
    const auto ty0 = static_cast<int>(std::lround(q.uvMin.y * static_cast<float>(atlas->Height)));
    const auto tx1 = static_cast<int>(std::lround(q.uvMax.x * static_cast<float>(atlas->Width)));
    const auto ty1 = static_cast<int>(std::lround(q.uvMax.y * static_cast<float>(atlas->Height)));
    if (tx1 <= tx0 || ty1 <= ty0) continue;  // a fill reads one texel
    const float w = (q.max.x - q.min.x) / static_cast<float>(tx1 - tx0);
    const float h = (q.max.y - q.min.y) / static_cast<float>(ty1 - ty0);
    for (int y = ty0; y < ty1; ++y) {
      for (int x = tx0; x < tx1; ++x) {
        const unsigned char* px = atlas->Pixels + (static_cast<size_t>(y) * atlas->Width + x) * 4;
        if (px[0] * px[3] < 128 * 255) continue;
        const ImVec4 texel(
            q.min.x + static_cast<float>(x - tx0) * w, q.min.y + static_cast<float>(y - ty0) * h,
            q.min.x + static_cast<float>(x - tx0 + 1) * w, q.min.y + static_cast<float>(y - ty0 + 1) * h);
        if (!box) box = texel;
        box = ImVec4(std::min(box->x, texel.x), std::min(box->y, texel.y), std::max(box->z, texel.z),
                     std::max(box->w, texel.w));
      }
    }
  }
  return box;
}

std::optional<ImVec4> colourBox(const std::vector<const ImDrawList*>& lists, ImU32 colour) {
  std::optional<ImVec4> box;
  for (const ImDrawList* list : lists) {
    for (const ImDrawVert& v : list->VtxBuffer) {
      if (v.col != colour) continue;
      if (!box) box = ImVec4(v.pos.x, v.pos.y, v.pos.x, v.pos.y);
      box = ImVec4(std::min(box->x, v.pos.x), std::min(box->y, v.pos.y), std::max(box->z, v.pos.x),
                   std::max(box->w, v.pos.y));
    }
  }
  return box;
}

namespace {

// The glyph quads of a list with their characters, in draw order.
std::vector<std::pair<char, DrawnQuad>> glyphsOf(const ImDrawList& list) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  std::map<std::pair<float, float>, unsigned int> glyphAt;
  if (atlas->Builder) {
    for (int i = 0; i < atlas->Builder->BakedPool.Size; ++i) {
      const ImFontBaked& baked = atlas->Builder->BakedPool[i];
      for (const ImFontGlyph& glyph : baked.Glyphs) {
        if (glyph.Visible) glyphAt[{glyph.U0, glyph.V0}] = glyph.Codepoint;
      }
    }
  }
  std::vector<std::pair<char, DrawnQuad>> glyphs;
  for (const DrawnQuad& q : quadsOf(list)) {
    if (!q.fontAtlas) continue;
    const auto it = glyphAt.find({q.uvMin.x, q.uvMin.y});
    if (it != glyphAt.end() && it->second < 0x80) glyphs.emplace_back(static_cast<char>(it->second), q);
  }
  return glyphs;
}

}  // namespace

std::string drawnText(const ImDrawList& list) {
  std::string text;
  for (const auto& glyph : glyphsOf(list)) text += glyph.first;
  return text;
}

std::vector<DrawnQuad> textQuads(const std::vector<const ImDrawList*>& lists, std::string_view text,
                                 int skip) {
  std::string wanted;
  for (char c : text)
    if (c != ' ') wanted += c;
  if (wanted.empty()) return {};
  for (const ImDrawList* list : lists) {
    const auto glyphs = glyphsOf(*list);
    std::string drawn;
    for (const auto& glyph : glyphs) drawn += glyph.first;
    size_t at = drawn.find(wanted);
    while (at != std::string::npos && skip > 0) {
      --skip;
      at = drawn.find(wanted, at + 1);
    }
    if (at == std::string::npos) continue;
    std::vector<DrawnQuad> quads;
    for (size_t i = at; i < at + wanted.size(); ++i) quads.push_back(glyphs[i].second);
    return quads;
  }
  return {};
}

std::optional<ImVec2> textCentre(const std::vector<const ImDrawList*>& lists, std::string_view text,
                                 int skip) {
  const std::vector<DrawnQuad> quads = textQuads(lists, text, skip);
  if (quads.empty()) return std::nullopt;
  return ImVec2((quads.front().min.x + quads.back().max.x) * 0.5f,
                (quads.front().min.y + quads.back().max.y) * 0.5f);
}

std::string drawnText(const std::vector<const ImDrawList*>& lists) {
  std::string text;
  for (const ImDrawList* list : lists) text += drawnText(*list);
  return text;
}

}  // namespace ve::test

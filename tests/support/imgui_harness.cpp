/*
 * Runs Dear ImGui headless for tests and reads back what a frame drew. ImGuiHarness owns one
 * context and makes it current before each call into ImGui, so several harnesses can live side by
 * side. Input is queued into the context, and frame() wraps a test's draw code between NewFrame
 * and Render. With no GPU present, endFrame settles every texture request itself. The free
 * functions then take the last frame's draw lists apart: quadsOf finds rectangles in the index
 * buffers, asDrawn and drawnInk rebuild glyph pixels from the atlas as the back end would show
 * them, and glyphsOf maps glyph UVs back to characters for the text helpers. Several of these read
 * the current context's font atlas.
 */
#include "tests/support/imgui_harness.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "render/imgui_bgfx.hpp"

namespace ve::test {

ImGuiHarness::ImGuiHarness(ImVec2 display) {
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // No settings or log file is read or written, so each test starts from the same state whatever
  // is on disk.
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
  // Textures still alive are retired the same way endFrame answers a WantDestroy request, so the
  // context is torn down with every texture already marked destroyed.
  for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
    if (texture->Status != ImTextureStatus_Destroyed) {
      texture->SetTexID(ImTextureID_Invalid);
      texture->SetStatus(ImTextureStatus_Destroyed);
    }
  }
  ImGui::DestroyContext(context_);
}

void ImGuiHarness::beginFrame() {
  // ImGui works on a single current context, so each entry point selects this harness's context
  // first. The fixed step keeps anything that depends on time the same from run to run.
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
}

void ImGuiHarness::endFrame() {
  // After Render, each texture's pending request is settled at once, standing in for a renderer
  // back end.
  ImGui::Render();
  for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
    switch (texture->Status) {
      case ImTextureStatus_WantCreate:
        // New textures get ids counting up from nextTexture_, which starts at 1000. The counter
        // only grows, so ids within one harness do not repeat.
        texture->SetTexID(nextTexture_++);
        texture->SetStatus(ImTextureStatus_OK);
        break;
      // Nothing is uploaded anywhere: the pixels stay in the texture's own memory, which drawnInk
      // reads.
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
    // Window padding is taken when Begin runs, so popping it right after still gives this window
    // zero padding. The style is left unchanged for anything the caller draws inside.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##canvas", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    draw(ImGui::GetWindowDrawList());
    ImGui::End();
  });
}

void ImGuiHarness::mouseTo(ImVec2 pos) {
  // Events go onto ImGui's input queue and are applied by the next NewFrame.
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
  // GetDrawData gives null before any frame has rendered; an empty result is returned then.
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
    // Callback commands are not geometry and are passed over.
    if (cmd.UserCallback) continue;
    // Shapes of odd triangle counts (arrows, polygons) sit between the quads: a group that is
    // no quad moves on by one triangle, so the quads after it are still found.
    for (unsigned int i = 0; i + 6 <= cmd.ElemCount;) {
      unsigned int corners[6];
      // Indices are relative to the command's VtxOffset; adding it gives the vertex's place in
      // VtxBuffer.
      for (int k = 0; k < 6; ++k) corners[k] = cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i) + k];
      const unsigned int first = *std::min_element(corners, corners + 6);
      // A rectangle uses exactly four consecutive vertices: first, +1, +2 / first, +2, +3.
      const bool quad = corners[0] == first && corners[1] == first + 1 && corners[2] == first + 2 &&
                        corners[3] == first && corners[4] == first + 2 && corners[5] == first + 3;
      // Example: an arrow on vertices 12 to 14 followed by a rectangle on 15 to 18. The first
      // group, 12,13,14,15,16,17, is no quad, so i moves on by 3. The next group,
      // 15,16,17,15,17,18, then matches with first = 15.
      i += quad ? 6 : 3;
      if (!quad) continue;
      // Corners first and first+2 are opposite, so their positions give the box. Their UVs are
      // kept unsorted, so a flipped image shows uvMin greater than uvMax.
      const ImDrawVert& a = list.VtxBuffer[static_cast<int>(first)];
      const ImDrawVert& c = list.VtxBuffer[static_cast<int>(first + 2)];
      DrawnQuad q;
      q.min = ImVec2(std::min(a.pos.x, c.pos.x), std::min(a.pos.y, c.pos.y));
      q.max = ImVec2(std::max(a.pos.x, c.pos.x), std::max(a.pos.y, c.pos.y));
      q.uvMin = a.uv;
      q.uvMax = c.uv;
      q.colour = a.col;
      // A glyph is recognised by its command's texture reference pointing at the atlas's own
      // texture data. A reference holding a plain id puts that id in texture; any reference to
      // texture data gives 0.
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
    // Atlas quads are left out even when their id would match.
    if (!q.fontAtlas && q.texture == texture) out.push_back(q);
  }
  return out;
}

std::vector<DrawnQuad> asDrawn(const std::vector<DrawnQuad>& quads) {
  const ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
  std::vector<DrawnQuad> drawn = quads;
  // Without an atlas there is nothing to snap, and the quads come back unchanged.
  if (!atlas) return drawn;
  const ImVec2 size(static_cast<float>(atlas->Width), static_cast<float>(atlas->Height));
  for (DrawnQuad& q : drawn) {
    if (!q.fontAtlas) continue;
    // The four corners as Dear ImGui writes a glyph: top left, top right, bottom right, bottom left.
    ImDrawVert v[4] = {{q.min, q.uvMin, q.colour},
                       {ImVec2(q.max.x, q.min.y), ImVec2(q.uvMax.x, q.uvMin.y), q.colour},
                       {q.max, q.uvMax, q.colour},
                       {ImVec2(q.min.x, q.max.y), ImVec2(q.uvMin.x, q.uvMax.y), q.colour}};
    const ImDrawIdx indices[6] = {0, 1, 2, 0, 2, 3};
    // The back end's snapGlyphQuads moves these vertices in place. It is given the display origin
    // at zero, one framebuffer pixel per display pixel, and the atlas size in texels.
    snapGlyphQuads(v, indices, 0, 6, 0, ImVec2(0, 0), ImVec2(1, 1), size);
    // Corners 0 and 2 are opposite, so they carry the snapped box and UV range back into the quad.
    q.min = v[0].pos;
    q.max = v[2].pos;
    q.uvMin = v[0].uv;
    q.uvMax = v[2].uv;
  }
  return drawn;
}

float InkImage::at(int x, int y) const {
  // Pixels are stored row by row from (left, top); anything outside the box reads as no ink.
  if (x < left || y < top || x >= left + width || y >= top + height) return 0.0f;
  return ink[static_cast<size_t>(y - top) * static_cast<size_t>(width) + static_cast<size_t>(x - left)];
}

InkImage drawnInk(const std::vector<DrawnQuad>& quads) {
  InkImage image;
  const ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
  // Ink is read from the atlas's CPU copy, so only an RGBA32 atlas with its pixels in memory can
  // be measured. Otherwise the image is empty.
  if (!atlas || !atlas->Pixels || atlas->Format != ImTextureFormat_RGBA32) return image;
  std::vector<DrawnQuad> glyphs;
  // A fill reads one texel of the atlas: it is no glyph.
  for (const DrawnQuad& q : asDrawn(quads))
    if (q.fontAtlas && q.uvMin.x != q.uvMax.x && q.uvMin.y != q.uvMax.y) glyphs.push_back(q);
  if (glyphs.empty()) return image;
  ImVec4 box(glyphs[0].min.x, glyphs[0].min.y, glyphs[0].max.x, glyphs[0].max.y);
  for (const DrawnQuad& q : glyphs)
    box = ImVec4(std::min(box.x, q.min.x), std::min(box.y, q.min.y), std::max(box.z, q.max.x),
                 std::max(box.w, q.max.y));
  // The box is widened to whole pixels: glyphs spanning x 10.3 to 20.6 give left 10 and width 21 -
  // 10 = 11.
  image.left = static_cast<int>(std::floor(box.x));
  image.top = static_cast<int>(std::floor(box.y));
  image.width = static_cast<int>(std::ceil(box.z)) - image.left;
  image.height = static_cast<int>(std::ceil(box.w)) - image.top;
  image.ink.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0.0f);
  // A channel of the atlas through the linear filter, clamped at its edges, at texel coordinates.
  auto texel = [&](int x, int y, int channel) {
    x = std::clamp(x, 0, atlas->Width - 1);
    y = std::clamp(y, 0, atlas->Height - 1);
    return static_cast<float>(atlas->Pixels[(static_cast<size_t>(y) * atlas->Width + x) * 4 + channel]) /
           255.0f;
  };
  auto filtered = [&](float u, float v, int channel) {
    // Texel centres sit at i + 0.5, and the half-texel shift finds the two neighbours and their
    // weights. For example, u = 3.5 reads texel 3 alone, while u = 4.0 mixes texels 3 and 4 half
    // and half.
    const float x = u - 0.5f, y = v - 0.5f;
    const auto x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const float top = texel(x0, y0, channel) * (1 - fx) + texel(x0 + 1, y0, channel) * fx;
    const float bottom = texel(x0, y0 + 1, channel) * (1 - fx) + texel(x0 + 1, y0 + 1, channel) * fx;
    return top * (1 - fy) + bottom * fy;
  };
  for (const DrawnQuad& q : glyphs) {
    for (int y = image.top; y < image.top + image.height; ++y) {
      const float cy = static_cast<float>(y) + 0.5f;
      // A pixel belongs to a quad when its centre lies inside it. The top and left edges are
      // included; the bottom and right edges are not.
      if (cy < q.min.y || cy >= q.max.y) continue;
      // The centre's fraction of the way across the quad picks the same fraction of the UV span,
      // scaled to texel rows.
      const float v = (q.uvMin.y + (cy - q.min.y) / (q.max.y - q.min.y) * (q.uvMax.y - q.uvMin.y)) *
                      static_cast<float>(atlas->Height);
      for (int x = image.left; x < image.left + image.width; ++x) {
        const float cx = static_cast<float>(x) + 0.5f;
        if (cx < q.min.x || cx >= q.max.x) continue;
        const float u = (q.uvMin.x + (cx - q.min.x) / (q.max.x - q.min.x) * (q.uvMax.x - q.uvMin.x)) *
                        static_cast<float>(atlas->Width);
        float& ink = image.ink[static_cast<size_t>(y - image.top) * static_cast<size_t>(image.width) +
                               static_cast<size_t>(x - image.left)];
        // Red (channel 0) times alpha (channel 3) is the white ink. Where glyphs overlap, the
        // strongest one counts, so overlaps never add up past one.
        ink = std::max(ink, filtered(u, v, 0) * filtered(u, v, 3));
      }
    }
  }
  return image;
}

std::optional<ImVec4> inkBox(const std::vector<DrawnQuad>& quads) {
  const InkImage image = drawnInk(quads);
  std::optional<ImVec4> box;
  for (int y = image.top; y < image.top + image.height; ++y) {
    for (int x = image.left; x < image.left + image.width; ++x) {
      // A pixel counts when it is at least half inked. Its box runs from its top left edge to x +
      // 1, y + 1.
      if (image.at(x, y) < 0.5f) continue;
      const ImVec4 pixel(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1),
                         static_cast<float>(y + 1));
      if (!box) box = pixel;
      box = ImVec4(std::min(box->x, pixel.x), std::min(box->y, pixel.y), std::max(box->z, pixel.z),
                   std::max(box->w, pixel.w));
    }
  }
  return box;
}

std::optional<ImVec4> colourBox(const std::vector<const ImDrawList*>& lists, ImU32 colour) {
  std::optional<ImVec4> box;
  for (const ImDrawList* list : lists) {
    for (const ImDrawVert& v : list->VtxBuffer) {
      // Matching is exact on the packed colour, and the box spans vertex positions, not whole
      // pixels.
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
  // Glyph top-left UVs from every baked size of every font are compared exactly with the raw,
  // unsnapped uvMin that quadsOf gives. With no builder, no glyph is known and no text is found.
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
    // Only ASCII characters are kept. Any other glyph, and any atlas quad that does not start at a
    // known glyph, is left out of the text.
    if (it != glyphAt.end() && it->second < 0x80) glyphs.emplace_back(static_cast<char>(it->second), q);
  }
  return glyphs;
}

}  // namespace

std::string drawnText(const ImDrawList& list) {
  std::string text;
  // Blanks have no visible glyph, so the text comes out without spaces.
  for (const auto& glyph : glyphsOf(list)) text += glyph.first;
  return text;
}

std::vector<DrawnQuad> textQuads(const std::vector<const ImDrawList*>& lists, std::string_view text,
                                 int skip) {
  std::string wanted;
  // Spaces are stripped from the wanted text because drawn text carries none. A text made only of
  // blanks finds nothing.
  for (char c : text)
    if (c != ' ') wanted += c;
  if (wanted.empty()) return {};
  for (const ImDrawList* list : lists) {
    const auto glyphs = glyphsOf(*list);
    std::string drawn;
    for (const auto& glyph : glyphs) drawn += glyph.first;
    // skip carries over from list to list, so runs found in earlier lists count towards it. Each
    // search restarts one glyph on, so overlapping runs count too: "aa" is found twice in "aaa".
    size_t at = drawn.find(wanted);
    while (at != std::string::npos && skip > 0) {
      --skip;
      at = drawn.find(wanted, at + 1);
    }
    // A run is looked for within one list only and never spans two lists.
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
  // This is the midpoint between the first glyph's top left and the last one's bottom right.
  // Glyphs running from (100, 50) to (160, 66) give (130, 58).
  return ImVec2((quads.front().min.x + quads.back().max.x) * 0.5f,
                (quads.front().min.y + quads.back().max.y) * 0.5f);
}

std::string drawnText(const std::vector<const ImDrawList*>& lists) {
  std::string text;
  // Unlike textQuads, the lists' texts run together here with nothing between them.
  for (const ImDrawList* list : lists) text += drawnText(*list);
  return text;
}

}  // namespace ve::test

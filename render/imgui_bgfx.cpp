#include "render/imgui_bgfx.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx_math.hpp"
#include "render/shaders/imgui_shader.hpp"

namespace ve {
namespace {

// Vertices are copied as they are into the 20-byte layout, indices as 16-bit.
static_assert(sizeof(ImDrawVert) == 20 && sizeof(ImDrawIdx) == 2);

gfx::TextureHandle handleOf(ImTextureID id) { return gfx::TextureHandle{static_cast<uint16_t>(id - 1)}; }

// A glyph quad: its edges in framebuffer pixels and its texture rectangle in texels.
struct GlyphBox {
  float x0, x1, y0, y1;
  float u0, u1, v0, v1;
};

// How far from a whole texel an edge that Dear ImGui did not cut may be, after float arithmetic.
constexpr float kTexelSlack = 1.0f / 64.0f;

// The edges [a, b) of a span on whole pixels: the start rounded, the length rounded, at least 1.
void snapSpan(float& a, float& b) {
  const float length = std::max(std::round(b - a), 1.0f);
  a = std::round(a);
  b = a + length;
}

bool isWholeTexel(float t) { return std::abs(t - std::round(t)) < kTexelSlack; }

// The whole number nearest t, a tie going up: glyphs at -3.625 and 10.125 both take the quarter
// pixel to their right, where std::round would move them apart.
float nearest(float t) { return std::floor(t + 0.5f); }

// Places a phased glyph one texel to one pixel. A quad that a clip rectangle cut is placed by what
// it kept: the first whole texel column inside it, and the rows the whole glyph shows there.
void placePhased(GlyphBox& b) {
  constexpr auto phases = static_cast<float>(kGlyphPhases);
  // The phase: the quarter pixel nearest where that texel column stands.
  const float perPixel = (b.u1 - b.u0) / (b.x1 - b.x0);
  const float column = std::ceil(b.u0 - kTexelSlack);
  const float quarters = nearest((b.x0 + (column - b.u0) / perPixel) * phases);
  const float pixel = std::floor(quarters / phases);
  const float phase = quarters - pixel * phases;
  const float left = nearest(pixel + b.u0 - column), right = nearest(pixel + b.u1 - column);
  b.u0 = column + (left - pixel);
  b.u1 = column + (right - pixel);
  b.x0 = left;
  b.x1 = right;
  // Rows: the pixel centre below `row` reads texel row `anchor` of the phase, each pixel lower
  // kGlyphPhases rows further on, in the grid of the whole glyph's rows. A quad with both edges on
  // whole texels, whole rows apart, is that glyph: read from its top. At the baked size a cut one
  // is read from the pixel grid, where the whole glyph's top stands on a line's first row (the pen
  // and each glyph's offset are whole pixels): there a cut a half or a quarter pixel in lands on a
  // whole texel too, so a whole texel tells no kept edge. Drawn at another size, tops stand between
  // pixels and a cut all but never lands on a whole texel: the edge that does was kept.
  const float rowsPerPixel = (b.v1 - b.v0) / (b.y1 - b.y0);
  const bool baked = std::abs(rowsPerPixel / phases - 1.0f) < 1.0f / 256.0f;
  const bool topKept = isWholeTexel(b.v0), bottomKept = isWholeTexel(b.v1);
  const bool whole = topKept && bottomKept && isWholeTexel((b.v1 - b.v0) / phases);
  const bool fromTop = whole || (!baked && topKept);
  const bool fromBottom = !fromTop && !baked && bottomKept;
  const float row = nearest(fromBottom ? b.y1 : b.y0);
  // From the pixel grid: the whole texel the quad shows at that pixel's top edge.
  const float anchor = fromTop ? b.v0 : fromBottom ? b.v1 : std::round(b.v0 + rowsPerPixel * (row - b.y0));
  auto texelAt = [&](float y) { return anchor + phases * (y - row) + phase + 0.5f - 0.5f * phases; };
  const float top = nearest(row + (b.v0 - anchor) / phases);
  const float bottom = nearest(row + (b.v1 - anchor) / phases);
  b.v0 = texelAt(top);
  b.v1 = texelAt(bottom);
  b.y0 = top;
  b.y1 = bottom;
}

}  // namespace

void snapGlyphQuads(ImDrawVert* vertices, const ImDrawIdx* indices, uint32_t firstIndex, uint32_t count,
                    uint32_t vertexOffset, ImVec2 origin, ImVec2 scale, ImVec2 textureSize) {
  if (!(scale.x > 0.0f) || !(scale.y > 0.0f) || !(textureSize.x > 0.0f) || !(textureSize.y > 0.0f)) return;
  // ImGui writes whole triangles: a quad is two of them, but a lone triangle (a filled arrow, 3
  // indices, or 21 with its anti-aliased fringe) shifts the quads after it by 3.
  for (uint32_t i = firstIndex, step = 3; i + 6 <= firstIndex + count; i += step) {
    const ImDrawIdx* q = indices + i;
    step = 3;
    if (q[3] != q[0] || q[4] != q[2] || q[1] != q[0] + 1 || q[2] != q[0] + 2 || q[5] != q[0] + 3) continue;
    step = 6;
    ImDrawVert* v = vertices + vertexOffset + q[0];
    const bool rectangle = v[0].pos.y == v[1].pos.y && v[2].pos.y == v[3].pos.y && v[0].pos.x == v[3].pos.x &&
                           v[1].pos.x == v[2].pos.x && v[0].pos.x < v[1].pos.x && v[0].pos.y < v[3].pos.y;
    const bool textured = v[0].uv.y == v[1].uv.y && v[2].uv.y == v[3].uv.y && v[0].uv.x == v[3].uv.x &&
                          v[1].uv.x == v[2].uv.x && v[0].uv.x != v[1].uv.x && v[0].uv.y != v[3].uv.y;
    if (!rectangle || !textured) continue;
    GlyphBox b{(v[0].pos.x - origin.x) * scale.x, (v[1].pos.x - origin.x) * scale.x,
               (v[0].pos.y - origin.y) * scale.y, (v[3].pos.y - origin.y) * scale.y,
               v[0].uv.x * textureSize.x,         v[1].uv.x * textureSize.x,
               v[0].uv.y * textureSize.y,         v[3].uv.y * textureSize.y};
    // Texels a pixel down over texels a pixel across: 1 for a plain glyph, kGlyphPhases for a phased one.
    const float rowsPerColumn = ((b.v1 - b.v0) / (b.y1 - b.y0)) / ((b.u1 - b.u0) / (b.x1 - b.x0));
    const bool phased =
        b.u1 > b.u0 && b.v1 > b.v0 && std::abs(rowsPerColumn - static_cast<float>(kGlyphPhases)) < 0.5f;
    if (phased) {
      placePhased(b);
      const ImVec2 uv0(b.u0 / textureSize.x, b.v0 / textureSize.y),
          uv1(b.u1 / textureSize.x, b.v1 / textureSize.y);
      v[0].uv = uv0;
      v[1].uv = ImVec2(uv1.x, uv0.y);
      v[2].uv = uv1;
      v[3].uv = ImVec2(uv0.x, uv1.y);
    } else {
      snapSpan(b.x0, b.x1);  // the texels stay
      snapSpan(b.y0, b.y1);
    }
    const float x0 = origin.x + b.x0 / scale.x, x1 = origin.x + b.x1 / scale.x;
    const float y0 = origin.y + b.y0 / scale.y, y1 = origin.y + b.y1 / scale.y;
    v[0].pos = ImVec2(x0, y0);
    v[1].pos = ImVec2(x1, y0);
    v[2].pos = ImVec2(x1, y1);
    v[3].pos = ImVec2(x0, y1);
  }
}

bool ImGuiBgfx::init() {
  view = 3;
  layout.begin()
      .add(gfx::Attrib::Position, 2, gfx::AttribType::Float)
      .add(gfx::Attrib::TexCoord0, 2, gfx::AttribType::Float)
      .add(gfx::Attrib::Color0, 4, gfx::AttribType::Uint8, true)
      .end();
  program = gfx::createProgram(shaders::kImGuiVertex, shaders::kImGuiFragment);
  s_tex = gfx::createUniform("s_tex", gfx::UniformType::Sampler);
  ImGuiIO& io = ImGui::GetIO();
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset | ImGuiBackendFlags_RendererHasTextures;
  io.BackendRendererName = "imgui_bgfx (velmoras-stalwarts)";
  return gfx::isValid(program);
}

void ImGuiBgfx::upload(ImTextureData& texture) {
  const auto width = static_cast<uint16_t>(texture.Width);
  const auto height = static_cast<uint16_t>(texture.Height);
  // The whole texture, whatever the update rectangles say: simpler, and ImGui's atlas is small.
  gfx::updateTexture2D(handleOf(texture.TexID), 0, 0, 0, 0, width, height, texture.GetPixels(),
                       static_cast<uint32_t>(texture.GetSizeInBytes()));
  texture.SetStatus(ImTextureStatus_OK);
}

void ImGuiBgfx::destroyTexture(ImTextureData& texture) {
  if (texture.TexID != ImTextureID_Invalid) gfx::destroy(handleOf(texture.TexID));
  texture.SetTexID(ImTextureID_Invalid);
  const bool keep = texture.Pixels != nullptr && !texture.WantDestroyNextFrame;
  texture.SetStatus(keep ? ImTextureStatus_WantCreate : ImTextureStatus_Destroyed);
}

void ImGuiBgfx::serveTexture(ImTextureData& texture) {
  const bool noId = texture.TexID == ImTextureID_Invalid;
  if (texture.Status == ImTextureStatus_WantCreate ||
      (texture.Status == ImTextureStatus_WantUpdates && noId)) {
    if (texture.Format != ImTextureFormat_RGBA32 || texture.Width <= 0 || texture.Height <= 0) return;
    const gfx::TextureHandle handle =
        gfx::createTexture2D(static_cast<uint16_t>(texture.Width), static_cast<uint16_t>(texture.Height),
                             false, 1, gfx::TextureFormat::RGBA8, kImGuiSamplerFlags);
    if (!gfx::isValid(handle)) return;  // asked again next frame
    texture.SetTexID(imGuiTextureId(handle));
    upload(texture);
  } else if (texture.Status == ImTextureStatus_WantUpdates) {
    upload(texture);
  } else if (texture.Status == ImTextureStatus_WantDestroy && texture.UnusedFrames > 0) {
    destroyTexture(texture);
  }
}

void ImGuiBgfx::render(ImDrawData* drawData) {
  if (!drawData) return;
  if (drawData->Textures) {
    for (ImTextureData* texture : *drawData->Textures) serveTexture(*texture);
  }
  const ImVec2 position = drawData->DisplayPos;
  const ImVec2 size = drawData->DisplaySize;
  const ImVec2 scale = drawData->FramebufferScale;
  const float fw = size.x * scale.x;
  const float fh = size.y * scale.y;
  if (!(fw > 0.0f) || !(fh > 0.0f)) return;

  gfx::setViewName(view, "ImGui");
  gfx::setViewMode(view, gfx::ViewMode::Sequential);
  float ortho[16];
  gfx::mtxOrtho(ortho, position.x, position.x + size.x, position.y + size.y, position.y, 0.0f, 1000.0f, 0.0f,
                gfx::getCaps().homogeneousDepth);
  gfx::setViewTransform(view, nullptr, ortho);
  gfx::setViewRect(view, 0, 0, static_cast<uint16_t>(fw), static_cast<uint16_t>(fh));

  for (const ImDrawList* list : drawData->CmdLists) {
    const auto numVertices = static_cast<uint32_t>(list->VtxBuffer.Size);
    const auto numIndices = static_cast<uint32_t>(list->IdxBuffer.Size);
    // Out of transient memory: this list and the rest wait for the next frame.
    if (gfx::getAvailTransientVertexBuffer(numVertices, layout) < numVertices ||
        gfx::getAvailTransientIndexBuffer(numIndices) < numIndices) {
      break;
    }
    gfx::TransientVertexBuffer vertices;
    gfx::TransientIndexBuffer indices;
    gfx::allocTransientVertexBuffer(&vertices, numVertices, layout);
    gfx::allocTransientIndexBuffer(&indices, numIndices);
    if (numVertices > 0) std::memcpy(vertices.data, list->VtxBuffer.Data, numVertices * sizeof(ImDrawVert));
    if (numIndices > 0) std::memcpy(indices.data, list->IdxBuffer.Data, numIndices * sizeof(ImDrawIdx));

    for (const ImDrawCmd& command : list->CmdBuffer) {
      if (command.UserCallback) {
        if (command.UserCallback != ImDrawCallback_ResetRenderState) command.UserCallback(list, &command);
        continue;
      }
      if (command.ElemCount == 0) continue;
      const float x1 = (command.ClipRect.x - position.x) * scale.x;
      const float y1 = (command.ClipRect.y - position.y) * scale.y;
      const float x2 = (command.ClipRect.z - position.x) * scale.x;
      const float y2 = (command.ClipRect.w - position.y) * scale.y;
      // A rectangle wholly left of or above the framebuffer would leave an empty scissor.
      if (!(x2 > x1 && y2 > y1 && x1 < fw && y1 < fh && x2 > 0.0f && y2 > 0.0f)) continue;
      // The corner is whole pixels first, so the size reaches the clip rectangle's far edge.
      const auto left = static_cast<uint16_t>(std::max(x1, 0.0f));
      const auto top = static_cast<uint16_t>(std::max(y1, 0.0f));
      // Read without GetTexID, which asserts on a texture whose creation failed.
      const ImTextureID id = command.TexRef._TexData ? command.TexRef._TexData->TexID : command.TexRef._TexID;
      if (id == ImTextureID_Invalid) continue;
      // Only the font atlas is a texture of ImGui's own; the legacy images are drawn as placed.
      if (command.TexRef._TexData) {
        const ImTextureData& texture = *command.TexRef._TexData;
        snapGlyphQuads(static_cast<ImDrawVert*>(static_cast<void*>(vertices.data)),
                       static_cast<const ImDrawIdx*>(static_cast<const void*>(indices.data)),
                       command.IdxOffset, command.ElemCount, command.VtxOffset, position, scale,
                       ImVec2(static_cast<float>(texture.Width), static_cast<float>(texture.Height)));
      }
      gfx::setScissor(left, top, static_cast<uint16_t>(std::min(x2, fw) - left),
                      static_cast<uint16_t>(std::min(y2, fh) - top));
      gfx::setTexture(0, s_tex, handleOf(id));
      gfx::setState(kImGuiState);
      gfx::setVertexBuffer(&vertices, command.VtxOffset);
      gfx::setIndexBuffer(&indices, command.IdxOffset, command.ElemCount);
      gfx::submit(view, program);
    }
  }
}

void ImGuiBgfx::shutdown() {
  for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
    if (texture->RefCount == 1 && texture->TexID != ImTextureID_Invalid) destroyTexture(*texture);
  }
  if (gfx::isValid(program)) gfx::destroy(program);
  if (gfx::isValid(s_tex)) gfx::destroy(s_tex);
  program = {};
  s_tex = {};
  ImGuiIO& io = ImGui::GetIO();
  io.BackendFlags &= ~(ImGuiBackendFlags_RendererHasVtxOffset | ImGuiBackendFlags_RendererHasTextures);
  io.BackendRendererName = nullptr;
}

}  // namespace ve

#pragma once
// ImGuiBgfx: Dear ImGui's render back end on our graphics layer. Draws ImGui's draw data into
// view 3 through per-frame transient buffers and serves ImGui's texture requests. An ImGui
// texture id is a texture handle + 1; 0 means no texture.
#include <imgui.h>

#include "platform/gfx.hpp"

namespace ve {

// Colour and alpha writes, blend source alpha / one minus source alpha, multisampling, no depth.
constexpr uint64_t kImGuiState = 0x010000000656500F;
constexpr uint32_t kImGuiSamplerFlags = gfx::kSamplerUClamp | gfx::kSamplerVClamp;  // 0x0A

constexpr ImTextureID imGuiTextureId(gfx::TextureHandle handle) {
  return gfx::isValid(handle) ? static_cast<ImTextureID>(handle.idx) + 1 : ImTextureID_Invalid;
}

// Moves every glyph quad among the elements [firstIndex, firstIndex + count) of a draw command
// onto whole framebuffer pixels, keeping its size in whole pixels: text laid out with exact,
// fractional advances is then drawn one atlas texel to one pixel, not blurred by the linear
// sampler. A glyph quad is an axis-aligned rectangle of four vertices whose texture coordinates
// span a rectangle, indexed as Dear ImGui writes one (0 1 2, 0 2 3); fills (one texture
// coordinate) and lines are left alone. `origin` and `scale` map display to framebuffer pixels.
void snapGlyphQuads(ImDrawVert* vertices, const ImDrawIdx* indices, uint32_t firstIndex, uint32_t count,
                    uint32_t vertexOffset, ImVec2 origin, ImVec2 scale);

class ImGuiBgfx {
 public:
  // Uses the current ImGui context; true when the program built.
  bool init();
  void render(ImDrawData* drawData);
  // Destroys the textures it made for ImGui, its program and its sampler.
  void shutdown();

  gfx::ViewId view = 3;
  gfx::ProgramHandle program;
  gfx::UniformHandle s_tex;
  gfx::VertexLayout layout;

 private:
  void serveTexture(ImTextureData& texture);
  static void upload(ImTextureData& texture);
  static void destroyTexture(ImTextureData& texture);
};

}  // namespace ve

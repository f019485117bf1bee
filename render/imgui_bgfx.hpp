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

// Glyphs of the legacy fonts come at kGlyphPhases sub-pixel phases a pixel: the ink moved right
// by 0, 1/4, 2/4 and 3/4 of a pixel. Text laid out at exact, fractional advances is then drawn on
// whole pixels, sharp under the linear sampler, each glyph in the phase nearest its pen's place,
// so the same two letters always stand the same distance apart. The phases share one atlas
// rectangle with their rows interleaved (glyph row r of phase k is texel row r x kGlyphPhases + k),
// which is how the back end tells such a glyph: its texture runs kGlyphPhases times as many rows
// a pixel as columns.
constexpr int kGlyphPhases = 4;

// Moves every glyph quad among the elements [firstIndex, firstIndex + count) of a draw command
// onto whole framebuffer pixels. A phased glyph is drawn one atlas texel to one pixel in the phase
// nearest its left edge; any other glyph keeps its size, rounded to whole pixels. A glyph quad is
// an axis-aligned rectangle of four vertices whose texture coordinates span a rectangle, indexed
// as Dear ImGui writes one (0 1 2, 0 2 3); fills (one texture coordinate) and lines are left
// alone. `origin` and `scale` map display to framebuffer pixels; `textureSize` is the texture's
// size in texels.
void snapGlyphQuads(ImDrawVert* vertices, const ImDrawIdx* indices, uint32_t firstIndex, uint32_t count,
                    uint32_t vertexOffset, ImVec2 origin, ImVec2 scale, ImVec2 textureSize);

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

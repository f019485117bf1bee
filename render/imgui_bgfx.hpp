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

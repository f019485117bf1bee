#pragma once
// ModelRenderer: draws BakedModels with instancing. Each instance carries its position, yaw,
// two animation rows with a blend, a scale and a tint (ModelInstance, 48 bytes); the vertex
// stage skins every vertex with its part's transform read from the model's animation texture,
// so a crowd in any poses is one draw per model. It also holds the lighting block (sun, fog,
// ambient, diffuse, camera) the shell fills each frame and the terrain shares.
#include <array>
#include <cstdint>
#include <span>

#include "platform/gfx.hpp"

namespace ve {

struct BakedModel;

// One instance as the vertex stage reads it: three vec4s (i_data0..2).
struct ModelInstance {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float yaw = 0.0f;                // radians about +Z
  float rowA = 0.0f, rowB = 0.0f;  // animation rows, rounded by the shader
  float blend = 0.0f;              // 0..1 from row A to row B
  float scale = 1.0f;
  float tintR = 1.0f, tintG = 1.0f, tintB = 1.0f;  // may exceed 1 (flashes, glows)
  float tintA = 1.0f;                              // ignored by the program
};
static_assert(sizeof(ModelInstance) == 48, "instance data is three vec4s");

// Render states (bgfx's values).
inline constexpr uint64_t kModelStateOpaque = 0x010000500000001F;    // rgba + z writes, less, cull cw, msaa
inline constexpr uint64_t kModelStateAdditive = 0x0100000002222017;  // rgb writes, less, one/one, msaa
// Sampler flags of the two textures.
inline constexpr uint32_t kLayerSamplerFlags = 0x280;  // anisotropic min and mag
inline constexpr uint32_t kAnimSamplerFlags = 0x56A;   // point everywhere, clamped in u, v, w

class ModelRenderer {
 public:
  ModelRenderer() = default;

  // Builds the layout, the program and the six uniforms; true when the program is valid.
  bool init();
  // Destroys the program and the uniforms; the program handle becomes invalid.
  void shutdown();

  // (Re)creates the model's vertex and 32-bit index buffers, its layer array with the CPU mip
  // chain and its RGBA32F animation texture; older GPU objects of the model are released first.
  void upload(BakedModel& model) const;
  // Destroys the model's four GPU objects after this frame and marks them invalid.
  void release(BakedModel& model) const;

  // One instanced draw of as many instances as this frame's instance budget still takes;
  // false when some were left out. A model missing any of its four GPU objects draws nothing: true.
  bool drawInstances(const BakedModel& model, std::span<const ModelInstance> instances, gfx::ViewId view,
                     bool additive) const;

  // Sets the four lighting uniforms for the next submit (the terrain's draws use it too).
  void setLightingUniforms() const;

  // The lighting block, written by the shell before drawing.
  std::array<float, 4> lightDir{0.38f, 0.52f, 0.76f, 0.0f};   // towards the sun
  std::array<float, 4> fogColor{0.7f, 0.75f, 0.85f, 100.0f};  // rgb, fog start (m)
  std::array<float, 4> fogParams{0.005f, 0.0f, 0.45f, 0.7f};  // 1 / (end - start), strength, ambient, diffuse
  std::array<float, 4> camPos{0.0f, 0.0f, 0.0f, 0.0f};

  gfx::ProgramHandle program;
  gfx::UniformHandle s_tex;   // stage 0: the layer array
  gfx::UniformHandle s_anim;  // stage 1: the animation table
  gfx::UniformHandle u_lightDir;
  gfx::UniformHandle u_fogColor;
  gfx::UniformHandle u_fogParams;
  gfx::UniformHandle u_camPos;
  gfx::VertexLayout layout;  // ModelVertex: position 3, normal 3, texcoord0 2, texcoord1 (part, layer) 2
};

}  // namespace ve

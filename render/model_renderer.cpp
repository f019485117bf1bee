/*
 * Uploads baked models to the GPU and draws them as instances. The program needs init to run
 * first. init builds a vertex layout in the same order as ModelVertex, assembles the fragment
 * source around the shared lighting block, and creates the uniforms. upload turns a model's CPU
 * arrays into a vertex buffer, a 32-bit index buffer, a layered texture array and an RGBA32F
 * animation table. drawInstances copies the instances into this frame's instance buffer, binds the
 * lighting, buffers and both textures, and submits one draw. release and shutdown destroy what
 * upload and init made.
 */
#include "render/model_renderer.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "render/baked_model.hpp"
#include "render/layer_mips.hpp"
#include "render/shaders/lighting_block.hpp"
#include "render/shaders/model_shader.hpp"

namespace ve {

bool ModelRenderer::init() {
  // Position 3, normal 3, uv 2 and (part, layer) 2 floats: ten floats, the 40 bytes of
  // ModelVertex.
  layout.begin()
      .add(gfx::Attrib::Position, 3, gfx::AttribType::Float)
      .add(gfx::Attrib::Normal, 3, gfx::AttribType::Float)
      .add(gfx::Attrib::TexCoord0, 2, gfx::AttribType::Float)
      .add(gfx::Attrib::TexCoord1, 2, gfx::AttribType::Float)
      .end();
  // The lighting block sits between the head and the main body, so the terrain's lighting code is
  // the same text.
  const std::string fragment =
      std::string(shaders::kModelFragmentHead) + shaders::kLightingBlock + shaders::kModelFragmentMain;
  program = gfx::createProgram(shaders::kModelVertex, fragment.c_str());
  s_tex = gfx::createUniform("s_tex", gfx::UniformType::Sampler);
  s_anim = gfx::createUniform("s_anim", gfx::UniformType::Sampler);
  u_lightDir = gfx::createUniform("u_lightDir", gfx::UniformType::Vec4);
  u_fogColor = gfx::createUniform("u_fogColor", gfx::UniformType::Vec4);
  u_fogParams = gfx::createUniform("u_fogParams", gfx::UniformType::Vec4);
  u_camPos = gfx::createUniform("u_camPos", gfx::UniformType::Vec4);
  // Only the program decides the result; the uniforms are not checked.
  return gfx::isValid(program);
}

void ModelRenderer::shutdown() {
  gfx::destroyIfValid(program);
  gfx::destroyIfValid(s_tex);
  gfx::destroyIfValid(s_anim);
  gfx::destroyIfValid(u_lightDir);
  gfx::destroyIfValid(u_fogColor);
  gfx::destroyIfValid(u_fogParams);
  gfx::destroyIfValid(u_camPos);
}

void ModelRenderer::upload(BakedModel& model) const {
  // Releasing first means a second upload of the same model replaces its handles rather than
  // leaving the old ones alive.
  releaseModelGpu(model);
  if (!model.vertices.empty()) {
    model.vertexBuffer = gfx::createVertexBuffer(
        model.vertices.data(), static_cast<uint32_t>(model.vertices.size() * sizeof(ModelVertex)), layout);
  }
  if (!model.indices.empty()) {
    model.indexBuffer = gfx::createIndexBuffer(model.indices.data(),
                                               static_cast<uint32_t>(model.indices.size() * sizeof(uint32_t)),
                                               gfx::kBufferIndex32);
  }
  // The layer count goes into a 16-bit parameter. Past UINT16_MAX, no layer texture is made and
  // drawInstances then skips the model.
  if (!model.layers.empty() && model.layers.size() <= UINT16_MAX) {
    const std::vector<uint8_t> texels = layerMipChains(model.layers, kLayerSize);
    model.layerTexture = gfx::createTexture2D(
        kLayerSize, kLayerSize, true, static_cast<uint16_t>(model.layers.size()), gfx::TextureFormat::RGBA8,
        kLayerSamplerFlags | gfx::kTextureArray, texels.data(), static_cast<uint32_t>(texels.size()));
  }
  const BakedAnimation& animation = model.animation;
  // Example: 20 parts give a table 60 texels wide and rowCount rows high. The size check ensures
  // rows holds rowCount x partCount x 12 floats before they are read.
  const uint64_t width = uint64_t{3} * animation.partCount;
  if (width > 0 && width <= UINT16_MAX && animation.rowCount > 0 && animation.rowCount <= UINT16_MAX &&
      animation.rows.size() >= size_t{animation.rowCount} * animation.partCount * kFloatsPerPartRow) {
    // Three RGBA32F texels per part and row: exactly the twelve floats the row holds.
    model.animTexture =
        gfx::createTexture2D(static_cast<uint16_t>(width), static_cast<uint16_t>(animation.rowCount), false,
                             1, gfx::TextureFormat::RGBA32F, kAnimSamplerFlags, animation.rows.data(),
                             static_cast<uint32_t>(size_t{animation.rowCount} * animation.partCount *
                                                   kFloatsPerPartRow * sizeof(float)));
  }
}

void ModelRenderer::release(BakedModel& model) const { releaseModelGpu(model); }

void ModelRenderer::setLightingUniforms() const {
  gfx::setUniform(u_lightDir, lightDir.data());
  gfx::setUniform(u_fogColor, fogColor.data());
  gfx::setUniform(u_fogParams, fogParams.data());
  gfx::setUniform(u_camPos, camPos.data());
}

bool ModelRenderer::drawInstances(const BakedModel& model, std::span<const ModelInstance> instances,
                                  gfx::ViewId view, bool additive) const {
  // A model missing any of its GPU objects (never uploaded, released, or a table too big for a
  // texture) draws nothing: the stages would keep the textures of the last draw.
  if (instances.empty() || !gfx::isValid(model.vertexBuffer) || !gfx::isValid(model.indexBuffer) ||
      !gfx::isValid(model.layerTexture) || !gfx::isValid(model.animTexture))
    return true;
  // The budget query takes 32 bits, so larger spans are clamped first.
  const auto wanted = static_cast<uint32_t>(std::min<size_t>(instances.size(), UINT32_MAX));
  // n may be below wanted when the frame's instance budget runs short; only the first n instances
  // are copied.
  const uint32_t n = gfx::getAvailInstanceDataBuffer(wanted, sizeof(ModelInstance));
  if (n == 0) return false;
  gfx::InstanceDataBuffer buffer;
  gfx::allocInstanceDataBuffer(&buffer, n, sizeof(ModelInstance));
  // No data and no submit; the caller sees false.
  if (!buffer.data) return false;
  std::memcpy(buffer.data, instances.data(), size_t{n} * sizeof(ModelInstance));

  // Uniforms, buffers and textures are set before each submit, since each draw needs its own.
  setLightingUniforms();
  gfx::setVertexBuffer(model.vertexBuffer);
  gfx::setIndexBuffer(model.indexBuffer);
  gfx::setInstanceDataBuffer(&buffer);
  gfx::setTexture(0, s_tex, model.layerTexture, kLayerSamplerFlags);
  gfx::setTexture(1, s_anim, model.animTexture, kAnimSamplerFlags);
  gfx::setState(additive ? kModelStateAdditive : kModelStateOpaque);
  gfx::submit(view, program, 0);
  // False exactly when some instances were left out.
  return n == instances.size();
}

}  // namespace ve

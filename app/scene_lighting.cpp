/*
 * Turns a biome's sun and fog and the frame's eye into four-float lighting vectors, and the fog
 * colour into a packed clear colour. sceneLighting builds the block, and useSceneLighting copies
 * its four vectors onto the model renderer's fields of the same names. guardedReciprocal keeps
 * degenerate fog ranges from producing infinities.
 */
#include "app/scene_lighting.hpp"

#include <algorithm>
#include <cmath>

#include "render/model_renderer.hpp"

namespace ve {

float guardedReciprocal(float value) {
  if (value == 0.0f || !std::isfinite(value)) return 0.0f;
  const float inverse = 1.0f / value;
  // A tiny value can pass the first test yet overflow to infinity, which this second check
  // catches.
  return std::isfinite(inverse) ? inverse : 0.0f;
}

SceneLighting sceneLighting(const Biome& biome, const float* eye, bool fog) {
  SceneLighting lighting;
  const std::array<float, 3>& sun = biome.sun.direction;
  const float length = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
  // A zero or non-finite length cannot be normalised, so the fallback direction is used.
  if (length > 0.0f && std::isfinite(length)) {
    lighting.lightDir = {sun[0] / length, sun[1] / length, sun[2] / length, 0.0f};
  } else {
    lighting.lightDir = {0.0f, 0.0f, 1.0f, 0.0f};  // a sun without direction lights from above
  }
  lighting.fogColor = {biome.fog.color[0], biome.fog.color[1], biome.fog.color[2], biome.fog.start};
  // A fog range of zero length gives a ramp of 0; the strength is always 1.
  lighting.fogParams = {fog ? guardedReciprocal(biome.fog.end - biome.fog.start) : 0.0f, 1.0f,
                        biome.sun.ambient, biome.sun.diffuse};
  lighting.camPos = {eye[0], eye[1], eye[2], 0.0f};
  return lighting;
}

uint32_t fogClearColor(const std::array<float, 3>& color) {
  const auto byte = [](float v) {
    const float clamped = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    // Truncation rounds down: 0.5 becomes 127, so (1, 0.5, 0) packs to 0xFF7F00FF.
    return static_cast<uint32_t>(clamped * 255.0f);
  };
  return byte(color[0]) << 24 | byte(color[1]) << 16 | byte(color[2]) << 8 | 0xFFu;
}

void useSceneLighting(ModelRenderer& models, const SceneLighting& lighting) {
  models.lightDir = lighting.lightDir;
  models.fogColor = lighting.fogColor;
  models.fogParams = lighting.fogParams;
  models.camPos = lighting.camPos;
}

}  // namespace ve

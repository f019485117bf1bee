#pragma once
// The lighting block the models and the terrain share, filled each frame from the biome, and the
// clear colour of a run frame (the fog's colour, so the horizon fades into it).
#include <array>
#include <cstdint>

#include "gamedata/biome.hpp"

namespace ve {

class ModelRenderer;

struct SceneLighting {
  std::array<float, 4> lightDir{};   // towards the sun, normalised
  std::array<float, 4> fogColor{};   // rgb, fog start in metres
  std::array<float, 4> fogParams{};  // 1 / (end - start), strength, ambient, diffuse
  std::array<float, 4> camPos{};
};

// 1 / value, or 0 when the value is zero or not finite (no fog ramp, no texture tiling).
float guardedReciprocal(float value);

// From the biome with the frame's eye; without fog (the menus) 1 / (end - start) is 0.
SceneLighting sceneLighting(const Biome& biome, const float* eye, bool fog);

// The block handed to the model renderer for the frame's models.
void useSceneLighting(ModelRenderer& models, const SceneLighting& lighting);

// The fog colour as 0xRRGGBBFF, each channel clamped to 0..1 before it is scaled and truncated.
uint32_t fogClearColor(const std::array<float, 3>& color);

}  // namespace ve

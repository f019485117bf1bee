#pragma once
// Single animated models outside the horde (the player, the Pit clone, previews, remote players):
// the clip by speed and air, its rows at the shell's clock, drawn at once.
#include <cstdint>
#include <vector>

#include "render/model_renderer.hpp"

namespace ve {

struct BakedModel;

// Run (slot 2) above 0.5 m/s at speed / run speed, else ready (slot 0) at rate 1; falling
// (slot 7) at 0.3 s when airborne and the model has jump clips. Scale 1, white tint.
ModelInstance animatedInstance(const BakedModel& model, double clockSeconds, float x, float y, float z,
                               float yaw, float speed, bool airborne);

// Replaces instances with the one instance of the model and draws it on view 0, opaque.
// Nothing for a null model.
void advanceModelAnimation(const ModelRenderer& renderer, std::vector<ModelInstance>& instances,
                           double clockSeconds, const BakedModel* model, float x, float y, float z, float yaw,
                           float speed, bool airborne);

// Seconds of the model's clip in that slot; 0 when the slot holds no clip.
float clipDuration(const BakedModel& model, int32_t slot);

}  // namespace ve

#pragma once
// The frame's static batches: every static model's list that is not a sprite, opaque, then the
// sprite models' lists in ascending id, additive; one instanced draw per model on view 0.
#include <cstdint>
#include <unordered_set>

#include "app/run_scene_instances.hpp"
#include "render/model_renderer.hpp"

namespace ve {

// Returns the number of draws submitted.
int32_t drawStaticBatches(const StaticInstanceLists& lists, const std::unordered_set<uint32_t>& spriteModels,
                          const StaticModelLookup& models, const ModelRenderer& renderer);

}  // namespace ve

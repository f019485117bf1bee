/*
 * Submits the frame's static instance lists as instanced draws in two passes: first the models not
 * in spriteModels, then the sprite models. Each pass skips empty lists and ids the lookup cannot
 * resolve.
 */
#include "app/static_batches.hpp"

#include "render/baked_model.hpp"
#include "render/renderer.hpp"

namespace ve {

int32_t drawStaticBatches(const StaticInstanceLists& lists, const std::unordered_set<uint32_t>& spriteModels,
                          const StaticModelLookup& models, const ModelRenderer& renderer) {
  int32_t draws = 0;
  // The outer flag makes every sprite draw follow every non-sprite draw, and it is also passed to
  // the renderer as the sprite argument.
  for (const bool sprites : {false, true}) {
    for (const auto& [id, list] : lists) {
      if (list.empty() || (spriteModels.count(id) != 0) != sprites) continue;
      const BakedModel* model = models(id);
      // An id with no model is skipped and not counted in the returned total.
      if (!model) continue;
      renderer.drawInstances(*model, list, kViewScene, sprites);
      ++draws;
    }
  }
  return draws;
}

}  // namespace ve

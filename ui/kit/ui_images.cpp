/*
 * Turns legacy image ids into Dear ImGui texture ids for the UI context, loading each id at most
 * once. texture looks in the context's map first; on a miss it fetches the image from the cache,
 * reuses or creates the renderer's texture for that image object, and records the outcome,
 * failures included. imageSize and loadedImageIds read the same map.
 */
#include <algorithm>

#include "dat/dat_cache.hpp"
#include "render/renderer.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {

uint64_t UiContext::texture(uint32_t imageId) {
  const auto hit = images.find(imageId);
  if (hit != images.end()) return hit->second.textureId;
  UiImageEntry entry;
  if (cache && renderer) {
    const std::shared_ptr<TextureImage> image = cache->image(imageId);
    if (image && image->rgba.width > 0 && image->rgba.height > 0) {
      auto texture = renderer->imageTextures.find(image.get());
      if (texture == renderer->imageTextures.end()) {
        const gfx::TextureHandle handle = createImageTexture(*image);
        // A texture that cannot be made is a failure like a missing image, remembered and not
        // kept in the renderer's table.
        if (gfx::isValid(handle)) {
          texture = renderer->imageTextures.emplace(image.get(), Renderer::ImageTexture{image, handle}).first;
        }
      }
      if (texture != renderer->imageTextures.end()) {
        // The handle index is offset by one so that 0 stays free to mean not available: index 0
        // becomes id 1.
        entry.textureId = uint64_t(texture->second.texture.idx) + 1;
        entry.width = static_cast<float>(image->rgba.width);
        entry.height = static_cast<float>(image->rgba.height);
      }
    }
  }
  images.emplace(imageId, entry);
  return entry.textureId;
}

UiImageSize UiContext::imageSize(uint32_t imageId) {
  texture(imageId);
  // texture leaves an entry for every id it is given, so at finds one here; a failed image reports
  // 0 by 0.
  const UiImageEntry& entry = images.at(imageId);
  return {entry.width, entry.height};
}

std::vector<uint32_t> UiContext::loadedImageIds() const {
  std::vector<uint32_t> ids;
  for (const auto& [id, entry] : images) {
    if (entry.textureId != 0) ids.push_back(id);
  }
  // The map keeps no order, so the ids are sorted to list them the same way each time.
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace ve

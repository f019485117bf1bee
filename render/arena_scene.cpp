/*
 * Builds and draws the static arena. Models are baked from the dat cache on first request and kept
 * in a deque indexed by id. loadBiome preloads the biome's props and fills the terrain texture
 * layers from the region entry. buildFromMap turns the map's placements into per-model instance
 * lists and terrain chunks, and draw culls those instances each frame. The terrain's one-time GPU
 * setup runs in prepareTerrain, guarded by terrainReady_, whichever of loadBiome or buildFromMap
 * comes first; releaseGpu undoes both the model uploads and the terrain.
 */
#include "render/arena_scene.hpp"

#include <cmath>
#include <optional>

#include "dat/dat_cache.hpp"
#include "dat/dat_error.hpp"
#include "dat/dat_file.hpp"
#include "dat/dat_set.hpp"
#include "dat/region.hpp"
#include "platform/clock.hpp"
#include "render/model_geometry.hpp"
#include "render/static_model.hpp"

namespace ve {
namespace {

// A mid-grey, opaque layer used for any terrain layer whose texture is missing.
RgbaImage greyLayer() {
  RgbaImage image;
  image.width = image.height = kTerrainTextureSize;
  image.pixels.resize(static_cast<size_t>(kTerrainTextureSize) * kTerrainTextureSize * 4);
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = image.pixels[i + 1] = image.pixels[i + 2] = 128;
    image.pixels[i + 3] = 255;
  }
  return image;
}

// The portal archive is tried before the local one, so an entry present in both comes from portal.
std::optional<std::vector<uint8_t>> readRegionBytes(const DatSet* set) {
  if (!set) return std::nullopt;
  if (set->portal)
    if (auto bytes = set->portal->read(kRegionId)) return bytes;
  if (set->local)
    if (auto bytes = set->local->read(kRegionId)) return bytes;
  return std::nullopt;
}

// The texture of a biome layer: the last terrain texture of the last terrain type with its name.
uint32_t layerTextureId(const Region& region, const std::string& terrainType) {
  // The result stays 0 when no terrain type has the name or it has no textures; loadBiome then
  // keeps the grey layer.
  uint32_t id = 0;
  for (size_t type = 0; type < region.terrainTypes.size(); ++type) {
    if (region.terrainTypes[type].name != terrainType) continue;
    for (const TerrainTexture& texture : region.terrainTextures)
      if (texture.terrainType == type) id = texture.textureId;
  }
  return id;
}

}  // namespace

float placementTint(PlacementCategory category, float x, float z) {
  switch (category) {
    case PlacementCategory::Tree:
    case PlacementCategory::Bush:
    case PlacementCategory::OtherScatter:
      // At x = 0, z = 0 the tint is 0.88; the sine keeps it between 0.76 and 1.0.
      return 0.88f + 0.12f * std::sin(0.07f * z + 0.13f * x);
    default:
      return 1.0f;
  }
}

ArenaScene::ArenaScene(DatCache* cache, ModelRenderer* renderer)
    : datCache_(cache), modelRenderer_(renderer) {}

ArenaScene::~ArenaScene() { releaseGpu(); }

// The lookup comes first so that an id that failed before is returned as it is rather than baked
// again. The index is stored before emplace_back, so it equals the new entry's position.
SceneModel& ArenaScene::model(uint32_t id) {
  if (const auto it = modelIndex_.find(id); it != modelIndex_.end()) return models_[it->second];
  modelIndex_.emplace(id, models_.size());
  SceneModel& entry = models_.emplace_back();
  std::string error;
  // Without a dat cache the entry counts as failed; a failed entry is never uploaded.
  entry.loaded = datCache_ && bakeStaticModel(*datCache_, id, entry.model, &error);
  if (entry.loaded) {
    if (modelRenderer_) modelRenderer_->upload(entry.model);
  } else {
    // The bake may fail without a message; the hex id then names the model.
    loadErrors_.push_back(error.empty() ? hex8(id) + ": not baked" : error);
  }
  return entry;
}

ModelFootprint ArenaScene::footprint(uint32_t id) {
  const SceneModel& entry = model(id);
  if (entry.loaded) return entry.model.footprint;
  return ModelFootprint{};
}

bool ArenaScene::loadBiome(const Biome& biome, std::string* error) {
  const double modelStart = nowSeconds();
  for (const ScatterRule& rule : biome.scatter)
    for (const ScatterModel& scatter : rule.models) model(scatter.id);
  for (const LandmarkTemplate& landmark : biome.landmarks.templates)
    for (const LandmarkPart& part : landmark.parts) model(part.id);
  for (const uint32_t id :
       {biome.interactables.chest.id, biome.interactables.shrine.id, biome.bossArena.ring})
    if (id != 0) model(id);
  modelLoadMs_ = (nowSeconds() - modelStart) * 1000.0;

  const double terrainStart = nowSeconds();
  // Every layer starts grey, so a missing region or texture still leaves one image per layer.
  std::vector<RgbaImage> layers(biome.terrain.layers.size(), greyLayer());
  // Builds the terrain textures on every exit path, success or failure, and times that build as
  // part of the terrain load.
  const auto finish = [&](bool result) {
    prepareTerrain(layers);
    terrainLoadMs_ = (nowSeconds() - terrainStart) * 1000.0;
    return result;
  };
  Region region;
  try {
    // Reading the archive throws too: an entry may run past the end of a damaged file.
    const std::optional<std::vector<uint8_t>> bytes =
        readRegionBytes(datCache_ ? datCache_->datSet() : nullptr);
    if (!bytes) {
      if (error) *error = "region not found";
      return finish(false);
    }
    region = readRegion(*bytes);
  } catch (const DatError& e) {
    // A broken region costs the textures, not the start-up.
    const std::string text = "region " + hex8(kRegionId) + ": " + e.what();
    loadErrors_.push_back(text);
    if (error) *error = text;
    return finish(false);
  }
  for (size_t k = 0; k < biome.terrain.layers.size(); ++k) {
    const TerrainLayer& layer = biome.terrain.layers[k];
    const uint32_t textureId = layerTextureId(region, layer.terrainType);
    const std::shared_ptr<TextureImage> image =
        textureId != 0 && datCache_ ? datCache_->image(textureId) : nullptr;
    if (image) {
      // Resampling to kTerrainTextureSize gives every layer the same size as the grey fallback.
      layers[k] = resampleImage(image->rgba, kTerrainTextureSize);
    } else {
      loadErrors_.push_back("terrain layer " + layer.name + " (" + layer.terrainType + ") not found");
    }
  }
  return finish(true);
}

void ArenaScene::prepareTerrain(const std::vector<RgbaImage>& layers) {
  // init runs once until releaseGpu; later calls only rebuild the textures.
  if (!terrainReady_) {
    terrain_.init();
    terrainReady_ = true;
  }
  // An empty list becomes a single grey layer, so the terrain always gets at least one texture.
  terrain_.buildTextures(layers.empty() ? std::vector<RgbaImage>{greyLayer()} : layers);
}

double ArenaScene::buildFromMap(const MapData& map) {
  const double start = nowSeconds();
  // Every model drops the previous map's instances, including models the new map no longer uses,
  // so none of them are drawn again.
  for (SceneModel& entry : models_) {
    entry.placed.clear();
    entry.smallFlags.clear();
  }
  for (const Placement& placement : map.placements) {
    if (placement.category == PlacementCategory::Lifestone && skipLifestones_) continue;
    SceneModel& entry = model(placement.model);
    if (!entry.loaded) continue;
    const float t = placementTint(placement.category, placement.x, placement.z);
    ModelInstance instance;
    instance.x = placement.x;
    // The placement's z becomes the instance's y and its y becomes the instance's z; draw measures
    // ground distance on x and y and lifts the culling sphere along z.
    instance.y = placement.z;
    instance.z = placement.y;
    instance.yaw = placement.yaw;
    instance.scale = placement.scale;
    instance.tintR = instance.tintG = instance.tintB = t;
    instance.tintA = 1.0f;
    entry.placed.push_back(instance);
    // smallFlags stays parallel to placed, one entry per instance, and draw reads both with the
    // same index.
    entry.smallFlags.push_back(placement.category == PlacementCategory::OtherScatter ? 1 : 0);
  }
  // A scene whose region was never read still gets a program and layout before its chunks.
  if (!terrainReady_) prepareTerrain({});
  terrain_.buildChunks(map);
  buildMs_ = (nowSeconds() - start) * 1000.0;
  return buildMs_;
}

SceneDrawStats ArenaScene::draw(const FrustumPlanes& planes, float inverseTileSize, float maxSlope) {
  SceneDrawStats stats;
  // Without a renderer, a default-constructed one supplies the camera position to the terrain and
  // the culling; instances are still counted but not drawn.
  static const ModelRenderer kDefaultLighting;
  const ModelRenderer& lighting = modelRenderer_ ? *modelRenderer_ : kDefaultLighting;
  TerrainDrawCounts counts;
  terrain_.drawChunks(counts, planes, lighting, inverseTileSize, maxSlope, lodDistances_);
  stats.chunksDrawn = counts.chunksDrawn;
  stats.chunks = counts.chunks;
  stats.triangles = counts.triangles;
  // Each drawn chunk counts as one draw; each model with survivors adds one more below.
  stats.draws = counts.chunksDrawn;

  const float cx = lighting.camPos[0], cy = lighting.camPos[1], cz = lighting.camPos[2];
  hiddenCount_ = 0;
  // Squared distances avoid a square root per instance: small scatter 120 m away (14400 > 12100)
  // is skipped, while other props stay until 340 m.
  const float small2 = smallPropDistance_ * smallPropDistance_;
  const float far2 = propDistance_ * propDistance_;
  for (SceneModel& entry : models_) {
    if (!entry.loaded || entry.placed.empty()) continue;
    stats.instances += static_cast<int32_t>(entry.placed.size());
    entry.visible.clear();
    const BakedModel& baked = entry.model;
    const float halfHeight = baked.height * 0.5f;
    // The culling sphere is centred at half the scaled height above the base, with the larger of
    // radius and height as its radius, scaled.
    const float sphere = std::max(baked.radius, baked.height);
    for (size_t i = 0; i < entry.placed.size(); ++i) {
      const ModelInstance& instance = entry.placed[i];
      const float dx = instance.x - cx, dy = instance.y - cy;
      if (dx * dx + dy * dy > (entry.smallFlags[i] ? small2 : far2)) continue;
      if (!sphereInFrustum(planes, instance.x, instance.y, instance.z + instance.scale * halfHeight,
                           instance.scale * sphere))
        continue;
      if (hideCameraInside_ && baked.containsPoint(instance.x, instance.y, instance.z, instance.yaw,
                                                   instance.scale, cx, cy, cz, insideMargin_)) {
        ++hiddenCount_;
        continue;
      }
      entry.visible.push_back(instance);
    }
    if (entry.visible.empty()) continue;
    if (modelRenderer_) modelRenderer_->drawInstances(baked, entry.visible, 0, false);
    stats.drawn += static_cast<int32_t>(entry.visible.size());
    ++stats.draws;
  }
  return stats;
}

void ArenaScene::releaseGpu() {
  // Only loaded entries are released, and only when a renderer exists, matching the condition
  // under which model uploaded them.
  for (SceneModel& entry : models_)
    if (entry.loaded && modelRenderer_) modelRenderer_->release(entry.model);
  models_.clear();
  modelIndex_.clear();
  if (terrainReady_) {
    terrain_.release();
    terrainReady_ = false;
  }
}

}  // namespace ve

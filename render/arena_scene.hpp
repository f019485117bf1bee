#pragma once
// ArenaScene: everything static drawn under a run, a Pit bout or the stands: the terrain and the
// props map generation placed. It caches static models by legacy id (also answering map
// generation's footprint requests), loads the biome's terrain textures from the legacy region
// once, rebuilds instances and terrain chunks for each new map, and draws each frame with
// distance and frustum culling, hiding props the camera is inside.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "gamedata/biome.hpp"
#include "render/baked_model.hpp"
#include "render/model_renderer.hpp"
#include "render/terrain_mesh.hpp"
#include "run/frustum.hpp"
#include "run/map_data.hpp"
#include "run/model_footprint.hpp"

namespace ve {

class DatCache;

struct SceneModel {
  BakedModel model;
  bool loaded = false;                 // baked and uploaded
  std::vector<ModelInstance> placed;   // the map's placements of this model
  std::vector<uint8_t> smallFlags;     // 1 for small scatter, per placed instance
  std::vector<ModelInstance> visible;  // this frame's survivors of the culling
};

struct SceneDrawStats {
  int32_t instances = 0;  // placed instances of loaded models
  int32_t drawn = 0;
  int32_t draws = 0;  // terrain chunks plus one per model
  int32_t chunksDrawn = 0;
  int32_t chunks = 0;
  int64_t triangles = 0;
};

// The placement's tint: trees, bushes and small scatter vary a little with position.
float placementTint(PlacementCategory category, float x, float z);

class ArenaScene {
 public:
  ArenaScene(DatCache* datCache, ModelRenderer* modelRenderer);
  ~ArenaScene();
  ArenaScene(const ArenaScene&) = delete;
  ArenaScene& operator=(const ArenaScene&) = delete;

  // The entry of the id, baked and uploaded on first request; a failure is kept and never retried.
  // Entries never move: a reference stays valid while later ids are baked.
  SceneModel& model(uint32_t id);
  // The model's footprint when it loaded, else the default one (valid false).
  ModelFootprint footprint(uint32_t id);
  // Preloads the biome's props and builds the terrain textures from the legacy region. False with
  // the reason when the region is missing or unreadable; the terrain then has grey layers.
  bool loadBiome(const Biome& biome, std::string* error);
  // The placements and terrain chunks of a new map; returns the build time in milliseconds.
  double buildFromMap(const MapData& map);
  SceneDrawStats draw(const FrustumPlanes& planes, float inverseTileSize, float maxSlope);
  // Destroys every GPU object and empties the model cache.
  void releaseGpu();

  // Leaves lifestone placements out of the next maps (the shell draws them itself).
  void setSkipLifestones(bool skip) { skipLifestones_ = skip; }
  // Whether a prop around the camera is hidden, with the margin in metres added to its part boxes.
  void setInsideCulling(bool hide, float margin) {
    hideCameraInside_ = hide;
    insideMargin_ = margin;
  }
  // The props hidden around the camera in the last draw, with what others added since.
  int32_t hiddenCount() const { return hiddenCount_; }
  // Objects drawn elsewhere and hidden the same way count here too.
  void countHidden(int32_t more) { hiddenCount_ += more; }

  const TerrainMesh& terrain() const { return terrain_; }
  bool terrainReady() const { return terrainReady_; }
  const std::deque<SceneModel>& models() const { return models_; }  // in order of first request
  const std::vector<std::string>& loadErrors() const { return loadErrors_; }

 private:
  void prepareTerrain(const std::vector<RgbaImage>& layers);

  DatCache* datCache_ = nullptr;
  ModelRenderer* modelRenderer_ = nullptr;
  bool skipLifestones_ = false;
  bool hideCameraInside_ = true;
  float insideMargin_ = 0.75f;
  int32_t hiddenCount_ = 0;
  TerrainMesh terrain_;
  bool terrainReady_ = false;
  double modelLoadMs_ = 0.0, terrainLoadMs_ = 0.0, buildMs_ = 0.0;
  std::vector<std::string> loadErrors_;
  std::array<float, 3> lodDistances_{90.0f, 180.0f, 300.0f};
  float smallPropDistance_ = 110.0f;
  float propDistance_ = 340.0f;
  std::unordered_map<uint32_t, size_t> modelIndex_;
  std::deque<SceneModel> models_;
};

}  // namespace ve

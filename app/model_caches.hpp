#pragma once
// The shell's layer over the model bakers: which Setup and look a model gets, and caches so that
// each look is baked once (a failed bake too, never retried). Player, static and clothing-table
// entries live as long as the program; preview looks are bounded (least recently used first).
// Also the two model questions other parts ask: a footprint for map generation and the model of
// a remote Pit player.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "dat/char_gen.hpp"
#include "gamedata/character_record.hpp"
#include "render/baked_model.hpp"
#include "run/model_footprint.hpp"

namespace ve {

class DatCache;
class DatSet;
class MotionIndex;
class ModelRenderer;
struct Biome;
struct GameConfig;
struct RemotePlayer;

struct CachedModel {
  BakedModel model;
  bool baked = false;
};

struct RemoteLook {
  Appearance appearance;
  std::string heritage;
};

// What the caches bake with; all set, all outliving the caches.
struct ModelCacheSources {
  const DatSet* datSet = nullptr;
  DatCache* cache = nullptr;
  MotionIndex* motionIndex = nullptr;
  const ModelRenderer* renderer = nullptr;
  const GameConfig* config = nullptr;
  const std::vector<Heritage>* heritages = nullptr;
};

class ModelCaches {
 public:
  static constexpr size_t kPreviewLooks = 24;

  explicit ModelCaches(const ModelCacheSources& sources) : sources_(sources) {}
  ModelCaches(const ModelCaches&) = delete;
  ModelCaches& operator=(const ModelCaches&) = delete;

  // Setup 0 means the rules' player Setup. A Setup that cannot be baked gets the default player
  // model under its own key. Null when neither bakes.
  const BakedModel* buildPlayerModel(uint32_t setupId);
  // The model of a look (shades clamped first), shared while a caller holds it. Null when it
  // cannot be baked.
  std::shared_ptr<const BakedModel> buildPreviewModel(const SexCG& sex, const Appearance& appearance);
  // The preview of the character's heritage and gender; null when neither is found.
  std::shared_ptr<const BakedModel> previewForCharacter(const CharacterRecord& character);
  // A static model (prop, item, portal), baked at rest and uploaded on first request.
  const BakedModel* preloadModel(uint32_t id);
  // Null for id 0; otherwise the table, empty when missing or unreadable.
  const ClothingTable* cachedClothingTable(uint32_t id);
  // A remote Pit player's look (read once per stands visit) as a preview, else a player model.
  std::shared_ptr<const BakedModel> remotePlayerModel(uint32_t playerId, const RemotePlayer& remote);

  // A new frame: previews used from now on are in use this frame and never evicted during it.
  void nextFrame() { ++frame_; }
  // Entering the stands reads every remote look afresh.
  void forgetRemoteLooks() { remoteLooks_.clear(); }
  // Releases the GPU objects of every cached model (at shutdown).
  void releaseAll();

  // What the caches hold: an entry by its key, null when it was never asked for.
  const CachedModel* cachedPlayer(uint32_t setupId) const;
  const CachedModel* cachedStatic(uint32_t id) const;
  bool holdsPreview(const std::string& appearanceKey) const { return previews_.contains(appearanceKey); }
  const RemoteLook* remoteLook(uint32_t playerId) const;
  size_t playerCount() const { return players_.size(); }
  size_t previewCount() const { return previews_.size(); }
  // The message of the last bake that failed; it stays until cleared.
  const std::string& lastError() const { return lastError_; }
  void clearLastError() { lastError_.clear(); }

 private:
  struct PreviewEntry {
    std::shared_ptr<CachedModel> entry;
    uint64_t lastUse = 0;  // frame of the last request
  };

  void evictPreviews();
  ModelOverrides previewLook(const SexCG& sex, const Appearance& appearance);

  ModelCacheSources sources_;
  uint64_t frame_ = 1;
  std::unordered_map<uint32_t, CachedModel> players_;  // by the requested Setup id
  std::unordered_map<std::string, PreviewEntry> previews_;
  std::unordered_map<uint32_t, CachedModel> statics_;
  std::unordered_map<uint32_t, ClothingTable> clothing_;
  std::unordered_map<uint32_t, RemoteLook> remoteLooks_;
  std::string lastError_;
};

// Start-up's preloads, in order: every ability's model and sprite model, the portal, the pickup and
// the lifestone. Returns the sprite model ids (drawn with additive blending).
std::unordered_set<uint32_t> preloadStartupModels(ModelCaches& caches, const GameConfig& config,
                                                  const Biome& biome);

// The model's footprint when its bake succeeded, else the default footprint (valid false).
ModelFootprint footprintOf(const BakedModel* model);

// The callable map generation asks: the scene's model for the id (baked on first use), measured.
FootprintProvider modelFootprintProvider(std::function<const BakedModel*(uint32_t)> sceneModel);

}  // namespace ve

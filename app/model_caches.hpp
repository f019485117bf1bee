#pragma once
// The shell's layer over the model bakers: which Setup and look a model gets, and caches so that
// each look is baked once (a failed bake too, never retried). Player, static and clothing-table
// entries live as long as the program; preview looks are bounded (least recently used first).
// Also the two model questions other parts ask: a footprint for map generation and the model of
// a remote Pit player. The stands' crowd holds a bounded number of looks, bakes at most one new
// model a frame, and lets a player's look go when the player leaves.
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
  size_t gpuBytes = 0;  // what its GPU objects take, counted when it was uploaded
};

struct RemoteLook {
  Appearance appearance;  // read once, on first sight
  // What the look was resolved for: the player's heritage and sex when last asked.
  std::string heritage;
  uint8_t shownSex = 0;
  const SexCG* sex = nullptr;               // the sex record of the own look; null: none, the plain model
  uint32_t plainSetup = 0;                  // the Setup of the plain model
  std::string key;                          // the own look's appearance key
  std::shared_ptr<const BakedModel> model;  // the own look, held while the player is present
  bool settled = false;                     // the own look is shown, failed, or there is none
};

// How much of the stands' crowd shows a look of its own; the others show their plain model until
// a look is let go. A look keeps its layers and animation on the GPU (about 2 MB on the sample
// set), and a bake costs tens of milliseconds.
struct CrowdLimits {
  size_t looks = 48;                // distinct looks shown
  size_t bytes = size_t{96} << 20;  // their GPU objects
  uint32_t bakesPerFrame = 1;       // models baked for the crowd in one frame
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
  // A remote Pit player's look (read once per stands visit) as a preview, else the plain player
  // model of the heritage and sex, which also stands in while the look waits for its bake or for
  // room in the crowd. Null while even that waits for a frame with room to bake it.
  std::shared_ptr<const BakedModel> remotePlayerModel(uint32_t playerId, const RemotePlayer& remote);
  // Once a frame before the remote players are drawn: the looks of players no longer present are
  // let go, looks nobody shows any more are freed down to the preview bound, and a missing plain
  // model of a waiting player takes the frame's bake.
  void keepRemotePlayers(const std::unordered_map<uint32_t, RemotePlayer>& present);

  // A new frame: previews used from now on are in use this frame and never evicted during it,
  // and the crowd may bake again.
  void nextFrame() {
    ++frame_;
    crowdBakesLeft_ = crowdLimits_.bakesPerFrame;
  }
  // From the next frame on.
  void useCrowdLimits(const CrowdLimits& limits) { crowdLimits_ = limits; }
  // Entering and leaving the stands: every remote look is read afresh and the crowd's are let go.
  void forgetRemoteLooks();
  // Releases the GPU objects of every cached model (at shutdown).
  void releaseAll();

  // What the caches hold: an entry by its key, null when it was never asked for.
  const CachedModel* cachedPlayer(uint32_t setupId) const;
  const CachedModel* cachedStatic(uint32_t id) const;
  bool holdsPreview(const std::string& appearanceKey) const { return previews_.contains(appearanceKey); }
  const RemoteLook* remoteLook(uint32_t playerId) const;
  size_t remoteLookCount() const { return remoteLooks_.size(); }
  size_t playerCount() const { return players_.size(); }
  size_t previewCount() const { return previews_.size(); }
  // Distinct looks the crowd shows, their GPU bytes, and every model baked for the crowd so far.
  size_t crowdLookCount() const { return crowdLooks_; }
  size_t crowdLookBytes() const { return crowdBytes_; }
  uint64_t crowdBakes() const { return crowdBakes_; }
  // The message of the last bake that failed; it stays until cleared.
  const std::string& lastError() const { return lastError_; }
  void clearLastError() { lastError_.clear(); }

 private:
  struct PreviewEntry {
    std::shared_ptr<CachedModel> entry;
    uint64_t lastUse = 0;       // frame of the last request
    uint32_t crowdPlayers = 0;  // remote players showing it
  };

  void evictPreviews();
  ModelOverrides previewLook(const SexCG& sex, const Appearance& appearance);
  // The remote player's look resolved again for their current heritage and sex.
  void resolveRemoteLook(RemoteLook& look, const RemotePlayer& remote);
  // The own look shown when the crowd has room for it and it is baked, or this frame may bake it.
  void settleRemoteLook(RemoteLook& look);
  void letGoOfRemoteLook(RemoteLook& look);
  // A plain player model that is baked already, or baked now when the frame allows.
  const BakedModel* plainRemoteModel(uint32_t setupId);
  // One of this frame's crowd bakes, when one is left.
  bool takeCrowdBake();

  ModelCacheSources sources_;
  uint64_t frame_ = 1;
  CrowdLimits crowdLimits_;
  uint32_t crowdBakesLeft_ = crowdLimits_.bakesPerFrame;  // this frame
  uint64_t crowdBakes_ = 0;
  size_t crowdLooks_ = 0;
  size_t crowdBytes_ = 0;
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

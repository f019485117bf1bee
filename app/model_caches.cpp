/*
 * Decides which Setup, parts and palette each character look gets, and caches the baked, uploaded
 * models by key. Player and static models are baked on first request and kept with a baked flag,
 * so a failed bake keeps returning null without a retry. Preview looks are keyed by appearance
 * string and handed out as shared_ptr aliases of their cache entry; eviction uses the frame
 * counter and skips anything held or used this frame. Remote players each get a RemoteLook that
 * joins a preview once the crowd limits on looks, GPU bytes and bakes per frame allow. Until then
 * the plain player model stands in, and a per-preview crowdPlayers count tracks looks shown.
 */
#include "app/model_caches.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "app/look_overrides.hpp"
#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "dat/motion_index.hpp"
#include "gamedata/biome.hpp"
#include "gamedata/character_json.hpp"
#include "gamedata/game_config.hpp"
#include "net/lobby_link.hpp"
#include "render/model_renderer.hpp"
#include "render/skinned_baking.hpp"
#include "render/static_model.hpp"
#include "ui/characters/preview_key.hpp"

namespace ve {
namespace {

// Palette ranges of a character's look.
constexpr uint32_t kSkinColours = 192;  // 0..191
constexpr uint32_t kHairFirst = 192;    // 192..255
constexpr uint32_t kHairColours = 64;
constexpr uint32_t kEyeFirst = 256;  // 256..319
constexpr uint32_t kEyeColours = 64;

// An index that is negative or past the end gives null, so an out-of-range appearance choice just
// leaves that part or colour unset.
template <typename T>
const T* at(const std::vector<T>& list, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

// A pointer into a cache that lives as long as the program, in the shape previews are handed out.
std::shared_ptr<const BakedModel> unowned(const BakedModel* model) {
  // The aliasing constructor with an empty owner deletes nothing and has use_count 0. The pointer
  // stays valid only because players_ entries are never erased.
  return std::shared_ptr<const BakedModel>(std::shared_ptr<const BakedModel>{}, model);
}

// Layer arrays carry their mip chains, a third more than the top levels.
size_t gpuBytesOf(const BakedModel& model) {
  // For example, 3 MB of layer pixels count as 4 MB, plus vertex, index and animation row bytes.
  // This must run before keepOnlyWhatIsDrawn empties those lists.
  size_t layers = 0;
  for (const RgbaImage& layer : model.layers) layers += layer.pixels.size();
  return layers + layers / 3 + model.vertices.size() * sizeof(ModelVertex) +
         model.indices.size() * sizeof(uint32_t) + model.animation.rows.size() * sizeof(float);
}

// Once uploaded, a look is drawn from its GPU objects and its clips alone: a crowd of looks keeps
// no second copy of its mesh, layers and animation rows.
void keepOnlyWhatIsDrawn(BakedModel& model) {
  model.vertices = {};
  model.indices = {};
  model.layers = {};
  model.animation.rows = {};
}

}  // namespace

ModelFootprint footprintOf(const BakedModel* model) {
  // An unbaked model or a non-valid footprint yields the default footprint.
  return model && model->footprint.valid ? model->footprint : ModelFootprint{};
}

FootprintProvider modelFootprintProvider(std::function<const BakedModel*(uint32_t)> sceneModel) {
  return [sceneModel = std::move(sceneModel)](uint32_t id) { return footprintOf(sceneModel(id)); };
}

const BakedModel* ModelCaches::buildPlayerModel(uint32_t setupId) {
  const uint32_t defaultSetup = sources_.config->player.setup;
  if (setupId == 0) setupId = defaultSetup;
  // The entry is inserted even when the bake fails, so a Setup that cannot be baked is attempted
  // only once.
  const auto [it, inserted] = players_.try_emplace(setupId);
  CachedModel& entry = it->second;
  if (inserted) {
    entry.baked = bakeSkinnedModel(*sources_.cache, *sources_.motionIndex, setupId, "Player", entry.model,
                                   &lastError_, kMotionCastSpell, true, nullptr);
    if (!entry.baked && setupId != defaultSetup) {
      // A fresh model: the failed one may hold clips and slots of its own half-done bake.
      BakedModel fallback;
      entry.baked = bakeSkinnedModel(*sources_.cache, *sources_.motionIndex, defaultSetup, "Player", fallback,
                                     &lastError_, kMotionCastSpell, true, nullptr);
      // The fallback is cached under the requested setupId, so later requests for that id get the
      // default model directly.
      if (entry.baked) entry.model = std::move(fallback);
    }
    if (entry.baked) sources_.renderer->upload(entry.model);
  }
  // unordered_map nodes keep their address across rehashing, so the returned pointer stays valid
  // while the entry is kept.
  return entry.baked ? &entry.model : nullptr;
}

const ClothingTable* ModelCaches::cachedClothingTable(uint32_t id) {
  // Id 0 returns before inserting, so it never occupies the map.
  if (id == 0) return nullptr;
  const auto [it, inserted] = clothing_.try_emplace(id);
  if (inserted && sources_.datSet->portal) {
    try {
      const std::optional<std::vector<uint8_t>> bytes = sources_.datSet->portal->read(id);
      // Absent bytes or a thrown read or parse leave an empty table, which stays cached and is not
      // read again.
      if (bytes) it->second = readClothingTable(*bytes);
    } catch (const std::exception&) {
      it->second = ClothingTable{};
    }
  }
  return &it->second;
}

ModelOverrides ModelCaches::previewLook(const SexCG& sex, const Appearance& a) {
  ModelOverrides look;
  // Part maps are built in this order: base look, hair, eyes, nose, mouth, then garments. Eyes use
  // their alternate look when the chosen hair asks for alternate strips.
  buildPartMap(look, sex.baseLook);
  const HairStyle* hair = at(sex.hairStyles, a.hair);
  if (hair) buildPartMap(look, hair->look);
  if (const FaceStrip* eyes = at(sex.eyeStrips, a.eyes))
    buildPartMap(look, hair && hair->altStrips ? eyes->altLook : eyes->look);
  if (const FaceStrip* nose = at(sex.noseStrips, a.nose)) buildPartMap(look, nose->look);
  if (const FaceStrip* mouth = at(sex.mouthStrips, a.mouth)) buildPartMap(look, mouth->look);

  struct Garment {
    const std::vector<GearOption>& list;
    int32_t index;
    int32_t colour;
    float shade;
  };
  const Garment garments[] = {{sex.pants, a.pants, a.pantsColor, a.pantsShade},
                              {sex.footwear, a.footwear, a.footwearColor, a.footwearShade},
                              {sex.shirts, a.shirt, a.shirtColor, a.shirtShade},
                              {sex.headgear, a.headgear, a.headgearColor, a.headgearShade}};
  for (const Garment& garment : garments) {
    if (const GearOption* item = at(garment.list, garment.index))
      if (const ClothingTable* table = cachedClothingTable(item->clothingTableId))
        applyClothingParts(*table, sex.setupId, look);
  }

  DatCache& cache = *sources_.cache;
  const std::shared_ptr<const Palette> base = cache.palette(sex.basePaletteId);
  // Without a base palette, paletteId stays 0, so the bake gets no palette of its own and nothing
  // is released afterwards.
  if (!base) return look;
  Palette colours = *base;
  // Skips id 0 and palettes the cache cannot give; otherwise copies `count` colours starting at
  // `offset` into the working palette.
  auto overlay = [&](uint32_t paletteId, uint64_t offset, uint64_t count) {
    if (paletteId == 0) return;
    if (const std::shared_ptr<const Palette> source = cache.palette(paletteId))
      copyColourRange(colours.colours, source->colours, offset, count);
  };
  // Overlays run in a fixed order: base and hair sub-palettes, skin 0..191, hair 192..255, eyes
  // 256..319, then clothing effects. A later copy replaces an earlier one where ranges overlap.
  for (const LookDesc* desc : {&sex.baseLook, hair ? &hair->look : nullptr}) {
    if (!desc) continue;
    for (const SubPalette& sub : desc->subPalettes) overlay(sub.paletteId, sub.offset, sub.length);
  }
  overlay(pickByShade(cache.paletteSet(sex.skinPaletteSetId), a.skinShade), 0, kSkinColours);
  if (const uint32_t* set = at(sex.hairColors, a.hairColor))
    overlay(pickByShade(cache.paletteSet(*set), a.hairShade), kHairFirst, kHairColours);
  if (const uint32_t* eyes = at(sex.eyeColors, a.eyeColor)) overlay(*eyes, kEyeFirst, kEyeColours);
  // A garment's colour index selects a key in clothingColors, and the key selects the table's
  // palette effects. A missing key, garment, table or effect skips that garment.
  for (const Garment& garment : garments) {
    const uint32_t* key = at(sex.clothingColors, garment.colour);
    const GearOption* item = at(garment.list, garment.index);
    const ClothingTable* table = item ? cachedClothingTable(item->clothingTableId) : nullptr;
    if (!key || !table) continue;
    const auto effects = table->paletteEffects.find(*key);
    if (effects == table->paletteEffects.end()) continue;
    for (const PaletteEffect& effect : effects->second) {
      const uint32_t picked = pickByShade(cache.paletteSet(effect.paletteSet), garment.shade);
      for (const auto& [offset, count] : effect.ranges) overlay(picked, offset, count);
    }
  }
  // The combined palette is registered with the cache so the bake can refer to it by id.
  look.paletteId = cache.addPalette(std::move(colours));
  return look;
}

std::shared_ptr<const BakedModel> ModelCaches::buildPreviewModel(const SexCG& sex,
                                                                 const Appearance& outside) {
  // Looks come from the service, the Pit link and the launch options: shades outside 0..1 would
  // overflow the key and bake a look other than the one the key names.
  const Appearance appearance = clampedAppearance(outside);
  // Appearances that clamp to the same values share one key and one entry.
  const std::string key = appearanceKey(sex.setupId, appearance);
  auto found = previews_.find(key);
  if (found == previews_.end()) {
    auto entry = std::make_shared<CachedModel>();
    // Inserted with this frame as lastUse before evicting, so eviction cannot remove the entry
    // being made. When every entry is held or used this frame, the map stays above kPreviewLooks.
    found = previews_.emplace(key, PreviewEntry{entry, frame_}).first;
    evictPreviews();
    const ModelOverrides look = previewLook(sex, appearance);
    entry->baked = bakeSkinnedModel(*sources_.cache, *sources_.motionIndex, sex.setupId, "Preview",
                                    entry->model, &lastError_, kMotionCastSpell, true, &look);
    // The look's colours and the images decoded with them served this bake only.
    if (look.paletteId != 0) sources_.cache->releasePalette(look.paletteId);
    if (entry->baked) {
      sources_.renderer->upload(entry->model);
      entry->gpuBytes = gpuBytesOf(entry->model);
      keepOnlyWhatIsDrawn(entry->model);
    }
  }
  PreviewEntry& preview = found->second;
  preview.lastUse = frame_;
  // A failed bake stays cached and gives null each time until it is evicted.
  if (!preview.entry->baked) return nullptr;
  // Shares ownership of the CachedModel, which raises use_count above 1, the sign evictPreviews
  // reads as held.
  return std::shared_ptr<const BakedModel>(preview.entry, &preview.entry->model);
}

void ModelCaches::evictPreviews() {
  // Each pass removes the oldest entry that only the map holds and that was not used this frame.
  // When no entry qualifies, eviction stops.
  while (previews_.size() > kPreviewLooks) {
    auto victim = previews_.end();
    for (auto it = previews_.begin(); it != previews_.end(); ++it) {
      // Held elsewhere or asked for this frame: still on screen.
      if (it->second.lastUse == frame_ || it->second.entry.use_count() > 1) continue;
      if (victim == previews_.end() || it->second.lastUse < victim->second.lastUse) victim = it;
    }
    if (victim == previews_.end()) return;
    if (victim->second.entry->baked) sources_.renderer->release(victim->second.entry->model);
    previews_.erase(victim);
  }
}

std::shared_ptr<const BakedModel> ModelCaches::previewForCharacter(const CharacterRecord& character) {
  // Heritages whose name matches but lack that gender index are passed over, and a later heritage
  // with the same name may still match.
  for (const Heritage& heritage : *sources_.heritages) {
    if (heritage.name != character.heritage) continue;
    if (const SexCG* sex = at(heritage.genders, character.gender))
      return buildPreviewModel(*sex, character.appearance);
  }
  return nullptr;
}

const BakedModel* ModelCaches::preloadModel(uint32_t id) {
  const auto [it, inserted] = statics_.try_emplace(id);
  CachedModel& entry = it->second;
  if (inserted) {
    entry.baked = bakeStaticModel(*sources_.cache, id, entry.model, &lastError_);
    if (entry.baked) sources_.renderer->upload(entry.model);
  }
  return entry.baked ? &entry.model : nullptr;
}

std::shared_ptr<const BakedModel> ModelCaches::remotePlayerModel(uint32_t playerId,
                                                                 const RemotePlayer& remote) {
  // On first sight the appearance is parsed once, and parse failure gives the default appearance.
  // A heritage or sex change resolves again but keeps this appearance until forgetRemoteLooks.
  const auto [found, firstSight] = remoteLooks_.try_emplace(playerId);
  RemoteLook& look = found->second;
  if (firstSight) {
    Appearance appearance;
    if (!parseAppearanceJson(remote.appearance, appearance)) appearance = Appearance{};
    look.appearance = clampedAppearance(appearance);
    resolveRemoteLook(look, remote);
  } else if (look.heritage != remote.heritage || look.shownSex != remote.sex) {
    resolveRemoteLook(look, remote);
  }

  if (!look.settled) settleRemoteLook(look);
  if (look.model) {
    // The held model keeps its entry from eviction, so at() finds it; refreshing lastUse keeps it
    // current.
    previews_.at(look.key).lastUse = frame_;
    return look.model;
  }
  // Until the own look is shown the plain model stands in, once a frame has had room to bake it.
  return unowned(plainRemoteModel(look.plainSetup));
}

void ModelCaches::resolveRemoteLook(RemoteLook& look, const RemotePlayer& remote) {
  // Letting go first lowers the old look's crowd counts under the old key before the key changes.
  letGoOfRemoteLook(look);
  look.heritage = remote.heritage;
  look.shownSex = remote.sex;
  // The last heritage of the name gives the look; the first usable Setup the plain model.
  look.sex = nullptr;
  look.plainSetup = 0;
  // A sex index past a heritage's genders skips that heritage. When nothing matches, sex stays
  // null and the key stays empty.
  for (const Heritage& heritage : *sources_.heritages) {
    if (heritage.name != remote.heritage || remote.sex >= heritage.genders.size()) continue;
    look.sex = &heritage.genders[remote.sex];
    if (look.plainSetup == 0) look.plainSetup = look.sex->setupId;
  }
  if (look.plainSetup == 0) look.plainSetup = sources_.config->player.setup;
  look.key = look.sex ? appearanceKey(look.sex->setupId, look.appearance) : std::string();
  // A look with no sex record is settled at once and shows only the plain model.
  look.settled = look.sex == nullptr;
}

void ModelCaches::settleRemoteLook(RemoteLook& look) {
  auto found = previews_.find(look.key);
  // A look another player already shows takes no new room and no bake.
  const bool shown = found != previews_.end() && found->second.crowdPlayers > 0;
  if (!shown) {
    // A new look for the crowd needs room, and one not baked yet a bake this frame.
    if (crowdLooks_ >= crowdLimits_.looks || crowdBytes_ >= crowdLimits_.bytes) return;
    if (found == previews_.end()) {
      if (!takeCrowdBake()) return;
      buildPreviewModel(*look.sex, look.appearance);
      // Looked up again after the bake, which inserted the entry. Its returned pointer is dropped,
      // but lastUse of this frame keeps the entry through this frame's evictions.
      found = previews_.find(look.key);  // made by the bake
    }
  }
  // Settled also after a failed bake, so that player keeps the plain model without another try.
  look.settled = true;
  PreviewEntry& preview = found->second;
  if (!preview.entry->baked) return;
  // Only a look's first crowd player adds it to the look count and the byte total.
  if (preview.crowdPlayers++ == 0) {
    ++crowdLooks_;
    crowdBytes_ += preview.entry->gpuBytes;
  }
  preview.lastUse = frame_;
  look.model = std::shared_ptr<const BakedModel>(preview.entry, &preview.entry->model);
}

void ModelCaches::letGoOfRemoteLook(RemoteLook& look) {
  if (!look.model) return;
  look.model.reset();
  // A look the crowd shows is held, so it is still cached.
  PreviewEntry& preview = previews_.at(look.key);
  if (--preview.crowdPlayers == 0) {
    --crowdLooks_;
    crowdBytes_ -= preview.entry->gpuBytes;
  }
}

const BakedModel* ModelCaches::plainRemoteModel(uint32_t setupId) {
  // A cached plain model, baked or failed, is returned without spending a crowd bake.
  if (const CachedModel* cached = cachedPlayer(setupId)) return cached->baked ? &cached->model : nullptr;
  return takeCrowdBake() ? buildPlayerModel(setupId) : nullptr;
}

bool ModelCaches::takeCrowdBake() {
  if (crowdBakesLeft_ == 0) return false;
  --crowdBakesLeft_;
  ++crowdBakes_;
  return true;
}

void ModelCaches::keepRemotePlayers(const std::unordered_map<uint32_t, RemotePlayer>& present) {
  // Eviction runs only when some look lost its last crowd player.
  const size_t before = crowdLooks_;
  for (auto it = remoteLooks_.begin(); it != remoteLooks_.end();) {
    if (present.contains(it->first)) {
      ++it;
      continue;
    }
    letGoOfRemoteLook(it->second);
    it = remoteLooks_.erase(it);
  }
  if (crowdLooks_ < before) evictPreviews();
  // Stand-ins before new looks: one plain model shows every waiting player of its heritage and
  // sex, where a look shows one.
  for (const auto& [id, look] : remoteLooks_) {
    if (look.model || cachedPlayer(look.plainSetup)) continue;
    if (takeCrowdBake()) buildPlayerModel(look.plainSetup);
    break;
  }
}

void ModelCaches::forgetRemoteLooks() {
  for (auto& [id, look] : remoteLooks_) letGoOfRemoteLook(look);
  remoteLooks_.clear();
  evictPreviews();
}

std::unordered_set<uint32_t> preloadStartupModels(ModelCaches& caches, const GameConfig& config,
                                                  const Biome& biome) {
  // Sprite ids are returned even when their bake fails.
  std::unordered_set<uint32_t> sprites;
  for (const AbilityDef& ability : config.abilities) {
    if (ability.model != 0) caches.preloadModel(ability.model);
    if (ability.sprite != 0) {
      caches.preloadModel(ability.sprite);
      sprites.insert(ability.sprite);
    }
  }
  caches.preloadModel(config.portal.setup);
  caches.preloadModel(config.pickup.setup);
  // Ability ids of 0 and a lifestone id of 0 are skipped; the portal and pickup ids are not
  // checked.
  if (biome.interactables.lifestone.id != 0) caches.preloadModel(biome.interactables.lifestone.id);
  return sprites;
}

// These lookups never insert, unlike the building calls.
const CachedModel* ModelCaches::cachedPlayer(uint32_t setupId) const {
  const auto it = players_.find(setupId);
  return it != players_.end() ? &it->second : nullptr;
}

const CachedModel* ModelCaches::cachedStatic(uint32_t id) const {
  const auto it = statics_.find(id);
  return it != statics_.end() ? &it->second : nullptr;
}

const RemoteLook* ModelCaches::remoteLook(uint32_t playerId) const {
  const auto it = remoteLooks_.find(playerId);
  return it != remoteLooks_.end() ? &it->second : nullptr;
}

// The maps keep their entries; remote looks still hold their shared pointers.
void ModelCaches::releaseAll() {
  const ModelRenderer& renderer = *sources_.renderer;
  for (auto& [id, entry] : players_) renderer.release(entry.model);
  for (auto& [id, entry] : statics_) renderer.release(entry.model);
  for (auto& [key, preview] : previews_) renderer.release(preview.entry->model);
}

}  // namespace ve

// The shell's model caches over the generated sample archives and the recording graphics back
// end: each look baked once (failures too), the player fallback, clothing tables, the bounded
// preview cache, remote players' looks and the footprint callable.
#include "app/model_caches.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "dat/motion_index.hpp"
#include "gamedata/biome.hpp"
#include "gamedata/data_folder.hpp"
#include "gamedata/game_config.hpp"
#include "net/lobby_link.hpp"
#include "platform/gfx_recording.hpp"
#include "render/model_renderer.hpp"
#include "render/renderer.hpp"
#include "tests/support/sample_archives.hpp"
#include "ui/characters/preview_key.hpp"
#include "ui/legacy/legacy_tables.hpp"

namespace ve {
namespace {

// Serves two roles: as a player setup the player bake turns down, which leads to the fallback, and
// as a static model that bakes with a footprint.
constexpr uint32_t kTree = 0x02000D01;     // a static prop: no motion table
// Its id in eight hex digits is what the expected error text "02FFFFFF: setup not found" starts
// with.
constexpr uint32_t kMissing = 0x02FFFFFF;  // in no archive
// A clothing table the sample archives hold with at least one part change, unlike 0x10009999,
// which the clothing test expects to read as empty.
constexpr uint32_t kCapTable = 0x10000101;

// Builds the whole chain for each test: archives, file cache, motion index, legacy tables, a
// recording renderer and the model renderer, then a ModelCaches that borrows raw pointers to all
// of them.
class ModelCachesTest : public ::testing::Test {
 protected:
  // The order matters because each object takes a pointer to one made before it. A fatal assertion
  // here skips the test body, but TearDown still runs.
  void SetUp() override {
    std::string error;
    const auto archives = test::sampleArchives(VE_SAMPLE_EXE, &error);
    ASSERT_FALSE(archives.empty()) << error;
    ASSERT_TRUE(loadGameConfig(findDataDir(), config_, &error)) << error;
    set_ = std::make_unique<DatSet>(archives);
    cache_ = std::make_unique<DatCache>(set_.get());
    index_ = std::make_unique<MotionIndex>(cache_.get());
    tables_ = loadLegacyTables(*set_->portal, config_);
    ASSERT_FALSE(tables_.heritages.empty());
    // A null window with the Recording back end gives no real GPU. Later, gfx::recording() counts
    // the live objects so tests can check what was made and released.
    ASSERT_TRUE(renderer_.init(nullptr, 64, 64, &error, gfx::BackendType::Recording)) << error;
    ASSERT_TRUE(models_.init());
    // The sources are pointers, not copies. Changing config_ or tables_.heritages after this point
    // changes what the caches see, and the failure and crowd tests rely on that.
    caches_ = std::make_unique<ModelCaches>(ModelCacheSources{.datSet = set_.get(),
                                                              .cache = cache_.get(),
                                                              .motionIndex = index_.get(),
                                                              .renderer = &models_,
                                                              .config = &config_,
                                                              .heritages = &tables_.heritages});
  }
  // The cached GPU objects are released before the model renderer and renderer shut down. caches_
  // is null when SetUp stopped before creating it.
  void TearDown() override {
    if (caches_) caches_->releaseAll();
    models_.shutdown();
    renderer_.shutdown();
  }

  // The first gender of the first heritage; its setupId is the key half that appearanceKey pairs
  // with each look.
  const SexCG& sex() const { return tables_.heritages[0].genders[0]; }
  // look(k) differs from look(j) for every k != j, so the eviction tests get one cache entry per
  // variant.
  static Appearance look(int32_t variant) {
    Appearance a;
    a.pantsColor = variant;  // any value makes another key
    return a;
  }
  // A bake counts as uploaded only when its vertex, index, layer and animation handles are all
  // valid.
  static bool uploaded(const BakedModel& model) {
    return gfx::isValid(model.vertexBuffer) && gfx::isValid(model.indexBuffer) &&
           gfx::isValid(model.layerTexture) && gfx::isValid(model.animTexture);
  }

  // Members are destroyed in reverse order, so caches_ goes first and the objects it points into
  // outlive it.
  GameConfig config_;
  std::unique_ptr<DatSet> set_;
  std::unique_ptr<DatCache> cache_;
  std::unique_ptr<MotionIndex> index_;
  LegacyTables tables_;
  Renderer renderer_;
  ModelRenderer models_;
  std::unique_ptr<ModelCaches> caches_;
};

// Setup 0 stands for the configured player setup, so both calls return the same entry and only one
// player model is cached.
TEST_F(ModelCachesTest, ThePlayerModelIsBakedOnceAndUploaded) {
  const BakedModel* model = caches_->buildPlayerModel(0);
  ASSERT_NE(model, nullptr) << caches_->lastError();
  EXPECT_EQ(caches_->buildPlayerModel(config_.player.setup), model) << "0 is the rules' player Setup";
  EXPECT_EQ(caches_->playerCount(), 1u);
  EXPECT_EQ(model->name, "Player");
  EXPECT_EQ(model->setupId, config_.player.setup);
  EXPECT_TRUE(model->hasJumpClips);
  EXPECT_TRUE(uploaded(*model));
}

// The tree has no motion table, so its player bake fails and the default player is baked in its
// place. That bake is stored under the tree's key, while the default setup's own key stays empty.
TEST_F(ModelCachesTest, ASetupThatCannotBeBakedGetsTheDefaultPlayerUnderItsOwnKey) {
  const BakedModel* model = caches_->buildPlayerModel(kTree);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->setupId, config_.player.setup);
  EXPECT_NE(caches_->cachedPlayer(kTree), nullptr);
  EXPECT_EQ(caches_->cachedPlayer(config_.player.setup), nullptr);
  // The fallback is a whole bake of its own: every slot points into its clip list.
  for (int32_t slot : model->clipSlots) EXPECT_LT(slot, static_cast<int32_t>(model->animation.clips.size()));
  // The row data is exactly rowCount × partCount rows of kFloatsPerPartRow floats; for example, 30
  // rows of 34 parts need 1020 × kFloatsPerPartRow floats.
  EXPECT_EQ(model->animation.rowCount * model->animation.partCount * kFloatsPerPartRow,
            model->animation.rows.size());
  EXPECT_TRUE(uploaded(*model));
  // Clearing the error first makes an empty error after the repeat call show that the cache
  // answered and no bake ran.
  caches_->clearLastError();
  EXPECT_EQ(caches_->buildPlayerModel(kTree), model);
  EXPECT_EQ(caches_->lastError(), "") << "asking again bakes nothing";
}

// Because caches_ reads config_ through a pointer, setting the player setup to kMissing makes the
// fallback fail as well. The failure is cached as an entry with baked false, so the repeat calls
// set no error.
TEST_F(ModelCachesTest, AFailedBakeIsKeptAndNeverRetried) {
  config_.player.setup = kMissing;
  EXPECT_EQ(caches_->buildPlayerModel(kTree), nullptr);
  EXPECT_EQ(caches_->preloadModel(kMissing), nullptr);
  EXPECT_EQ(caches_->lastError(), "02FFFFFF: setup not found");
  caches_->clearLastError();
  EXPECT_EQ(caches_->buildPlayerModel(kTree), nullptr);
  EXPECT_EQ(caches_->preloadModel(kMissing), nullptr);
  EXPECT_EQ(caches_->lastError(), "");
  ASSERT_NE(caches_->cachedPlayer(kTree), nullptr);
  EXPECT_FALSE(caches_->cachedPlayer(kTree)->baked);
  ASSERT_NE(caches_->cachedStatic(kMissing), nullptr);
  EXPECT_FALSE(caches_->cachedStatic(kMissing)->baked);
}

// A static model's name is its setup id written as eight uppercase hex digits.
TEST_F(ModelCachesTest, StaticModelsAreBakedAtRestWithTheirFootprint) {
  const BakedModel* tree = caches_->preloadModel(kTree);
  ASSERT_NE(tree, nullptr) << caches_->lastError();
  EXPECT_EQ(caches_->preloadModel(kTree), tree);
  EXPECT_EQ(tree->name, "02000D01");
  EXPECT_TRUE(tree->footprint.valid);
  EXPECT_TRUE(uploaded(*tree));
  EXPECT_EQ(footprintOf(tree).halfX, tree->footprint.halfX);

  // The footprint callable of map generation: the default where the bake failed.
  const FootprintProvider provider =
      modelFootprintProvider([this](uint32_t id) { return caches_->preloadModel(id); });
  EXPECT_EQ(provider(kTree).offsetX, tree->footprint.offsetX);
  const ModelFootprint missing = provider(kMissing);
  EXPECT_FALSE(missing.valid);
  EXPECT_EQ(missing.halfX, 0.4f);
  EXPECT_EQ(missing.halfZ, 0.4f);
  EXPECT_EQ(missing.height, 1.0f);
  EXPECT_FALSE(footprintOf(nullptr).valid);
}

TEST_F(ModelCachesTest, StartUpPreloadsAbilityModelsAndKeepsTheSpriteIds) {
  Biome biome;
  // A lifestone id is set so the test can check that the biome's interactables are preloaded along
  // with the abilities.
  biome.interactables.lifestone.id = 0x02000B03;
  // The returned set holds every ability's sprite id; the ability models themselves go into the
  // static cache.
  const std::unordered_set<uint32_t> sprites = preloadStartupModels(*caches_, config_, biome);
  for (const AbilityDef& ability : config_.abilities) {
    if (ability.model) {
      EXPECT_NE(caches_->cachedStatic(ability.model), nullptr) << ability.key;
    }
    if (ability.sprite) {
      EXPECT_TRUE(sprites.contains(ability.sprite)) << ability.key;
    }
  }
  EXPECT_NE(caches_->preloadModel(config_.portal.setup), nullptr);
  EXPECT_NE(caches_->preloadModel(config_.pickup.setup), nullptr);
  EXPECT_NE(caches_->cachedStatic(0x02000B03), nullptr);
}

// Id 0 gives null. An id that is not found gives an empty table rather than null, and each id is
// read only once.
TEST_F(ModelCachesTest, ClothingTablesAreReadOnceAndNeverNull) {
  EXPECT_EQ(caches_->cachedClothingTable(0), nullptr);
  const ClothingTable* cap = caches_->cachedClothingTable(kCapTable);
  ASSERT_NE(cap, nullptr);
  EXPECT_FALSE(cap->partChanges.empty());
  EXPECT_EQ(caches_->cachedClothingTable(kCapTable), cap);
  const ClothingTable* missing = caches_->cachedClothingTable(0x10009999);
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->partChanges.empty());
  EXPECT_TRUE(missing->paletteEffects.empty());
}

// Previews are keyed by look, not by character. Two names with the same heritage and appearance
// share one bake, and changing hair alone makes a second one.
TEST_F(ModelCachesTest, EqualLooksShareOnePreview) {
  CharacterRecord a, b;
  a.heritage = b.heritage = tables_.heritages[0].name;
  a.name = "A";
  b.name = "B";
  a.appearance = b.appearance = look(1);
  const auto first = caches_->previewForCharacter(a);
  ASSERT_NE(first, nullptr) << caches_->lastError();
  EXPECT_EQ(caches_->previewForCharacter(b), first);
  EXPECT_EQ(first->name, "Preview");
  EXPECT_TRUE(uploaded(*first));
  // Drawn from its GPU objects and clips alone: no second copy of mesh, layers and rows.
  EXPECT_TRUE(first->vertices.empty() && first->indices.empty() && first->layers.empty());
  EXPECT_TRUE(first->animation.rows.empty());
  EXPECT_FALSE(first->animation.clips.empty());
  b.appearance.hair = 1;
  EXPECT_NE(caches_->previewForCharacter(b), first);
  EXPECT_EQ(caches_->previewCount(), 2u);

  // Shades from the service beyond 0..1 (or not numbers) show as the nearest valid look.
  b.appearance = a.appearance;
  a.appearance.skinShade = 1.0f;
  a.appearance.shirtShade = 0.5f;
  b.appearance.skinShade = 1e30f;
  b.appearance.shirtShade = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(caches_->previewForCharacter(b), caches_->previewForCharacter(a));

  // An unknown heritage, or a gender such as -1 or 2 that is out of range, gives no preview rather
  // than a fallback.
  b.heritage = "Nobody";
  EXPECT_EQ(caches_->previewForCharacter(b), nullptr);
  b.heritage = a.heritage;
  for (int32_t gender : {-1, 2}) {
    b.gender = gender;
    EXPECT_EQ(caches_->previewForCharacter(b), nullptr) << gender;
  }
}

// The bound here is 24 looks. Frames: look 0 in frame 1, held by pinned; look 1 in frame 2; looks
// 2 to 23 in frame 3. In frame 4, look 2 is touched and look 24 arrives, so look 0 is the oldest
// but held and look 1 is evicted.
TEST_F(ModelCachesTest, TheLeastRecentlyUsedFreeLookMakesRoom) {
  std::shared_ptr<const BakedModel> pinned = caches_->buildPreviewModel(sex(), look(0));  // frame 1, held
  ASSERT_NE(pinned, nullptr);
  caches_->nextFrame();
  caches_->buildPreviewModel(sex(), look(1));  // frame 2, the oldest free look
  caches_->nextFrame();
  for (int32_t k = 2; k < 24; ++k) caches_->buildPreviewModel(sex(), look(k));  // frame 3
  ASSERT_EQ(caches_->previewCount(), 24u);
  // The count is read at a frame boundary so it can be compared with the one after the eviction.
  gfx::frame();
  const uint32_t buffers = gfx::recording().liveVertexBuffers;

  caches_->nextFrame();
  caches_->buildPreviewModel(sex(), look(2));  // used again in frame 4
  const auto newest = caches_->buildPreviewModel(sex(), look(24));
  EXPECT_NE(newest, nullptr);
  EXPECT_EQ(caches_->previewCount(), 24u);
  EXPECT_TRUE(caches_->holdsPreview(appearanceKey(sex().setupId, look(0)))) << "held by a caller";
  EXPECT_FALSE(caches_->holdsPreview(appearanceKey(sex().setupId, look(1)))) << "least recently used";
  EXPECT_TRUE(caches_->holdsPreview(appearanceKey(sex().setupId, look(2))));
  gfx::frame();
  EXPECT_EQ(gfx::recording().liveVertexBuffers, buffers) << "one released, one made";

  // Once the caller lets go the held look is free like any other.
  pinned.reset();
  caches_->nextFrame();
  caches_->buildPreviewModel(sex(), look(25));
  EXPECT_FALSE(caches_->holdsPreview(appearanceKey(sex().setupId, look(0))));
  EXPECT_EQ(caches_->previewCount(), 24u);
}

// All 26 looks are used in one frame, so none is evicted and the count goes past the bound. In the
// next frame, look 26 makes 27 entries, and the three least recently used are trimmed back to 24.
TEST_F(ModelCachesTest, LooksInUseThisFrameAreNeverEvicted) {
  for (int32_t k = 0; k < 26; ++k) EXPECT_NE(caches_->buildPreviewModel(sex(), look(k)), nullptr) << k;
  EXPECT_EQ(caches_->previewCount(), 26u);
  caches_->nextFrame();
  caches_->buildPreviewModel(sex(), look(26));
  EXPECT_EQ(caches_->previewCount(), 24u);
}

// The look is parsed from the JSON string and cached per remote id, so a later change to the
// string is ignored until forgetRemoteLooks is called.
TEST_F(ModelCachesTest, RemotePlayersShowTheirLookOrThePlayerModel) {
  RemotePlayer remote;
  remote.heritage = tables_.heritages[1].name;
  remote.sex = 1;
  remote.appearance = R"({"hair": 1, "skinShade": 0.25})";
  const auto model = caches_->remotePlayerModel(7, remote);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->name, "Preview");
  const RemoteLook* look = caches_->remoteLook(7);
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->appearance.hair, 1);
  EXPECT_EQ(look->appearance.skinShade, 0.25f);
  EXPECT_EQ(look->heritage, remote.heritage);

  // Read once per visit: a changed look shows after the stands are entered again.
  remote.appearance = R"({"hair": 0})";
  EXPECT_EQ(caches_->remotePlayerModel(7, remote), model);
  caches_->forgetRemoteLooks();
  // Each new bake starts a fresh frame because, as the crowd tests show, only one crowd bake is
  // allowed per frame.
  caches_->nextFrame();
  EXPECT_NE(caches_->remotePlayerModel(7, remote), model);
  ASSERT_NE(caches_->remoteLook(7), nullptr);
  EXPECT_EQ(caches_->remoteLook(7)->appearance.hair, 0);

  // Text that is not valid JSON keeps the default look, and an unknown heritage or an out-of-range
  // sex such as 9 falls back to the plain player model.
  RemotePlayer stranger;
  stranger.heritage = "Nobody";
  stranger.appearance = "not json";
  caches_->nextFrame();
  const auto player = caches_->remotePlayerModel(8, stranger);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->name, "Player");
  ASSERT_NE(caches_->remoteLook(8), nullptr);
  EXPECT_EQ(caches_->remoteLook(8)->appearance, Appearance{}) << "a broken look keeps the defaults";
  stranger.heritage = remote.heritage;
  stranger.sex = 9;
  caches_->nextFrame();
  EXPECT_EQ(caches_->remotePlayerModel(9, stranger)->name, "Player");
}

// The stands' crowd over a few frames: `players` asked for in order each frame.
class CrowdTest : public ModelCachesTest {
 protected:
  // Each variant is written into the pantsColor field of the appearance JSON, so equal variants
  // share a look and different ones do not.
  RemotePlayer remote(uint32_t id, int32_t variant) const {
    RemotePlayer player;
    player.id = id;
    player.heritage = tables_.heritages[0].name;
    player.appearance = R"({"pantsColor": )" + std::to_string(variant) + "}";
    return player;
  }
  void join(uint32_t id, int32_t variant) { players_[id] = remote(id, variant); }
  // One frame: the looks of those who left let go, then everyone drawn in the order of `order`.
  std::vector<std::shared_ptr<const BakedModel>> frame(const std::vector<uint32_t>& order) {
    // The new frame starts first. keepRemotePlayers then lets the looks of departed players go
    // before anyone is drawn, so their room counts for this frame's bake.
    caches_->nextFrame();
    caches_->keepRemotePlayers(players_);
    // The bake counter is sampled before drawing so the check below sees only this frame's bakes.
    const uint64_t bakes = caches_->crowdBakes();
    std::vector<std::shared_ptr<const BakedModel>> drawn;
    for (const uint32_t id : order) drawn.push_back(caches_->remotePlayerModel(id, players_.at(id)));
    EXPECT_LE(caches_->crowdBakes() - bakes, 1u) << "one bake a frame";
    // Ending the frame before returning lets tests read the recorded GPU counts at a frame
    // boundary.
    gfx::frame();
    return drawn;
  }
  // The player-cache entry for the first heritage's first gender. It is null until that plain
  // model has baked, and also when its bake failed.
  const BakedModel* plain() const {
    const CachedModel* entry = caches_->cachedPlayer(sex().setupId);
    return entry && entry->baked ? &entry->model : nullptr;
  }

  // The whole map goes to keepRemotePlayers each frame; erasing an id there is how a player
  // leaves.
  std::unordered_map<uint32_t, RemotePlayer> players_;
};

// A crowd arriving at once is not left invisible while its looks are baked one by one: each
// heritage and sex has its plain model baked before any further look.
TEST_F(CrowdTest, EveryoneIsDrawnOnceTheStandInsAreBaked) {
  // Gender 1 is given a creature setup so that sex 1 has a plain model of its own. caches_ sees
  // the change through its heritages pointer. Odd ids get sex 1 and even ids get sex 0.
  ASSERT_GE(tables_.heritages[0].genders.size(), 2u);
  ASSERT_FALSE(config_.creatures.empty());
  tables_.heritages[0].genders[1].setupId = config_.creatures[0].setup;  // a second stand-in
  std::vector<uint32_t> order;
  for (uint32_t id = 1; id <= 8; ++id) {
    join(id, static_cast<int32_t>(id));
    players_.at(id).sex = static_cast<uint8_t>(id % 2);
    order.push_back(id);
  }
  // The first sight, then a frame for each of the two stand-ins.
  std::vector<std::shared_ptr<const BakedModel>> drawn;
  for (int i = 0; i < 3; ++i) drawn = frame(order);
  for (size_t k = 0; k < order.size(); ++k) EXPECT_NE(drawn[k], nullptr) << "player " << order[k];
  // Then the looks go on, one a frame.
  const size_t looks = caches_->crowdLookCount();
  frame(order);
  EXPECT_EQ(caches_->crowdLookCount(), looks + 1);
}

// Trace for order 2, 3, 1: frame 1 bakes player 2's look and the others get null; frame 2 bakes
// the plain model, which 3 and 1 then show; frame 3 bakes player 3's look; frame 4 bakes player
// 1's. That makes four bakes in all.
TEST_F(CrowdTest, NewLooksAreBakedOneAFrameInTheOrderAsked) {
  for (uint32_t id = 1; id <= 3; ++id) join(id, static_cast<int32_t>(id));
  const std::vector<uint32_t> order = {2, 3, 1};
  auto drawn = frame(order);
  ASSERT_NE(drawn[0], nullptr) << caches_->lastError();
  EXPECT_EQ(drawn[0]->name, "Preview");
  EXPECT_EQ(drawn[1], nullptr) << "the frame's bake is spent: nothing to stand in yet";
  EXPECT_EQ(drawn[2], nullptr);
  drawn = frame(order);
  EXPECT_EQ(drawn[0]->name, "Preview");
  ASSERT_NE(plain(), nullptr) << "the stand-in comes first";
  EXPECT_EQ(drawn[1].get(), plain());
  EXPECT_EQ(drawn[2].get(), plain());
  drawn = frame(order);
  EXPECT_EQ(drawn[0]->name, "Preview");
  ASSERT_NE(drawn[1], nullptr);
  EXPECT_EQ(drawn[1]->name, "Preview");
  EXPECT_NE(drawn[1], drawn[0]);
  EXPECT_EQ(drawn[2].get(), plain());
  drawn = frame(order);
  ASSERT_NE(drawn[2], nullptr);
  EXPECT_EQ(drawn[2]->name, "Preview");
  EXPECT_EQ(caches_->crowdBakes(), 4u) << "three looks and the plain model";
  EXPECT_EQ(caches_->crowdLookCount(), 3u);
  frame(order);
  EXPECT_EQ(caches_->crowdBakes(), 4u) << "every look is shown: nothing more to bake";
}

TEST_F(CrowdTest, LooksBeyondTheLimitWaitWithThePlainModel) {
  // Only two looks may be held. Player 4 shares player 1's look, so player 3 is the one left on
  // the plain model.
  caches_->useCrowdLimits({.looks = 2});
  join(1, 1);
  join(2, 2);
  join(3, 3);
  join(4, 1);  // dressed as player 1
  const std::vector<uint32_t> order = {1, 2, 3, 4};
  std::vector<std::shared_ptr<const BakedModel>> drawn;
  for (int i = 0; i < 3; ++i) drawn = frame(order);
  EXPECT_EQ(caches_->crowdLookCount(), 2u);
  EXPECT_EQ(drawn[3], drawn[0]) << "a look shown already takes no more room";
  ASSERT_NE(plain(), nullptr);
  EXPECT_EQ(drawn[2].get(), plain()) << "no room: the plain model of the heritage and sex";
  EXPECT_GT(caches_->crowdLookBytes(), 0u);

  // Player 1 leaves: the look stays for player 4. Player 2 leaves: its room goes to player 3.
  players_.erase(1);
  // Player 4 still shows player 1's look, so both slots stay full and player 3 keeps the plain
  // model.
  drawn = frame({2, 3, 4});
  EXPECT_EQ(drawn[1].get(), plain());
  EXPECT_EQ(caches_->crowdLookCount(), 2u);
  players_.erase(2);
  // Player 2's departure frees a slot, and player 3's look bakes in this frame.
  drawn = frame({3, 4});
  ASSERT_NE(drawn[0], nullptr);
  EXPECT_EQ(drawn[0]->name, "Preview");
  EXPECT_EQ(caches_->crowdLookCount(), 2u);
  EXPECT_EQ(caches_->remoteLookCount(), 2u);

  // The look goes with the heritage the player shows now: one the tables do not know has none.
  players_.at(4).heritage = "Nobody";
  drawn = frame({3, 4});
  ASSERT_NE(drawn[1], nullptr);
  EXPECT_EQ(drawn[1]->name, "Player");
  EXPECT_EQ(caches_->crowdLookCount(), 1u) << "player 4's look was let go";
}

TEST_F(CrowdTest, TheLookBytesBoundTheCrowdToo) {
  // A one-byte bound admits the first look, as the count shows, and every later look waits on the
  // plain model.
  caches_->useCrowdLimits({.bytes = 1});
  join(1, 1);
  join(2, 2);
  for (int i = 0; i < 3; ++i) frame({1, 2});
  EXPECT_EQ(caches_->crowdLookCount(), 1u) << "the first look fills the bytes";
  const auto drawn = frame({1, 2});
  EXPECT_EQ(drawn[1].get(), plain());
}

TEST_F(CrowdTest, ACrowdBeyondThePreviewBoundShrinksBackOnceItLeaves) {
  // Two more players than the preview bound, and crowd + 1 frames, give one bake per look plus one
  // for the plain model.
  const size_t crowd = ModelCaches::kPreviewLooks + 2;
  std::vector<uint32_t> order;
  for (uint32_t id = 1; id <= crowd; ++id) {
    join(id, static_cast<int32_t>(id));
    order.push_back(id);
  }
  for (size_t i = 0; i <= crowd; ++i) frame(order);  // every look and the plain model
  EXPECT_EQ(caches_->crowdLookCount(), crowd);
  EXPECT_EQ(caches_->previewCount(), crowd) << "looks shown are never evicted";
  const uint32_t buffers = gfx::recording().liveVertexBuffers;

  players_.clear();
  // Once the crowd has gone, the two entries over the bound are evicted and their vertex buffers
  // are freed.
  frame({});
  EXPECT_EQ(caches_->previewCount(), ModelCaches::kPreviewLooks);
  EXPECT_EQ(gfx::recording().liveVertexBuffers, buffers - 2);
}

// A crowd that keeps changing holds what its present players show, and gives everything back
// (looks, their decoded images and colours, GPU objects) once they are gone.
TEST_F(CrowdTest, PlayersWhoLeaveTakeTheirLooksAlong) {
  // Baselines are taken after a frame boundary; the palette and variant-image counts must return
  // to them each frame.
  caches_->useCrowdLimits({.looks = 4});
  gfx::frame();
  const size_t palettes = cache_->addedPaletteCount();
  const size_t images = cache_->variantImageCount();
  const uint32_t buffers = gfx::recording().liveVertexBuffers;
  size_t mostPreviews = 0;
  uint32_t mostBuffers = 0;
  uint32_t next = 1;
  for (int round = 0; round < 60; ++round) {
    // Six players at a time, one leaving and one joining each frame, every one dressed anew.
    while (players_.size() < 6) {
      join(next, static_cast<int32_t>(next));
      ++next;
    }
    std::vector<uint32_t> order;
    for (const auto& [id, player] : players_) order.push_back(id);
    std::sort(order.begin(), order.end());
    frame(order);
    // Which sorted position leaves cycles with the round number, so departures come from every
    // part of the crowd.
    players_.erase(order[static_cast<size_t>(round) % order.size()]);
    EXPECT_LE(caches_->crowdLookCount(), 4u);
    EXPECT_EQ(cache_->addedPaletteCount(), palettes) << "a look's colours serve its bake only";
    EXPECT_EQ(cache_->variantImageCount(), images);
    mostPreviews = std::max(mostPreviews, caches_->previewCount());
    mostBuffers = std::max(mostBuffers, gfx::recording().liveVertexBuffers);
  }
  // More than 24 bakes means the preview cache filled and had to evict during the run.
  EXPECT_GT(caches_->crowdBakes(), 24u) << "enough looks came and went to fill the preview cache";
  EXPECT_LE(mostPreviews, ModelCaches::kPreviewLooks);
  // At most the baseline plus one buffer per bounded preview and one for the plain model.
  EXPECT_LE(mostBuffers, buffers + ModelCaches::kPreviewLooks + 1) << "the looks and the plain model";

  players_.clear();
  frame({});
  EXPECT_EQ(caches_->remoteLookCount(), 0u);
  EXPECT_EQ(caches_->crowdLookCount(), 0u);
  EXPECT_EQ(caches_->crowdLookBytes(), 0u);
  EXPECT_LE(caches_->previewCount(), ModelCaches::kPreviewLooks);
  // Each cached model keeps one vertex buffer; evicted looks gave theirs back.
  EXPECT_EQ(gfx::recording().liveVertexBuffers, buffers + caches_->previewCount() + caches_->playerCount());
}

}  // namespace
}  // namespace ve

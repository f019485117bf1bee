// The shell's model caches over the generated sample archives and the recording graphics back
// end: each look baked once (failures too), the player fallback, clothing tables, the bounded
// preview cache, remote players' looks and the footprint callable.
#include "app/model_caches.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/legacy/legacy_tables.hpp"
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

namespace ve {
namespace {

constexpr uint32_t kTree = 0x02000D01;     // a static prop: no motion table
constexpr uint32_t kMissing = 0x02FFFFFF;  // in no archive
constexpr uint32_t kCapTable = 0x10000101;

class ModelCachesTest : public ::testing::Test {
 protected:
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
    ASSERT_TRUE(renderer_.init(nullptr, 64, 64, &error, gfx::BackendType::Recording)) << error;
    ASSERT_TRUE(models_.init());
    caches_ = std::make_unique<ModelCaches>(ModelCacheSources{.datSet = set_.get(),
                                                              .cache = cache_.get(),
                                                              .motionIndex = index_.get(),
                                                              .renderer = &models_,
                                                              .config = &config_,
                                                              .heritages = &tables_.heritages});
  }
  void TearDown() override {
    if (caches_) caches_->releaseAll();
    models_.shutdown();
    renderer_.shutdown();
  }

  const SexCG& sex() const { return tables_.heritages[0].genders[0]; }
  static Appearance look(int32_t variant) {
    Appearance a;
    a.pantsColor = variant;  // any value makes another key
    return a;
  }
  static bool uploaded(const BakedModel& model) {
    return gfx::isValid(model.vertexBuffer) && gfx::isValid(model.indexBuffer) &&
           gfx::isValid(model.layerTexture) && gfx::isValid(model.animTexture);
  }

  GameConfig config_;
  std::unique_ptr<DatSet> set_;
  std::unique_ptr<DatCache> cache_;
  std::unique_ptr<MotionIndex> index_;
  LegacyTables tables_;
  Renderer renderer_;
  ModelRenderer models_;
  std::unique_ptr<ModelCaches> caches_;
};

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

TEST_F(ModelCachesTest, ASetupThatCannotBeBakedGetsTheDefaultPlayerUnderItsOwnKey) {
  const BakedModel* model = caches_->buildPlayerModel(kTree);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->setupId, config_.player.setup);
  EXPECT_NE(caches_->cachedPlayer(kTree), nullptr);
  EXPECT_EQ(caches_->cachedPlayer(config_.player.setup), nullptr);
  // The fallback is a whole bake of its own: every slot points into its clip list.
  for (int32_t slot : model->clipSlots) EXPECT_LT(slot, static_cast<int32_t>(model->animation.clips.size()));
  EXPECT_EQ(model->animation.rowCount * model->animation.partCount * kFloatsPerPartRow,
            model->animation.rows.size());
  EXPECT_TRUE(uploaded(*model));
  caches_->clearLastError();
  EXPECT_EQ(caches_->buildPlayerModel(kTree), model);
  EXPECT_EQ(caches_->lastError(), "") << "asking again bakes nothing";
}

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
  biome.interactables.lifestone.id = 0x02000B03;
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

  b.heritage = "Nobody";
  EXPECT_EQ(caches_->previewForCharacter(b), nullptr);
  b.heritage = a.heritage;
  for (int32_t gender : {-1, 2}) {
    b.gender = gender;
    EXPECT_EQ(caches_->previewForCharacter(b), nullptr) << gender;
  }
}

TEST_F(ModelCachesTest, TheLeastRecentlyUsedFreeLookMakesRoom) {
  std::shared_ptr<const BakedModel> pinned = caches_->buildPreviewModel(sex(), look(0));  // frame 1, held
  ASSERT_NE(pinned, nullptr);
  caches_->nextFrame();
  caches_->buildPreviewModel(sex(), look(1));  // frame 2, the oldest free look
  caches_->nextFrame();
  for (int32_t k = 2; k < 24; ++k) caches_->buildPreviewModel(sex(), look(k));  // frame 3
  ASSERT_EQ(caches_->previewCount(), 24u);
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

TEST_F(ModelCachesTest, LooksInUseThisFrameAreNeverEvicted) {
  for (int32_t k = 0; k < 26; ++k) EXPECT_NE(caches_->buildPreviewModel(sex(), look(k)), nullptr) << k;
  EXPECT_EQ(caches_->previewCount(), 26u);
  caches_->nextFrame();
  caches_->buildPreviewModel(sex(), look(26));
  EXPECT_EQ(caches_->previewCount(), 24u);
}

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
  EXPECT_NE(caches_->remotePlayerModel(7, remote), model);
  ASSERT_NE(caches_->remoteLook(7), nullptr);
  EXPECT_EQ(caches_->remoteLook(7)->appearance.hair, 0);

  RemotePlayer stranger;
  stranger.heritage = "Nobody";
  stranger.appearance = "not json";
  const auto player = caches_->remotePlayerModel(8, stranger);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->name, "Player");
  ASSERT_NE(caches_->remoteLook(8), nullptr);
  EXPECT_EQ(caches_->remoteLook(8)->appearance, Appearance{}) << "a broken look keeps the defaults";
  stranger.heritage = remote.heritage;
  stranger.sex = 9;
  EXPECT_EQ(caches_->remotePlayerModel(9, stranger)->name, "Player");
}

}  // namespace
}  // namespace ve

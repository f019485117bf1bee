// The stands' crowd as the shell draws it, over the real lobby link and a scripted Pit server on
// loopback: the nearest players get their looks first, one bake a frame, and a crowd that keeps
// coming and going holds a bounded set of looks and gives every one back once it has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/lobby_link.hpp"
#include "platform/gfx_recording.hpp"
#include "tests/app/shell_world.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/pit_test_peer.hpp"

namespace ve {
namespace {

constexpr uint32_t kCrowdSession = 43;
constexpr double kCrowdFrameSeconds = 1.0 / 60.0;
constexpr size_t kCrowdSize = 8;
constexpr size_t kCrowdLookLimit = 3;

class StandsCrowdTest : public ::testing::Test {
 protected:
  StandsCrowdTest() : peer_(kCrowdSession, test::testSessionKey()) {}

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(world_.buildOnSampleSet(nullptr, error)) << error;
    ASSERT_FALSE(world_.tables.heritages.empty());
    world_.shell.context.objects.lobbyLink = &link_;
    world_.caches->useCrowdLimits({.looks = kCrowdLookLimit});
    CharacterRecord ann;
    ann.id = 3;
    ann.name = "Ann";
    ann.heritage = world_.tables.heritages[0].name;
    world_.shell.enterPit(ann, world_.clock);
    ASSERT_TRUE(world_.shell.inStands());

    // Offline the stands open no link: it is opened here on the scripted server.
    const uint32_t generation = link_.beginSessionRequest(ann.id, world_.clock);
    link_.handleSessionReply(generation, test::sessionAnswer(peer_.sessionReplyBody()), {"127.0.0.1", 9001},
                             world_.clock);
    for (int i = 0; i < 20 && link_.state != LinkState::Connected; ++i) frame();
    ASSERT_EQ(link_.state, LinkState::Connected) << link_.error;
  }

  void TearDown() override { link_.close(); }

  // One frame of the stands: what the server has queued arrives, the link's part, then the scene
  // drawn with the crowd.
  void frame() {
    if (peer_.flush(world_.clock) > 0 && link_.socket) link_.socket->waitReadable(1000);
    world_.shell.pit.updateStands(world_.clock);
    peer_.poll(world_.clock, 0);
    const uint64_t bakes = world_.caches->crowdBakes();
    world_.frame(kCrowdFrameSeconds);
    EXPECT_LE(world_.caches->crowdBakes() - bakes, 1u) << "one bake a frame";
    world_.caches->nextFrame();
  }

  // A player `distance` metres from this one, dressed in a look of their own.
  void join(uint32_t id, float distance) {
    const std::string look = R"({"pantsColor": )" + std::to_string(id) + "}";
    peer_.sendReliable(
        MsgKind::PlayerJoined,
        test::encodePlayerJoined({id, 0, "P" + std::to_string(id), world_.tables.heritages[0].name, look}));
    distances_.emplace_back(id, distance);
  }
  void leave(uint32_t id) {
    peer_.sendReliable(MsgKind::PlayerLeft, test::encodePlayerLeft(id));
    std::erase_if(distances_, [id](const auto& entry) { return entry.first == id; });
  }
  // Everyone present stands on a line away from this player.
  void sendPositions() {
    std::vector<PositionEntry> entries;
    for (const auto& [id, distance] : distances_) {
      LobbyState state;
      state.x = world_.simulation->playerX + distance;
      state.y = world_.simulation->playerZ;
      state.z = world_.simulation->playerY;
      entries.push_back({id, state});
    }
    peer_.sendUnreliable(MsgKind::Positions, test::encodePositions(entries));
  }
  bool showsOwnLook(uint32_t id) const {
    const RemoteLook* look = world_.caches->remoteLook(id);
    return look && look->model;
  }

  test::ShellWorld world_;
  test::PitTestPeer peer_;
  LobbyLink link_;
  std::vector<std::pair<uint32_t, float>> distances_;
};

TEST_F(StandsCrowdTest, TheNearestGetTheirLooksFirst) {
  // Joined farthest first, so neither the order of joining nor the ids favour the nearest.
  for (uint32_t k = 0; k < kCrowdSize; ++k) join(10 + k, 3.0f + 2.0f * static_cast<float>(kCrowdSize - 1 - k));
  for (int i = 0; i < 12; ++i) {
    sendPositions();
    frame();
  }
  ASSERT_EQ(link_.players.size(), kCrowdSize);
  EXPECT_EQ(world_.caches->crowdLookCount(), kCrowdLookLimit);
  for (const auto& [id, distance] : distances_)
    EXPECT_EQ(showsOwnLook(id), distance < 3.0f + 2.0f * kCrowdLookLimit) << id;
  EXPECT_EQ(world_.caches->remoteLookCount(), kCrowdSize);
}

TEST_F(StandsCrowdTest, AChurningCrowdHoldsBoundedLooksAndGivesThemBack) {
  for (int i = 0; i < 2; ++i) frame();
  const size_t palettes = world_.cache->addedPaletteCount();
  const size_t images = world_.cache->variantImageCount();
  const size_t previews = world_.caches->previewCount();
  const size_t players = world_.caches->playerCount();
  const uint32_t buffers = gfx::recording().liveVertexBuffers;

  uint32_t next = 100;
  for (uint32_t k = 0; k < kCrowdSize; ++k) join(next++, 3.0f + static_cast<float>(k));
  size_t mostLooks = 0, mostRemote = 0, mostPreviews = 0;
  for (int i = 0; i < 40; ++i) {
    // Every other frame the nearest player leaves and a newcomer in a new look takes the place.
    if (i % 2 == 1) {
      const auto [id, distance] =
          *std::min_element(distances_.begin(), distances_.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
      leave(id);
      join(next++, distance);
    }
    sendPositions();
    frame();
    mostLooks = std::max(mostLooks, world_.caches->crowdLookCount());
    mostRemote = std::max(mostRemote, world_.caches->remoteLookCount());
    mostPreviews = std::max(mostPreviews, world_.caches->previewCount());
    EXPECT_EQ(world_.cache->addedPaletteCount(), palettes) << "a look's colours serve its bake only";
    EXPECT_EQ(world_.cache->variantImageCount(), images);
  }
  EXPECT_GE(world_.caches->crowdBakes(), 20u) << "most newcomers were shown in their own look";
  EXPECT_EQ(mostLooks, kCrowdLookLimit);
  EXPECT_EQ(mostRemote, kCrowdSize) << "a player who left is forgotten";
  EXPECT_LE(mostPreviews, ModelCaches::kPreviewLooks);

  for (const auto& [id, distance] : std::vector(distances_)) leave(id);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_TRUE(link_.players.empty());
  EXPECT_EQ(world_.caches->remoteLookCount(), 0u);
  EXPECT_EQ(world_.caches->crowdLookCount(), 0u);
  EXPECT_EQ(world_.caches->crowdLookBytes(), 0u);
  // What stays is the preview cache's bound of free looks and the plain model; every model
  // evicted gave its GPU objects back (each cached model has one vertex buffer).
  EXPECT_LE(world_.caches->previewCount(), ModelCaches::kPreviewLooks);
  EXPECT_EQ(gfx::recording().liveVertexBuffers,
            buffers + (world_.caches->previewCount() - previews) + (world_.caches->playerCount() - players));

  // Leaving the stands lets go of the crowd's looks too.
  for (uint32_t k = 0; k < 2; ++k) join(next++, 3.0f + static_cast<float>(k));
  for (int i = 0; i < 4; ++i) {
    sendPositions();
    frame();
  }
  EXPECT_EQ(world_.caches->crowdLookCount(), 2u);
  world_.shell.leavePit();
  EXPECT_EQ(world_.caches->remoteLookCount(), 0u);
  EXPECT_EQ(world_.caches->crowdLookCount(), 0u);
}

}  // namespace
}  // namespace ve

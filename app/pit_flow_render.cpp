// The figures of the Pit stands: the other players, and the fighters of a bout being watched.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/model_animation.hpp"
#include "app/model_caches.hpp"
#include "app/pit_flow.hpp"
#include "net/lobby_link.hpp"
#include "platform/clock.hpp"
#include "render/model_renderer.hpp"

namespace ve {

namespace {

// These are bit masks, tested against both remote-player sample flags and fighter flags.
constexpr uint8_t kAirborne = 1;
constexpr uint8_t kHiddenFighter = 4;

}  // namespace

bool PitFlow::sampleWatchedBout(double now, BoutSnapshot& bout) const {
  const LobbyLink* link = context_.objects.lobbyLink;
  // The output is reset first, so on false the caller is left holding an empty snapshot. The
  // checks short-circuit in order, and sampling happens last.
  bout = BoutSnapshot{};
  return link && link->showBout && link->hasFreshSnapshot(now) && link->sampleBout(now, bout);
}

void PitFlow::renderStandsFigures(const BoutSnapshot* bout, double now) {
  const LobbyLink* link = context_.objects.lobbyLink;
  ModelCaches* caches = context_.objects.modelCaches;
  const ModelRenderer* models = context_.objects.modelRenderer;
  // Nothing is drawn unless the link, the model caches and the renderer are all present.
  if (!link || !caches || !models) return;

  caches->keepRemotePlayers(link->players);
  const auto isFighter = [&](uint32_t id) {
    // A player id of 0 never matches a fighter. Without a watched bout, nobody counts as one.
    return bout && id != 0 && (bout->fighters[0].playerId == id || bout->fighters[1].playerId == id);
  };

  // Nearest first: the looks a frame may bake go to the players closest to this one.
  const P2 self = session_.playerGround();
  standsFigures_.clear();
  for (const auto& [id, player] : link->players) {
    if (isFighter(id)) continue;
    StandsFigure figure;
    figure.id = id;
    figure.player = &player;
    // Players whose pose cannot be sampled at `now` are left out.
    if (!link->samplePlayer(player, now, figure.pose)) continue;
    // The pose's y is compared with the player's ground z, because both are the ground plane's
    // second axis.
    figure.distance = std::hypot(figure.pose.x - self.x, figure.pose.y - self.z);
    standsFigures_.push_back(figure);
  }
  std::sort(standsFigures_.begin(), standsFigures_.end(), [](const StandsFigure& a, const StandsFigure& b) {
    // Ties in distance are ordered by id, so the order stays the same from frame to frame.
    return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
  });
  // The watched bout's fighters are drawn before any of the crowd.
  if (bout) drawFighters(*bout, now);

  for (const StandsFigure& figure : standsFigures_) {
    const RemotePlayer& player = *figure.player;
    const PlayerPose& pose = figure.pose;
    // The pose's flags are the later sample's; the newest stands for it.
    const bool airborne = !player.samples.empty() && (player.samples.back().flags & kAirborne) != 0;
    const std::shared_ptr<const BakedModel> model = caches->remotePlayerModel(figure.id, player);
    advanceModelAnimation(*models, figureInstances_, now, model.get(), pose.x, pose.y, pose.z, pose.heading,
                          pose.speed, airborne);
  }
}

void PitFlow::drawFighters(const BoutSnapshot& bout, double now) {
  const LobbyLink* link = context_.objects.lobbyLink;
  ModelCaches* caches = context_.objects.modelCaches;
  const ModelRenderer* models = context_.objects.modelRenderer;

  // own is -1 outside a bout, so both fighters are drawn. In a bout, this player's side is
  // skipped, and so is any fighter flagged hidden.
  const int own = link->inBout ? (link->mySide != 0 ? 1 : 0) : -1;
  for (int f = 0; f < 2; ++f) {
    const FighterState& fighter = bout.fighters[static_cast<size_t>(f)];
    if (f == own || (fighter.flags & kHiddenFighter) != 0) continue;
    std::shared_ptr<const BakedModel> model;
    const BakedModel* drawn = nullptr;
    // A fighter whose nonzero id is a known player is drawn with that player's cached looks. Any
    // other fighter gets a model built from the bout's clone heritage and sex.
    if (const auto known = link->players.find(fighter.playerId);
        fighter.playerId != 0 && known != link->players.end()) {
      model = caches->remotePlayerModel(fighter.playerId, known->second);
      drawn = model.get();
    } else {
      drawn = caches->buildPlayerModel(
          firstUsableHeritageSetup(link->boutInfo.cloneHeritage, link->boutInfo.cloneSex));
    }
    advanceModelAnimation(*models, figureInstances_, now, drawn, fighter.x, fighter.y, fighter.z,
                          fighter.heading, fighter.speed, (fighter.flags & kAirborne) != 0);
  }
}

}  // namespace ve

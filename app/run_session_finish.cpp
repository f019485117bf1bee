// The end of a horde run: the rewards that survive go into the character with the run's
// statistics, the build reached is kept for the Pit when the rules allow it, the roster gets
// the character back, and the run is posted to the service. A Pit bout's end: its record and
// reward.
#include "app/menu_flow.hpp"
#include "app/run_session.hpp"
#include "gamedata/build_validation.hpp"
#include "gamedata/character_json.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/clone_snapshot_json.hpp"
#include "gamedata/run_result.hpp"
#include "net/server_api.hpp"
#include "net/service_requests.hpp"

namespace ve {

void RunSession::finishRun() {
  if (runFinished_ || !run_ || !runCharacterRef_) return;
  runFinished_ = true;
  // The previous run's line must not stand beside this run's rewards.
  resultNote_.clear();
  const GameConfig& config = *context_.objects.gameConfig;
  const ProgressionRules& rules = *context_.objects.rules;
  const Run& run = *run_;

  bankedRewards_ = run.keptOnDeath();
  runCharacter_.addLoot(bankedRewards_);
  const bool victory = run.state == kRunWon;
  const bool bossKilled = run.bossSpawned && !run.bossActive;
  runCharacter_.runs += 1;
  if (victory) runCharacter_.victories += 1;
  if (bossKilled) runCharacter_.bossKills += 1;
  runCharacter_.totalKills += static_cast<uint32_t>(run.kills);
  runCharacter_.bestSeconds = std::max(runCharacter_.bestSeconds, run.seconds);
  runCharacter_.pyreals = std::max<int64_t>(0, runCharacter_.pyreals - run.pyrealsSpent);

  RunResult result{.characterId = runCharacter_.id,
                   .seed = runSeed_,
                   .seconds = run.seconds,
                   .kills = static_cast<uint32_t>(run.kills),
                   .level = run.level,
                   .victory = victory,
                   .bossKilled = bossKilled,
                   .loot = bankedRewards_,
                   .build = {},
                   .pyrealsSpent = run.pyrealsSpent};

  std::string rejection;
  if (runCharacter_.id != 0) {
    const CloneSnapshot snapshot = makeCloneSnapshot(kLocalPlayerId, runCharacter_, run.stats,
                                                     run.abilityLevels, run.level, config.abilities);
    const std::vector<Heritage>& heritages = context_.objects.legacyTables->heritages;
    if (validateBuild(snapshot, config, rules, heritages.empty() ? nullptr : &heritages, &rejection)) {
      runCharacter_.lastBuild = readKeptBuild(cloneSnapshotToJson(snapshot));
      result.build = runCharacter_.lastBuild.text();
      rejection.clear();
    } else {
      rejection = "Build not kept for the Pit: " + rejection;
      resultNote_ = rejection;
    }
  }

  menus_.storeCharacter(runCharacter_);

  ServerApi* api = context_.objects.serverApi;
  if (!api || runCharacter_.id == 0) return;
  resultNote_ = "Saving the run on the server...";
  // A rejected build stays the run's last word once the service has answered.
  menus_.requestSent();
  const int32_t level = run.level;
  enqueueRequest(*api, postRunRequest(runCharacter_.id, runResultToJson(result)),
                 [this, level, rejection](const ApiReply& reply) {
                   onRunSaved(reply, level);
                   if (!rejection.empty() && resultNote_.rfind("Run saved.", 0) == 0) resultNote_ = rejection;
                 });
}

void RunSession::onRunSaved(const ApiReply& reply, int32_t level) {
  menus_.replyArrived();
  if (answered2xx(reply) && !reply.characters.empty()) {
    menus_.storeCharacter(reply.characters.front());
    resultNote_ = "Run saved. Your Pit build is level " + std::to_string(level) + ".";
    return;
  }
  if (refused2xx(reply)) {  // the service saved it; only its answer did not read
    resultNote_ = "The run was saved, but the server's answer could not be read: " + reply.error;
  } else {
    resultNote_ =
        "The server did not accept this run: " + (reply.error.empty() ? "unknown error" : reply.error);
  }
  menus_.resyncRoster();
}

std::optional<RunSession::BoutFinish> RunSession::finishBout(int32_t opponentLevel) {
  if (runFinished_ || !run_ || !runCharacterRef_) return std::nullopt;
  runFinished_ = true;
  BoutFinish finish;
  finish.victory = run_->state == kRunWon;
  if (finish.victory)
    ++runCharacter_.pitWins;
  else
    ++runCharacter_.pitLosses;

  finish.reward =
      runCharacter_.rollPitReward(*context_.objects.rules, finish.victory, opponentLevel, runSeed_);
  runCharacter_.pyreals += finish.reward.pyreals;
  if (finish.reward.itemWcid != 0) runCharacter_.collection.insert(finish.reward.itemWcid);
  menus_.storeCharacter(runCharacter_);
  return finish;
}

}  // namespace ve

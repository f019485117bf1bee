// The end of a horde run: the rewards that survive go into the character with the run's
// statistics, the build reached is kept for the Pit when the rules allow it, the roster gets
// the character back, and the run is posted to the service.
#include "app/shell.hpp"

#include "gamedata/build_validation.hpp"
#include "gamedata/character_json.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/clone_snapshot_json.hpp"
#include "gamedata/run_result.hpp"
#include "net/server_api.hpp"
#include "net/service_requests.hpp"

namespace ve {

void Shell::finishRun() {
  if (runFinished || !run || !runCharacterRef) return;
  runFinished = true;
  // The previous run's line must not stand beside this run's rewards.
  resultNote.clear();
  const GameConfig& config = *objects.gameConfig;
  const ProgressionRules& rules = *objects.rules;

  bankedRewards = run->keptOnDeath();
  runCharacter.addLoot(bankedRewards);
  const bool victory = run->state == kRunWon;
  const bool bossKilled = run->bossSpawned && !run->bossActive;
  runCharacter.runs += 1;
  if (victory) runCharacter.victories += 1;
  if (bossKilled) runCharacter.bossKills += 1;
  runCharacter.totalKills += static_cast<uint32_t>(run->kills);
  runCharacter.bestSeconds = std::max(runCharacter.bestSeconds, run->seconds);
  runCharacter.pyreals = std::max<int64_t>(0, runCharacter.pyreals - run->pyrealsSpent);

  RunResult result{.characterId = runCharacter.id,
                   .seed = runSeed,
                   .seconds = run->seconds,
                   .kills = static_cast<uint32_t>(run->kills),
                   .level = run->level,
                   .victory = victory,
                   .bossKilled = bossKilled,
                   .loot = bankedRewards,
                   .build = {},
                   .pyrealsSpent = run->pyrealsSpent};

  std::string rejection;
  if (runCharacter.id != 0) {
    const CloneSnapshot snapshot =
        makeCloneSnapshot(playerId, runCharacter, run->stats, run->abilityLevels, run->level, config.abilities);
    const std::vector<Heritage>& heritages = objects.legacyTables->heritages;
    if (validateBuild(snapshot, config, rules, heritages.empty() ? nullptr : &heritages, &rejection)) {
      runCharacter.lastBuild = cloneSnapshotToJson(snapshot);
      result.build = runCharacter.lastBuild;
      rejection.clear();
    } else {
      rejection = "Build not kept for the Pit: " + rejection;
      resultNote = rejection;
    }
  }

  putCharacter(roster, runCharacter);

  ServerApi* api = objects.serverApi;
  if (!api || runCharacter.id == 0) return;
  resultNote = "Saving the run on the server...";
  // A rejected build stays the run's last word once the service has answered.
  ++hub.pending;
  const int32_t level = run->level;
  enqueueRequest(*api, postRunRequest(runCharacter.id, runResultToJson(result)),
                 [this, level, rejection](const ApiReply& reply) {
                   onRunSaved(reply, level);
                   if (!rejection.empty() && resultNote.rfind("Run saved.", 0) == 0) resultNote = rejection;
                 });
}

void Shell::onRunSaved(const ApiReply& reply, int32_t level) {
  if (hub.pending > 0) --hub.pending;
  CharacterRecord saved;
  if (answered2xx(reply) && parseCharacterRecord(reply.body, saved)) {
    putCharacter(roster, saved);
    resultNote = "Run saved. Your Pit build is level " + std::to_string(level) + ".";
    return;
  }
  resultNote = "The server did not accept this run: " + (reply.error.empty() ? "unknown error" : reply.error);
  hub.resync(hubData);
}

}  // namespace ve

// The Pit flows: entering and leaving the stands, bouts played here against a clone, their
// results, and the lobby link's part of every frame.
#include "app/pit_flow.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/menu_flow.hpp"
#include "app/model_caches.hpp"
#include "app/run_start.hpp"
#include "ui/pit/pit_texts.hpp"
#include "ui/run/results_panel.hpp"
#include "app/run_session.hpp"
#include "app/seeds.hpp"
#include "app/stands_map.hpp"
#include "gamedata/build_validation.hpp"
#include "gamedata/character_build.hpp"
#include "net/lobby_link.hpp"
#include "platform/saturating_cast.hpp"
#include "run/map_generation.hpp"

namespace ve {
namespace {

// A bearing that varies between visits, drawn from the time handed in (seconds).
float entryBearing(double now) { return standsAngle(saturatingCast<uint64_t>(now * 1e9)); }

}  // namespace

// The point sits at radius r from the map's centre along the bearing. Each coordinate is clamped
// into [0, size - 0.001], so a radius past the map edge still lands inside it, strictly below
// size. For example, with size 64 and r 20, angle 0 gives (52, 32).
void PitFlow::placeOnFirstTier(float angle) {
  const MapData& map = session_.map();
  const float c = static_cast<float>(map.size) * 0.5f;
  const float r = standsEntryRadius(colosseum_);
  const float hi = static_cast<float>(map.size) - 0.001f;
  session_.placePlayer(std::clamp(c + r * std::cos(angle), 0.0f, hi), std::clamp(c + r * std::sin(angle), 0.0f, hi));
}

// Any negative sex or missing legacy tables go straight to the default Setup. An entry whose name
// matches but whose list is too short, or whose id at that index is zero, is passed over, and the
// search goes on through later entries.
uint32_t PitFlow::firstUsableHeritageSetup(const std::string& heritage, int32_t sex) const {
  const ShellObjects& objects = context_.objects;
  if (objects.legacyTables && sex >= 0) {
    for (const Heritage& h : objects.legacyTables->heritages) {
      if (h.name != heritage || static_cast<size_t>(sex) >= h.genderSetups.size()) continue;
      if (const uint32_t id = h.genderSetups[static_cast<size_t>(sex)]; id != 0) return id;
    }
  }
  return objects.gameConfig->player.setup;
}

void PitFlow::enterPit(const CharacterRecord& character, double now) {
  const ShellObjects& objects = context_.objects;
  // The character is installed first. The stands map is then swapped in before newRun, because the
  // setup copied below is read back from the session.
  session_.beginWith(character, session_.seed());
  session_.useMap(buildStandsMap(colosseum_, context_.sceneFootprints()));

  const CharacterRecord& played = session_.character();
  const ProgressionRules& progression = *objects.rules;
  const float c = static_cast<float>(colosseum_.size) * 0.5f;
  RunSetup setup = session_.setup();
  // The stands and a bout keep the unscaled timeline.
  fillCharacterSetup(setup, 7, 1.0f, played, progression);
  setup.stats = deriveStats(played, progression);
  // The setup is a copy of the session's last one, so bout fields are reset here. pitBout 0 and
  // stands 1 mark the run as the stands, and clearing the ability levels and restarting at level 1
  // keeps a previous run's progress from carrying over.
  setup.pitBout = 0;
  setup.stands = 1;
  setup.arenaCentre = {c, c};
  setup.standsRadius = 0.6f + colosseum_.arenaRadius;
  setup.abilityLevels.clear();
  setup.startLevel = 1;
  // The second argument is the slot a bout fills from the god launch option. The stands always
  // pass true.
  session_.newRun(std::move(setup), true);

  // The bearing is drawn once and given both to the placement and to showRun, so both use the same
  // direction.
  const float angle = entryBearing(now);
  placeOnFirstTier(angle);
  session_.choosePlayerModel(firstUsableHeritageSetup(played.heritage, played.gender));

  session_.useStandsCamera();
  if (objects.modelCaches) objects.modelCaches->forgetRemoteLooks();
  // The stands never end like a run.
  session_.showRun(true, &angle);
  // wasInBout_ is reset so that followNetworkedBout does not read the first stands frame as the
  // end of a bout.
  boardOpen_ = false;
  wasInBout_ = false;

  // Without a server API there is no connection to make, and the stands stay offline.
  if (objects.serverApi && objects.lobbyLink) objects.lobbyLink->connect(*objects.serverApi, played.id, now);
}

void PitFlow::leavePit() {
  if (context_.objects.lobbyLink) context_.objects.lobbyLink->close();
  // The crowd's looks go with the crowd.
  if (context_.objects.modelCaches) context_.objects.modelCaches->forgetRemoteLooks();
  // The pending challenge is dropped. Otherwise updateStands would send it at the next visit's
  // first Connected frame.
  challengeTarget_.clear();
  boardOpen_ = false;
  // This undoes the stands camera that enterPit switched to.
  session_.restoreRunCamera();
}

void PitFlow::returnToStands(double now) {
  const P2 at = session_.playerGround();
  const float c = static_cast<float>(session_.map().size) * 0.5f;
  const float dx = at.x - c;
  const float dz = at.z - c;
  // When the player stands more than 1 unit from the centre, their own bearing is kept. For
  // example, at (40, 32) with centre 32, dx is 8 and dz is 0, which gives angle 0. Nearer the
  // centre, atan2 would be unstable, so a bearing is drawn from the time.
  const float angle = dx * dx + dz * dz > 1.0f ? std::atan2(dz, dx) : entryBearing(now);
  placeOnFirstTier(angle);
}

CloneSnapshot PitFlow::pitBuildSnapshot(const CharacterRecord& character) const {
  const ShellObjects& objects = context_.objects;
  const GameConfig& config = *objects.gameConfig;
  const ProgressionRules& progression = *objects.rules;
  const std::string playerId = kLocalPlayerId;
  CloneSnapshot build;
  bool kept = false;
  // A stored build is reused only after its identity fields are overwritten with the local ids and
  // it passes validateBuild. The heritage list is passed only when it is non-empty.
  if (const CloneSnapshot* read = character.lastBuild.snapshot()) {
    build = *read;
    build.schemaVersion = 2;
    build.playerId = playerId;
    build.characterId = character.id;
    build.id = cloneId(playerId, character.id);
    build.name = character.name;
    const std::vector<Heritage>* heritages = objects.legacyTables && !objects.legacyTables->heritages.empty()
                                                 ? &objects.legacyTables->heritages
                                                 : nullptr;
    kept = validateBuild(build, config, progression, heritages, nullptr);
  }
  // With no stored build, or one that fails validation, the snapshot is rebuilt from the
  // character.
  if (!kept) build = characterToCloneSnapshot(playerId, character, config.abilities, progression);
  // In both paths the equipment, item levels and win/loss record come from the character, so a
  // stored build never carries stale gear or an old record.
  build.equipped = character.equipped;
  build.itemLevels = equippedItemLevels(character);
  build.wins = character.pitWins;
  build.losses = character.pitLosses;
  return build;
}

void PitFlow::startPitBout(const CharacterRecord& character, const CloneSnapshot& opponent, uint64_t seed) {
  const ShellObjects& objects = context_.objects;
  const GameConfig& config = *objects.gameConfig;
  const ProgressionRules& progression = *objects.rules;
  session_.beginWith(character, seed);
  // The opponent is kept for finishPitBout, and the previous bout's report lines are cleared.
  boutOpponent_ = opponent;
  pitReportLines_.clear();

  // The timestamp is taken before generation and handed to useMap together with the map.
  const auto generationStart = std::chrono::steady_clock::now();
  session_.useMap(generateMap(MapRequest{seed, kMapKindPitArena}, *objects.biome, context_.sceneFootprints()),
                  &generationStart);

  const CharacterRecord& played = session_.character();
  const CloneSnapshot build = pitBuildSnapshot(played);
  RunSetup setup = session_.setup();
  fillCharacterSetup(setup, seed, 1.0f, played, progression);
  // The stats, ability levels and start level come from the build snapshot, not directly from the
  // character.
  setup.stats = snapshotStats(build, progression);
  setup.pitBout = 1;
  setup.opponent = opponent;
  setup.pyreals = 0;
  setup.stands = 0;
  setup.pit = pitTuning_;
  setup.difficulty = menus_.pitDifficulty();
  setup.abilityLevels = snapshotAbilityLevels(build, config);
  setup.startLevel = build.level;
  const float half = static_cast<float>(session_.map().size) * 0.5f;
  setup.arenaCentre = {half, half};

  // The clone's Setup is chosen from the opponent's heritage only when the setup has a clone model
  // slot.
  if (setup.cloneModelSlot >= 0)
    session_.useCloneSetup(firstUsableHeritageSetup(opponent.heritage, opponent.gender));

  const LaunchOptions* options = objects.options;
  const bool skip = options && options->skipTo >= 0.0f;
  // With a skipTo option of zero or more, the run starts from the skipped clock instead of 0.
  session_.newRun(std::move(setup), options && options->god, skip ? context_.skippedClock(1.0f) : 0.0f);

  session_.choosePlayerModel(firstUsableHeritageSetup(played.heritage, played.gender));
  session_.showRun(false);
}

void PitFlow::finishPitBout() {
  const std::optional<RunSession::BoutFinish> finish = session_.finishBout(boutOpponent_.level);
  // When the session reports no finish, no rewards are banked and no report is shown.
  if (!finish) return;
  pitResultMessage(finish->victory, boutOpponent_.name, boutOpponent_.level, finish->reward.pyreals,
                   finish->reward.itemWcid);
}

void PitFlow::pitResultMessage(bool victory, const std::string& opponentName, int32_t opponentLevel,
                               int32_t pyreals, uint32_t item) {
  RunRewards rewards;
  // An item id of 0 adds no item, yet the rewards are still banked.
  if (item != 0) rewards.items.push_back(item);
  session_.bankRewards(std::move(rewards));
  pitReportLines_ = {pitResultLine(victory, opponentName, opponentLevel, pyreals)};
  // The reward-chest line is added only when the item id resolves to a definition.
  if (const ItemDef* def = context_.objects.rules->findItem(item))
    pitReportLines_.push_back("Reward chest: " + def->name);
  menus_.showPitReport(pitReportLines_, item, victory);
}

void PitFlow::drainLobbyMessages() {
  LobbyLink* link = context_.objects.lobbyLink;
  if (!link) return;
  std::vector<StatusEntry>& status = context_.statusList;
  // Each queue is popped from the front until it is empty, so every toast and result becomes one
  // 6-second status line exactly once.
  for (; !link->toasts.empty(); link->toasts.pop_front()) pushStatus(status, link->toasts.front(), 6.0f);
  for (; !link->results.empty(); link->results.pop_front())
    pushStatus(status, boutResultMessage(link->results.front()), 6.0f);
}

void PitFlow::updateStands(double now) {
  LobbyLink* link = context_.objects.lobbyLink;
  if (!link) return;
  // The link is updated first, so the Connected check below sees this frame's state.
  link->update(now, session_.lobbyState());

  std::vector<StatusEntry>& status = context_.statusList;
  // A waiting challenge is sent on the first Connected frame and then cleared, so it goes out
  // once.
  if (!challengeTarget_.empty() && link->state == LinkState::Connected) {
    challengeClone(challengeTarget_);
    challengeTarget_.clear();
  }
  for (; !link->boutStarts.empty(); link->boutStarts.pop_front())
    pushStatus(status, boutStartMessage(link->boutStarts.front()), 3.0f);
  // Each outcome gives a 7-second status line, an optional reward-chest line and the report. With
  // a server API, the roster is then resynced.
  for (; !link->outcomes.empty(); link->outcomes.pop_front()) {
    const BoutOutcome& outcome = link->outcomes.front();
    const std::string message = boutOutcomeMessage(outcome);
    pushStatus(status, message, 7.0f);
    if (const ItemDef* def = context_.objects.rules->findItem(outcome.rewardItem))
      pushStatus(status, "Reward chest: " + def->name, 7.0f);
    menus_.showPitReport({message}, outcome.rewardItem, outcome.victory != 0);
    // The character's pyreals and items changed on the service.
    if (context_.objects.serverApi) menus_.resyncRoster();
  }
}

void PitFlow::challengeClone(const std::string& cloneId) {
  if (LobbyLink* link = context_.objects.lobbyLink)
    link->challenge(cloneId, static_cast<unsigned>(clampedDifficulty(menus_.pitDifficulty())));
}

void PitFlow::followNetworkedBout(P2 move, bool jump, double now) {
  LobbyLink* link = context_.objects.lobbyLink;
  const bool inBout = link && link->inBout;
  // When no bout is on, or there is no link, the player is held in the stands.
  session_.holdInStands(!inBout);
  if (inBout) {
    link->input.moveX = move.x;
    // The ground plane's second axis, move.z, is sent as moveY.
    link->input.moveY = move.z;
    link->input.jump = jump ? 1 : 0;
    const BoutSnapshot* latest = link->latestSnapshot();
    // The pull is applied only when the latest snapshot belongs to this player's bout. A nonzero
    // mySide selects fighter 1, otherwise fighter 0.
    if (latest && latest->bout == link->myBout) {
      const FighterState& own = latest->fighters[link->mySide != 0 ? 1 : 0];
      session_.pullPlayerToward(own.x, own.y);
    }
  }
  // Only the frame on which a bout ends sends the player back to the tiers.
  if (wasInBout_ && !inBout) returnToStands(now);
  wasInBout_ = inBout;
}

bool PitFlow::boutReturnDue() const {
  const Run* run = session_.run();
  // Only pit bout runs can return. The timing itself is left to pitBoutReturnDue.
  return run && run->setup.pitBout && pitBoutReturnDue(run->state, session_.finished(), session_.pacing().endSeconds);
}

PitEntry PitFlow::startPitFromLaunchOptions() {
  const LaunchOptions& options = *context_.objects.options;
  const CharacterRecord* character = menus_.selectOrMakeTester();
  // The difficulty is set before the early return, so it applies even when no bout starts.
  menus_.setPitDifficulty(clampedDifficulty(options.difficulty));
  if (!character || botClones_.empty()) return PitEntry::None;
  // For example, pit 5 with 3 bot clones picks clone 2.
  const size_t opponent = static_cast<size_t>(options.pit) % botClones_.size();
  startPitBout(*character, botClones_[opponent], session_.seed());
  return PitEntry::Bout;
}

PitEntry PitFlow::challengeFromHub(double now) {
  const CharacterRecord* character = menus_.selectedCharacter();
  if (!character) return PitEntry::None;
  // Online, the stands are entered and the hub's opponent waits to be challenged once the link
  // connects. Offline, a local bout starts with a seed salted from the session's seed.
  if (context_.objects.serverApi) {
    enterPit(*character, now);
    challengeTarget_ = menus_.pitOpponent().id;
    return PitEntry::Stands;
  }
  startPitBout(*character, menus_.pitOpponent(), menuSeed(session_.seed(), kBoutSeedSalt));
  return PitEntry::Bout;
}

PitEntry PitFlow::enterLobbyFromHub(double now) {
  const CharacterRecord* character = menus_.selectedCharacter();
  if (!character) return PitEntry::None;
  enterPit(*character, now);
  return PitEntry::Stands;
}

bool PitFlow::autoEnterLobby(bool rosterLoaded, double now) {
  const LaunchOptions* options = context_.objects.options;
  if (!options || !options->lobby || lobbyOnce_ || !rosterLoaded) return false;
  const CharacterRecord* first = menus_.selectFirst();
  if (!first) return false;
  // The once-flag is set only after a first character exists, so a call without one can try again
  // later.
  lobbyOnce_ = true;
  enterPit(*first, now);
  challengeTarget_ = options->challenge;
  return true;
}

}  // namespace ve

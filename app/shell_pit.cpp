// The Pit flows of the shell: entering and leaving the stands, bouts played here against a
// clone, their results, and the lobby link's part of every frame.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/camera_control.hpp"
#include "app/creature_models.hpp"
#include "app/pit_texts.hpp"
#include "app/results_panel.hpp"
#include "app/seeds.hpp"
#include "app/shell.hpp"
#include "app/stands_map.hpp"
#include "gamedata/build_validation.hpp"
#include "gamedata/character_build.hpp"
#include "gamedata/clone_snapshot_json.hpp"
#include "gamedata/shop.hpp"
#include "net/lobby_link.hpp"
#include "net/server_api.hpp"
#include "platform/clock.hpp"
#include "app/model_caches.hpp"
#include "render/arena_scene.hpp"
#include "render/baked_model.hpp"
#include "render/model_renderer.hpp"
#include "render/skinned_baking.hpp"
#include "run/map_generation.hpp"
#include "run/simulation.hpp"

namespace ve {

namespace {

// This is the collision radius given to the clone's animation info.
constexpr float kCloneRadius = 0.5f;

// Where on the stands map a bearing from its centre meets the first tread's outer edge.
void placeOnFirstTier(Shell& shell, float angle) {
  Simulation& sim = *shell.objects.simulation;
  // c is the map's centre. The point is clamped just inside the map so that heightAt stays in
  // range. For example, a size of 64, a radius of 20 and an angle of 0 give x = 52 and z = 32.
  const float c = static_cast<float>(shell.worldMap.size) * 0.5f;
  const float r = standsEntryRadius(shell.colosseum);
  const float hi = static_cast<float>(shell.worldMap.size) - 0.001f;
  const float x = std::clamp(c + r * std::cos(angle), 0.0f, hi);
  const float z = std::clamp(c + r * std::sin(angle), 0.0f, hi);
  // The previous positions are set too, so interpolation does not slide the player from the old
  // spot.
  sim.playerX = sim.playerPrevX = x;
  sim.playerZ = sim.playerPrevZ = z;
  sim.playerY = sim.playerPrevY = shell.worldMap.heightAt(x, z);
}

// Rebakes the clone slot for another Setup; a failed bake keeps the old model and id.
void useCloneSetup(Shell& shell, uint32_t setupId) {
  // A slot below zero, or one past the creature models, means there is no clone slot to rebake.
  const int32_t slot = shell.runSetup.cloneModelSlot;
  RunModels& models = shell.runModels;
  if (slot < 0 || static_cast<size_t>(slot) >= models.creatureModels.size()) return;
  // When the same setup is already baked, nothing is done.
  if (setupId == models.cloneModelSetup) return;
  if (!shell.objects.datCache || !shell.objects.motionIndex) return;
  BakedModel baked;
  if (!bakeSkinnedModel(*shell.objects.datCache, *shell.objects.motionIndex, setupId, "Clone", baked, nullptr,
                        kMotionCastSpell, false, nullptr)) {
    return;
  }
  BakedModel& held = models.creatureModels[static_cast<size_t>(slot)];
  // Destroyed after the frame that may still draw the old model.
  releaseModelGpu(held);
  held = std::move(baked);
  if (shell.objects.modelRenderer) shell.objects.modelRenderer->upload(held);
  models.cloneModelSetup = setupId;
  Simulation* sim = shell.objects.simulation;
  // The slot's enemy animation info is rebuilt from the new model, so its motion and radius match
  // what is drawn.
  if (sim && static_cast<size_t>(slot) < sim->enemyAnims.size())
    sim->enemyAnims[static_cast<size_t>(slot)] = animInfoOf(held, kCloneRadius);
}

// What the stands and a bout share in the setup: one fixed step of time per tick, the
// character's loadout and gear, and none of a horde map's chests, lifestones or shrines.
void fillPitSetup(RunSetup& setup, uint64_t seed, const CharacterRecord& character, const ProgressionRules& rules) {
  setup.seed = seed;
  setup.timelineScale = 1.0f;
  // The loadout and gear bonuses are derived from the character's record under the rules.
  setup.loadout = buildLoadout(character, rules);
  setup.bonuses = equipmentBonuses(character, rules);
  setup.chests.clear();
  setup.lifestones.clear();
  setup.shrines.clear();
}

}  // namespace

// Heritages are scanned by name. The first one whose table reaches this sex index with a nonzero
// setup gives the result, and short tables and zero entries are skipped. Without tables, with a
// negative sex or with no match, the config's player setup is returned.
uint32_t Shell::firstUsableHeritageSetup(const std::string& heritage, int32_t sex) const {
  if (objects.legacyTables && sex >= 0) {
    for (const Heritage& h : objects.legacyTables->heritages) {
      if (h.name != heritage || static_cast<size_t>(sex) >= h.genderSetups.size()) continue;
      if (const uint32_t id = h.genderSetups[static_cast<size_t>(sex)]; id != 0) return id;
    }
  }
  return objects.gameConfig->player.setup;
}

void Shell::enterPit(CharacterRecord& character) {
  // The run works on a copy, and runCharacterRef points at that copy, not at the roster entry
  // passed in.
  runCharacter = character;
  runCharacterRef = &runCharacter;

  worldMap = buildStandsMap(colosseum, sceneFootprints());
  if (ArenaScene* scene = objects.scene) scene->buildFromMap(worldMap);
  Simulation& sim = *objects.simulation;
  sim.impulseX = sim.impulseZ = 0.0f;
  sim.frozen = false;
  sim.setMap(&worldMap);

  const ProgressionRules& progression = *objects.rules;
  const float c = static_cast<float>(colosseum.size) * 0.5f;
  // The stands always use seed 7, whatever the launch seed.
  fillPitSetup(runSetup, 7, runCharacter, progression);
  runSetup.stats = deriveStats(runCharacter, progression);
  runSetup.pitBout = 0;
  runSetup.stands = 1;
  runSetup.arenaCentre = {c, c};
  // The stands radius is the colosseum's arena radius plus 0.6.
  runSetup.standsRadius = 0.6f + colosseum.arenaRadius;
  runSetup.abilityLevels.clear();
  runSetup.startLevel = 1;
  auto stands = std::make_unique<Run>(*objects.gameConfig, sim, runSetup);
  run = std::move(stands);
  // The player cannot die in the stands; a bout instead follows the launch option.
  run->god = 1;

  // The entry bearing comes from the clock, so entries can land at different points on the tier.
  // The camera's yaw takes the same bearing.
  const float angle = standsAngle(nowNanoseconds());
  placeOnFirstTier(*this, angle);
  choosePlayerModel(firstUsableHeritageSetup(runCharacter.heritage, runCharacter.gender));

  CameraSettings& camera = objects.gameConfig->camera;
  // The camera settings in force are saved and replaced by the lobby's limits; leavePit restores
  // them.
  savedCamera = camera;
  camera.distance = camera.lobby.distance;
  camera.pitch = camera.lobby.pitch;
  camera.minDistance = camera.lobby.minDistance;
  camera.maxDistance = camera.lobby.maxDistance;
  camera.minPitch = camera.lobby.minPitch;
  camera.maxPitch = camera.lobby.maxPitch;
  runCamera.yaw = angle;
  applyCameraSettings(camera, runCamera, true);

  if (objects.modelCaches) objects.modelCaches->forgetRemoteLooks();
  cameraSnap = true;
  loop.inRun = true;
  loop.inStands = true;
  runFinished = true;  // the stands never end like a run
  bankedRewards = {};
  boardOpen = false;
  wasInBout = false;

  // The lobby link connects only when there is a server client.
  if (objects.serverApi && objects.lobbyLink) objects.lobbyLink->connect(*objects.serverApi, runCharacter.id);
}

void Shell::leavePit() {
  if (objects.lobbyLink) objects.lobbyLink->close();
  challengeTarget.clear();
  boardOpen = false;
  CameraSettings& camera = objects.gameConfig->camera;
  // The current lobby block is kept across the restore, so the saved copy does not overwrite the
  // lobby values.
  const CameraSettings::Lobby lobby = camera.lobby;
  camera = savedCamera;
  camera.lobby = lobby;
  applyCameraSettings(camera, runCamera, true);
  loop.inStands = false;
  loop.inRun = false;
}

void Shell::returnToStands() {
  const Simulation& sim = *objects.simulation;
  const float c = static_cast<float>(worldMap.size) * 0.5f;
  const float dx = sim.playerX - c;
  const float dz = sim.playerZ - c;
  // A player more than one unit from the centre keeps their bearing. For example, dx 3 and dz 4
  // give 25 > 1 and the bearing atan2(4, 3). Nearer the centre, where that bearing means little,
  // the clock picks one.
  const float angle = dx * dx + dz * dz > 1.0f ? std::atan2(dz, dx) : standsAngle(nowNanoseconds());
  placeOnFirstTier(*this, angle);
}

// Starts from the character's last kept build when it parses and still validates. Its identity
// fields are restamped from this player and character, with an id such as "local:5". Otherwise a
// fresh snapshot is made from the character. Either way, the equipped items, their levels and the
// Pit record always come from the character as it is now.
CloneSnapshot Shell::pitBuildSnapshot(const CharacterRecord& character) const {
  const GameConfig& config = *objects.gameConfig;
  const ProgressionRules& progression = *objects.rules;
  CloneSnapshot build;
  bool kept = false;
  if (!character.lastBuild.empty() && parseCloneSnapshot(character.lastBuild, build)) {
    build.schemaVersion = 2;
    build.playerId = playerId;
    build.characterId = character.id;
    build.id = playerId + ":" + std::to_string(character.id);
    build.name = character.name;
    const std::vector<Heritage>* heritages =
        objects.legacyTables && !objects.legacyTables->heritages.empty() ? &objects.legacyTables->heritages
                                                                           : nullptr;
    kept = validateBuild(build, config, progression, heritages, nullptr);
  }
  if (!kept) build = characterToCloneSnapshot(playerId, character, config.abilities, progression);
  build.equipped = character.equipped;
  // Each item level starts at zero and is filled per slot. Empty slots (wcid 0) and items without
  // a recorded level stay zero.
  build.itemLevels.fill(0);
  for (size_t slot = 0; slot < build.equipped.size(); ++slot) {
    const uint32_t wcid = build.equipped[slot];
    if (wcid == 0) continue;
    if (const auto level = character.itemLevels.find(wcid); level != character.itemLevels.end())
      build.itemLevels[slot] = level->second;
  }
  build.wins = character.pitWins;
  build.losses = character.pitLosses;
  return build;
}

void Shell::startPitBout(CharacterRecord& character, const CloneSnapshot& opponent, uint64_t seed) {
  const GameConfig& config = *objects.gameConfig;
  const ProgressionRules& progression = *objects.rules;
  runSeed = seed;
  runCharacter = character;
  runCharacterRef = &runCharacter;
  boutOpponent = opponent;
  pitReportLines.clear();

  const uint64_t genStart = nowNanoseconds();
  worldMap = generateMap(MapRequest{seed, kMapKindPitArena}, *objects.biome, sceneFootprints());
  if (ArenaScene* scene = objects.scene) scene->buildFromMap(worldMap);
  // Nanoseconds times 1e-6 give milliseconds; for example, 2,500,000 ns gives 2.5.
  mapGenMs = static_cast<double>(nowNanoseconds() - genStart) * 1e-6;

  Simulation& sim = *objects.simulation;
  sim.impulseX = sim.impulseZ = 0.0f;
  sim.frozen = false;
  sim.setMap(&worldMap);

  const CloneSnapshot build = pitBuildSnapshot(runCharacter);
  fillPitSetup(runSetup, seed, runCharacter, progression);
  // Stats, ability levels and start level come from the build snapshot, so a kept build is played
  // at its own level.
  runSetup.stats = snapshotStats(build, progression);
  runSetup.pitBout = 1;
  runSetup.opponent = opponent;
  // A bout starts with no pyreals, whatever the character holds.
  runSetup.pyreals = 0;
  runSetup.stands = 0;
  runSetup.pit = pitTuning;
  runSetup.difficulty = hub.pitDifficulty;
  runSetup.abilityLevels = snapshotAbilityLevels(build, config);
  runSetup.startLevel = build.level;
  const float half = static_cast<float>(worldMap.size) * 0.5f;
  runSetup.arenaCentre = {half, half};

  // The clone slot is rebaked to the opponent's heritage and sex. A failed bake leaves the
  // previous clone's look.
  if (runSetup.cloneModelSlot >= 0) useCloneSetup(*this, firstUsableHeritageSetup(opponent.heritage, opponent.gender));

  auto bout = std::make_unique<Run>(config, sim, runSetup);
  run = std::move(bout);
  const LaunchOptions* options = objects.options;
  run->god = options && options->god ? 1 : 0;
  // The skip clock only moves the bout's clock forward. Its scale of 1 matches the timeline scale
  // from fillPitSetup.
  if (options && options->skipTo >= 0.0f) run->seconds = std::max(run->seconds, skippedClock(1.0f));

  choosePlayerModel(firstUsableHeritageSetup(runCharacter.heritage, runCharacter.gender));

  loop.inRun = true;
  // Unlike the stands, a bout can end, so finishPitBout goes through once.
  runFinished = false;
  bankedRewards = {};
  loop.endSeconds = loop.dyingSeconds = 0.0f;
  applyCameraSettings(objects.gameConfig->camera, runCamera, true);
  cameraSnap = true;
}

void Shell::finishPitBout() {
  // The runFinished guard counts each bout's result only once.
  if (runFinished || !run || !runCharacterRef) return;
  runFinished = true;
  const bool victory = run->state == kRunWon;
  if (victory) ++runCharacter.pitWins;
  else ++runCharacter.pitLosses;

  // The reward is rolled from the rules, the result, the opponent's level and the bout's seed.
  const PitReward reward = runCharacter.rollPitReward(*objects.rules, victory, boutOpponent.level, runSeed);
  runCharacter.pyreals += reward.pyreals;
  if (reward.itemWcid != 0) runCharacter.collection.insert(reward.itemWcid);

  putCharacter(roster, runCharacter);

  // Banks the reward item for the results panel and copies the report lines to the hub.
  pitResultMessage(victory, boutOpponent.name, boutOpponent.level, reward.pyreals, reward.itemWcid);
}

void Shell::pitResultMessage(bool victory, const std::string& opponentName, int32_t opponentLevel,
                             int32_t pyreals, uint32_t item) {
  bankedRewards = {};
  if (item != 0) bankedRewards.items.push_back(item);
  pitReportLines = {pitResultLine(victory, opponentName, opponentLevel, pyreals)};
  // The chest line is added only when the rules know the item.
  if (const ItemDef* def = objects.rules->findItem(item)) pitReportLines.push_back("Reward chest: " + def->name);
  hub.lastPitReport = pitReportLines;
  hub.lastPitRewardItem = item;
  hub.lastPitWon = victory;
}

void Shell::drainLobbyMessages() {
  LobbyLink* link = objects.lobbyLink;
  if (!link) return;
  // Each queue is drained front to back, and each message stays in the status list for six
  // seconds.
  for (; !link->toasts.empty(); link->toasts.pop_front()) pushStatus(statusList, link->toasts.front(), 6.0f);
  for (; !link->results.empty(); link->results.pop_front())
    pushStatus(statusList, boutResultMessage(link->results.front()), 6.0f);
}

LobbyState Shell::lobbyState() const {
  const Simulation& sim = *objects.simulation;
  LobbyState state;
  state.x = sim.playerX;
  // The lobby's y takes the simulation's z and its z the height. Speed is sent only in animation
  // state 2, and flag 1 marks a player off the ground.
  state.y = sim.playerZ;
  state.z = sim.playerY;
  state.heading = sim.playerFacing;
  state.speed = sim.playerAnimState == 2 ? sim.moveSpeed : 0.0f;
  state.flags = sim.grounded ? 0 : 1;
  return state;
}

void Shell::updateStands(double now) {
  LobbyLink* link = objects.lobbyLink;
  if (!link) return;
  link->update(now, lobbyState());

  // A waiting challenge is sent once the link is connected, then cleared. Its difficulty is
  // clamped to 0 to 2.
  if (!challengeTarget.empty() && link->state == LinkState::Connected) {
    link->challenge(challengeTarget, static_cast<unsigned>(std::clamp(hub.pitDifficulty, 0, 2)));
    challengeTarget.clear();
  }
  for (; !link->boutStarts.empty(); link->boutStarts.pop_front())
    pushStatus(statusList, boutStartMessage(link->boutStarts.front()), 3.0f);
  // Each outcome posts its message and, when the rules know the reward item, a chest line. The
  // hub's last report follows the newest outcome.
  for (; !link->outcomes.empty(); link->outcomes.pop_front()) {
    const BoutOutcome& outcome = link->outcomes.front();
    const std::string message = boutOutcomeMessage(outcome);
    pushStatus(statusList, message, 7.0f);
    if (const ItemDef* def = objects.rules->findItem(outcome.rewardItem))
      pushStatus(statusList, "Reward chest: " + def->name, 7.0f);
    hub.lastPitReport = {message};
    hub.lastPitRewardItem = outcome.rewardItem;
    hub.lastPitWon = outcome.victory != 0;
    // The character's pyreals and items changed on the service.
    if (objects.serverApi) hub.resync(hubData);
  }
}

void Shell::followNetworkedBout(P2 move, bool jump) {
  LobbyLink* link = objects.lobbyLink;
  const bool inBout = link && link->inBout;
  // The stands barrier stays up except during a networked bout.
  if (run) run->standsBarrier = inBout ? 0 : 1;
  if (inBout) {
    link->input.moveX = move.x;
    link->input.moveY = move.z;
    link->input.jump = jump ? 1 : 0;
    const BoutSnapshot* latest = link->latestSnapshot();
    // Only snapshots of this player's own bout correct the position. Side 0 reads the first
    // fighter, and any other side the second.
    if (latest && latest->bout == link->myBout) {
      const FighterState& own = latest->fighters[link->mySide != 0 ? 1 : 0];
      Simulation& sim = *objects.simulation;
      const float dx = own.x - sim.playerX;
      const float dz = own.y - sim.playerZ;
      // A gap of more than 3 units (9 squared) snaps the player to the service's position. A
      // smaller gap closes by 8% a frame; for example, 2 units off moves 0.16 units this frame.
      if (dx * dx + dz * dz > 9.0f) {
        sim.playerX = sim.playerPrevX = own.x;
        sim.playerZ = sim.playerPrevZ = own.y;
        sim.playerY = sim.playerPrevY = worldMap.heightAt(own.x, own.y);
      } else {
        sim.playerX += 0.08f * dx;
        sim.playerZ += 0.08f * dz;
      }
    }
  }
  // When a bout has just ended, the player is put back on the first tier.
  if (wasInBout && !inBout) returnToStands();
  wasInBout = inBout;
}

void Shell::returnFromPitBout() {
  // This applies only to a local bout that is still in the run view.
  if (!run || !run->setup.pitBout || !loop.inRun) return;
  if (pitBoutReturnDue(run->state, runFinished, loop.endSeconds)) {
    loop.inRun = false;
    // Tab 3 is the hub's Pit tab, the one that the "pit" launch option opens.
    hub.tab = 3;
  }
}

void Shell::startPitFromLaunchOptions() {
  const LaunchOptions& options = *objects.options;
  // A launch straight into a bout needs a character, so an empty roster gets a tester with id 1.
  if (roster.empty()) {
    CharacterRecord tester = makeCharacter("Tester");
    tester.id = 1;
    roster.push_back(std::move(tester));
  }
  if (hub.selected < 0) hub.selected = 0;
  hub.pitDifficulty = std::clamp(options.difficulty, 0, 2);
  CharacterRecord* character = hub.selectedCharacter(hubData);
  if (!character || botClones.empty()) return;
  // The opponent index wraps; for example, pit 5 with 3 clones picks clone 2.
  const size_t opponent = static_cast<size_t>(options.pit) % botClones.size();
  startPitBout(*character, botClones[opponent], runSeed);
}

void Shell::challengeFromHub() {
  CharacterRecord* character = hub.selectedCharacter(hubData);
  if (!character) return;
  // Online, the challenge goes through the lobby: the player enters the stands, and updateStands
  // sends the target once the link connects. Offline, the bout is played here against the hub's
  // chosen opponent.
  if (objects.serverApi) {
    enterPit(*character);
    challengeTarget = hub.pitOpponent.id;
    return;
  }
  startPitBout(*character, hub.pitOpponent, menuSeed(runSeed, kBoutSeedSalt));
}

void Shell::enterLobbyFromHub() {
  if (CharacterRecord* character = hub.selectedCharacter(hubData)) enterPit(*character);
}

bool Shell::autoEnterLobby(bool rosterLoaded) {
  const LaunchOptions* options = objects.options;
  // This happens at most once per shell: it needs the lobby launch option, a loaded roster and at
  // least one character. It enters with the first character and takes the launch option's
  // challenge target.
  if (!options || !options->lobby || lobbyOnce || !rosterLoaded || roster.empty()) return false;
  lobbyOnce = true;
  hub.selected = 0;
  enterPit(roster.front());
  challengeTarget = options->challenge;
  return true;
}

}  // namespace ve

// The real program online, on the sample set: it resumes a remembered login against the loopback
// game service, enters the Pit stands, sees another player there, challenges them and follows the
// bout that a scripted Pit server runs, down to its outcome.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "app/stands_map.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "gamedata/game_config.hpp"
#include "net/http_transport.hpp"
#include "net/pit_messages.hpp"
#include "net/saved_login.hpp"
#include "net/server_config.hpp"
#include "net/service_requests.hpp"
#include "platform/clock.hpp"
#include "platform/file_io.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/pit_test_peer.hpp"
#include "tests/support/process.hpp"
#include "tests/support/sample_archives.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"

namespace ve {
namespace {

using Json = nlohmann::json;

// libcurl's trusted roots on this system; the program has no other.
constexpr const char* kSystemRoots = "/etc/ssl/certs/ca-certificates.crt";
constexpr const char* kUnshare = "/usr/bin/unshare";
constexpr uint32_t kSession = 57;
constexpr uint32_t kRivalPlayer = 7;
constexpr uint32_t kEntry = 41;  // the challenge's queue entry and its bout
constexpr uint32_t kPyreals = 120;
// Once the script is done the program is stopped, so nothing here waits on the wall clock but
// the bound on a script that never ends.
constexpr double kScriptBoundSeconds = 240.0;
// This player's fighter walks round the arena for this long, then stands.
constexpr double kWalkSeconds = 0.5;
constexpr float kStandsPi = std::numbers::pi_v<float>;

// The launcher arguments that run a command in a private mount namespace where the system's
// trusted roots are replaced by `roots`; empty, with the reason in `why`, when no such namespace
// can be made here (a root one first, else one owned by a user namespace).
std::vector<std::string> privateRootsLauncher(const std::filesystem::path& roots, std::string& why) {
  const std::string script = std::string("mount --bind \"$1\" ") + kSystemRoots + " && shift && exec \"$@\"";
  if (!std::filesystem::exists(kUnshare) || !std::filesystem::exists(kSystemRoots)) {
    why = std::string("needs ") + kUnshare + " and " + kSystemRoots;
    return {};
  }
  for (const std::vector<std::string>& flags : {std::vector<std::string>{"-m"}, {"-r", "-m"}}) {
    std::vector<std::string> launcher = flags;
    launcher.insert(launcher.end(), {"--propagation", "private", "sh", "-c", script, "sh", roots.string()});
    test::ProcessOptions probe;
    probe.args = launcher;
    probe.args.insert(probe.args.end(), {"cmp", "-s", roots.string(), kSystemRoots});
    probe.timeoutSeconds = 20.0;
    const test::ProcessResult result = test::runProcess(kUnshare, probe);
    if (result.exitCode == 0) return launcher;
    why += "unshare";
    for (const std::string& flag : flags) why += " " + flag;
    why += ": exit " + std::to_string(result.exitCode) + " " + result.err + "; ";
  }
  return {};
}

// One request to the service as the game makes it, trusting the service's certificate; the
// reply's JSON body (null when there is none).
Json call(const HttpTransport& http, std::string method, std::string path, std::string body,
          const std::string& token = {}) {
  HttpRequest request{std::move(method), std::move(path), std::move(body), {}};
  if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
  const HttpResult result = http(request);
  EXPECT_TRUE(result.ok && result.status >= 200 && result.status <= 299)
      << request.path << ": " << result.status << " " << result.error << " " << result.body;
  return Json::parse(result.body, nullptr, false);
}

// An account's login reply and its first character.
struct Player {
  Json login;
  Json character;
};

Player makePlayer(test::TestService& service, const HttpTransport& http, const std::string& username,
                  const std::string& name, const std::string& heritage, bool remember) {
  service.addAccount(username, "pw");
  Player player;
  player.login = call(http, "POST", "/v1/login",
                      Json{{"username", username}, {"password", "pw"}, {"remember", remember}}.dump());
  const ServiceRequest create = createCharacterRequest("War Mage", 0, heritage, name);
  player.character = call(http, create.method, create.path, create.body, player.login.value("token", ""));
  return player;
}

float bearing(float x, float y, float centre) { return std::atan2(y - centre, x - centre); }

// A fighter on the arena floor out of 100 health.
FighterState fighter(uint32_t playerId, float x, float y, float heading, float speed, float health,
                     float mana, float maxMana) {
  FighterState f;
  f.playerId = playerId;
  f.x = x;
  f.y = y;
  f.heading = heading;
  f.speed = speed;
  f.health = health;
  f.maxHealth = 100.0f;
  f.mana = mana;
  f.maxMana = maxMana;
  return f;
}

// True when the program asked for its roster at or after the request numbered `from`.
bool rosterFetchedSince(const std::vector<test::RecordedRequest>& requests, size_t from) {
  for (size_t i = from; i < requests.size(); ++i)
    if (requests[i].method == "GET" && requests[i].target == "/v1/characters") return true;
  return false;
}

// What the scripted Pit server has seen and done while the program runs.
struct Script {
  size_t handled = 0;  // received messages looked at so far
  int64_t helloCharacter = -1;
  std::vector<LobbyState> lobbyStates;
  std::string challengedClone;
  uint8_t challengedSkill = 255;
  double boutStart = 0.0;
  size_t boutInputs = 0;
  size_t inputsAfterWalk = 0;           // once this player's fighter stood still
  size_t lobbyStatesWhileFighting = 0;  // between its first bout input and the outcome
  uint32_t tick = 0;
  double nextSnapshot = 0.0;
  double nextPositions = 0.0;
  bool outcomeSent = false;
  size_t requestsBeforeOutcome = 0;
  size_t lobbyStatesBeforeOutcome = 0;
  bool stopSent = false;
};

TEST(PitStandsProgram, OnlineItSeesAnotherPlayerChallengesAndSeesTheOutcome) {
  std::string error;
  const std::filesystem::path archives = test::sampleArchives(VE_SAMPLE_EXE, &error);
  ASSERT_FALSE(archives.empty()) << error;
  GameConfig config;
  ASSERT_TRUE(loadGameConfig(VE_SOURCE_DIR "/data", config, &error)) << error;
  ColosseumSettings colosseum;
  ASSERT_TRUE(loadColosseumSettings(VE_SOURCE_DIR "/data", colosseum, &error)) << error;
  ASSERT_FALSE(config.abilities.empty());

  test::PitTestPeer peer(kSession, test::testSessionKey());
  test::TestServiceOptions serviceOptions;
  serviceOptions.gamePort = peer.port();
  serviceOptions.sessionKey = test::testSessionKeyHex();
  serviceOptions.sessionId = kSession;
  test::TestService service(serviceOptions);

  // The program trusts the system's roots only: it runs where those are the system's plus the
  // service's own certificate, in a mount namespace of its own.
  test::TempFolder work;
  test::TempFolder save;
  std::string systemRoots, serviceCertificate;
  ASSERT_TRUE(readWholeFile(kSystemRoots, systemRoots, &error)) << error;
  ASSERT_TRUE(readWholeFile(service.certificateFile(), serviceCertificate, &error)) << error;
  const std::filesystem::path roots = work.write("roots.pem", systemRoots + "\n" + serviceCertificate);
  std::string why;
  const std::vector<std::string> launcher = privateRootsLauncher(roots, why);
  if (launcher.empty()) GTEST_SKIP() << "no private mount namespace for the test's trusted roots: " << why;

  // Two accounts with a character each; Ann's login is remembered for the program to resume.
  ServerConfig programServer;
  programServer.url = service.url();
  const HttpTransport http = test::trustingTransport(test::configFor(service), service);
  const Player ann = makePlayer(service, http, "ann", "Ann", "Vale Folk", true);
  const Player rival = makePlayer(service, http, "rival", "Rival", "Coastborn", false);
  const int64_t annId = ann.character.value("id", int64_t{0});
  const std::string rivalClone =
      cloneId(rival.login.value("account", int64_t{0}), rival.character.value("id", int64_t{0}));
  const std::string refresh = ann.login.value("refresh", "");
  ASSERT_FALSE(refresh.empty());
  const std::filesystem::path configHome = work.path() / "config";
  {
    // The refresh token is sealed under a key in the configuration folder the program will use.
    test::ConfigHomeScope scope(configHome);
    ASSERT_TRUE(writeSavedLogin(save.path(), refresh, serverDisplayName(programServer), "ann"));
  }
  service.clearRequests();

  std::vector<std::string> args = launcher;
  args.insert(args.end(), {VE_GAME_EXE, "--dat", archives.string(), "--hidden", "--stand", "--size",
                           "1280x720", "--server-url", service.url(), "--lobby", "--challenge", rivalClone});
  test::ProcessOptions options = test::headlessGame(std::move(args));
  options.env.emplace_back("VE_EXIT_LOG", (work.path() / "exit.log").string());
  options.env.emplace_back("VE_SAVE_DIR", save.path().string());
  options.env.emplace_back("XDG_CONFIG_HOME", configHome.string());
  options.timeoutSeconds = kScriptBoundSeconds;
  test::ChildProcess game(kUnshare, options);

  // The Pit server's side while the program runs: every message the program sends is looked at
  // once; what is due goes out after.
  const float centre = static_cast<float>(colosseum.size) * 0.5f;
  const float entryRadius = standsEntryRadius(colosseum);
  Script s;
  float homeBearing = 0.0f;
  auto radiusOf = [&](const LobbyState& state) { return std::hypot(state.x - centre, state.y - centre); };
  auto pointAt = [&](float radius, float angle) {
    return std::array<float, 2>{centre + radius * std::cos(angle), centre + radius * std::sin(angle)};
  };
  while (game.running()) {
    double now = nowSeconds();
    peer.poll(now, 10);
    now = nowSeconds();
    for (; s.handled < peer.received.size(); ++s.handled) {
      const ChannelMessage& message = peer.received[s.handled];
      switch (static_cast<MsgKind>(message.kind)) {
        case MsgKind::Hello:
          EXPECT_TRUE(test::decodeHello(message.payload, s.helloCharacter));
          peer.sendReliable(MsgKind::PlayerJoined,
                            test::encodePlayerJoined({kRivalPlayer, 1, "Rival", "Coastborn", "{}"}));
          break;
        case MsgKind::LobbyState: {
          LobbyState state;
          EXPECT_TRUE(test::decodeLobbyState(message.payload, state));
          if (s.lobbyStates.empty()) homeBearing = bearing(state.x, state.y, centre);
          s.lobbyStates.push_back(state);
          if (s.boutInputs > 0 && !s.outcomeSent) ++s.lobbyStatesWhileFighting;
          break;
        }
        case MsgKind::Challenge: {
          ASSERT_EQ(s.boutStart, 0.0) << "one challenge only";
          EXPECT_TRUE(test::decodeChallenge(message.payload, s.challengedClone, s.challengedSkill));
          // The queue takes it, and the bout starts at once with this player as the challenger.
          peer.sendReliable(MsgKind::ChallengeAnswer,
                            test::encodeIdAndText(kEntry, "You are first in line."));
          peer.sendReliable(MsgKind::ChallengeQueue,
                            test::encodeChallengeQueue({1, {{kEntry, 1, "Ann", "Rival"}}}));
          peer.sendReliable(MsgKind::BoutStart, test::encodeBoutStart({kEntry, 0, "", 0}));
          BoutInfo info;
          info.bout = kEntry;
          info.names = {"Ann", "Rival"};
          info.cloneHeritage = "Coastborn";
          info.cloneSex = 1;
          peer.sendReliable(MsgKind::BoutInfo, test::encodeBoutInfo(info));
          s.boutStart = s.nextSnapshot = now;
          break;
        }
        case MsgKind::BoutInput: {
          BoutInput input;
          EXPECT_TRUE(test::decodeBoutInput(message.payload, input));
          ++s.boutInputs;
          if (now - s.boutStart > kWalkSeconds) ++s.inputsAfterWalk;
          break;
        }
        default:
          break;
      }
    }

    // Rival walks to and fro on the first tread, a few metres from this player.
    if (!s.lobbyStates.empty() && now >= s.nextPositions) {
      const LobbyState& me = s.lobbyStates.back();
      const float radius = entryRadius - 3.0f;
      const float sway = 0.05f * std::sin(static_cast<float>(now) * 1.5f);
      const float angle = bearing(me.x, me.y, centre) + 0.12f + sway;
      const auto [x, y] = pointAt(radius, angle);
      LobbyState walk;
      walk.x = x;
      walk.y = y;
      walk.z = standsHeight(colosseum, radius);
      walk.heading = angle + (std::cos(static_cast<float>(now) * 1.5f) > 0.0f ? kStandsPi / 2 : -kStandsPi / 2);
      walk.speed = std::abs(0.075f * radius * std::cos(static_cast<float>(now) * 1.5f));
      peer.sendUnreliable(MsgKind::Positions, test::encodePositions({{kRivalPlayer, walk}}));
      s.nextPositions = now + 0.1;
    }

    // The bout in the arena below: this player's fighter walks a little way round, the clone
    // throws spells at it; then the result and this player's outcome.
    if (s.boutStart > 0.0 && !s.outcomeSent && now >= s.nextSnapshot) {
      const float u = std::min(1.0f, static_cast<float>((now - s.boutStart) / kWalkSeconds));
      BoutSnapshot snapshot;
      snapshot.bout = kEntry;
      snapshot.tick = ++s.tick;
      snapshot.clock = static_cast<float>(now - s.boutStart);
      const auto [ax, ay] = pointAt(20.0f, homeBearing + 0.35f * u);
      const auto [bx, by] = pointAt(12.0f, homeBearing + 0.2f);
      // This player's fighter walks and is hurt a little; the clone, facing it, is hurt more.
      snapshot.fighters[0] = fighter(1, ax, ay, std::atan2(by - ay, bx - ax), u < 1.0f ? 4.0f : 0.0f,
                                     90.0f - 20.0f * u, 40.0f, 60.0f);
      snapshot.fighters[1] =
          fighter(0, bx, by, std::atan2(ay - by, ax - bx), 0.0f, 70.0f - 40.0f * u, 10.0f, 10.0f);
      for (uint8_t k = 0; k < 3; ++k) {
        const float f = std::fmod(static_cast<float>(now) * 1.2f + k / 3.0f, 1.0f);
        snapshot.projectiles.push_back({bx + f * (ax - bx), by + f * (ay - by), 1.2f,
                                        std::atan2(ay - by, ax - bx),
                                        static_cast<uint8_t>(k % config.abilities.size()), 0});
      }
      peer.sendUnreliable(MsgKind::BoutSnapshot, test::encodeBoutSnapshot(snapshot));
      s.nextSnapshot = now + 0.05;
      // Followed for a few frames after the walk, so the program's player has caught up.
      const bool scriptDone = now - s.boutStart >= 2.0 && s.inputsAfterWalk >= 8;
      if (scriptDone) {
        peer.sendReliable(MsgKind::BoutResult, test::encodeBoutResult({kEntry, "Ann", "Rival"}));
        peer.sendReliable(MsgKind::BoutOutcome,
                          test::encodeBoutOutcome({kEntry, 1, kPyreals, 0, 0, "Rival"}));
        peer.sendReliable(MsgKind::ChallengeQueue, test::encodeChallengeQueue({0, {}}));
        s.outcomeSent = true;
        s.requestsBeforeOutcome = service.requests().size();
        s.lobbyStatesBeforeOutcome = s.lobbyStates.size();
      }
    }
    if (peer.heardClient) peer.flush(now);
    // Done once the program has answered the outcome: back up on the first tread, its roster
    // refetched. The launcher execs the game, so its process is the game's.
    if (s.outcomeSent && !s.stopSent && s.lobbyStates.size() > s.lobbyStatesBeforeOutcome &&
        std::abs(radiusOf(s.lobbyStates.back()) - entryRadius) < 0.01f &&
        rosterFetchedSince(service.requests(), s.requestsBeforeOutcome)) {
      ::kill(game.pid(), SIGTERM);
      s.stopSent = true;
    }
  }
  const test::ProcessResult result = game.wait();
  ASSERT_FALSE(result.timedOut) << result.err;
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "") << "nothing went wrong on the way";

  // It logged in by itself with the remembered session and fetched its roster.
  const std::vector<test::RecordedRequest> requests = service.requests();
  auto seen = [&](const std::string& method, const std::string& target, size_t from = 0) {
    for (size_t i = from; i < requests.size(); ++i)
      if (requests[i].method == method && requests[i].target == target) return true;
    return false;
  };
  EXPECT_TRUE(seen("POST", "/v1/refresh"));
  EXPECT_FALSE(seen("POST", "/v1/login"));
  EXPECT_TRUE(seen("GET", "/v1/characters"));
  EXPECT_TRUE(seen("POST", "/v1/game/session"));

  // In the stands with its first character, sending where it stands.
  EXPECT_EQ(peer.count(MsgKind::Hello), 1u);
  EXPECT_EQ(s.helloCharacter, annId);
  ASSERT_FALSE(s.lobbyStates.empty()) << result.err;
  EXPECT_NEAR(std::hypot(s.lobbyStates.front().x - centre, s.lobbyStates.front().y - centre), entryRadius,
              0.01f);

  // The challenge from the command line, at the hub's skill (Normal).
  EXPECT_EQ(s.challengedClone, rivalClone);
  EXPECT_EQ(s.challengedSkill, 1);
  ASSERT_GT(s.boutStart, 0.0) << "no challenge came";
  // While fighting it sends its input instead of its place in the stands.
  EXPECT_GE(s.inputsAfterWalk, 8u);
  EXPECT_EQ(s.lobbyStatesWhileFighting, 0u);

  // The outcome made it refetch the roster, and it went back up to the first tread where its
  // fighter had walked to.
  ASSERT_TRUE(s.outcomeSent) << "the program ended before the bout was over";
  EXPECT_TRUE(rosterFetchedSince(requests, s.requestsBeforeOutcome)) << "no roster refresh after the outcome";
  ASSERT_GT(s.lobbyStates.size(), s.lobbyStatesBeforeOutcome) << "no lobby state after the bout";
  const LobbyState& back = s.lobbyStates.back();
  EXPECT_NEAR(std::hypot(back.x - centre, back.y - centre), entryRadius, 0.01f);
  EXPECT_NEAR(std::remainder(bearing(back.x, back.y, centre) - (homeBearing + 0.35f), 2 * kStandsPi), 0.0f, 0.1f);

  // Still in the stands when the stop ended it.
  const std::string log = work.read("exit.log");
  EXPECT_TRUE(std::regex_match(log, std::regex("sigterm inRun 1 state 0 time [0-9]+\\.[0-9]\n"))) << log;
}

}  // namespace
}  // namespace ve

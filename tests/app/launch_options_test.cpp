/*
 * Tests launch option handling. parseArgs fills LaunchOptions from argv, applyLaunchImplications
 * derives further settings and a clock-based seed, and isDevMode and launchOptionWarnings judge
 * the result; isPlainProfileName checks a profile name on its own. Parsing matches whole,
 * case-sensitive option names. An option that takes a value consumes the next argument whatever it
 * looks like, so "--profile --quick" names a profile and leaves quick off. An unknown argument is
 * skipped without consuming anything, and a repeated option keeps its last value.
 */
#include "app/launch_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ve {
namespace {

// Takes the arguments by value so each string's buffer is writable and lives until parseArgs
// returns. The program name is prepended as argv[0], as on a real command line.
LaunchOptions parse(std::vector<std::string> args) {
  args.insert(args.begin(), "velmoras-stalwarts");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return parseArgs(static_cast<int>(argv.size()), argv.data());
}

// Every field's default, against which the parsing tests below read their changes.
TEST(LaunchOptions, NoArgumentsGiveEveryDefault) {
  const LaunchOptions o = parse({});
  const LaunchOptions d;
  EXPECT_EQ(o.seed, 0u);
  EXPECT_FLOAT_EQ(o.runMinutes, 15.0f);
  EXPECT_FLOAT_EQ(o.timeScale, 1.0f);
  EXPECT_TRUE(o.vsync);
  EXPECT_EQ(o.pit, -1);
  EXPECT_EQ(o.difficulty, 1);
  EXPECT_EQ(o.chestPick, -1);
  EXPECT_EQ(o.look, (std::array<int32_t, 4>{-1, -1, -1, -1}));
  EXPECT_FLOAT_EQ(o.skin, -1.0f);
  EXPECT_FLOAT_EQ(o.hairShade, -1.0f);
  EXPECT_EQ(o.hairColor, -1);
  EXPECT_EQ(o.shirtColor, -1);
  EXPECT_EQ(o.width, 1600);
  EXPECT_EQ(o.height, 900);
  EXPECT_FLOAT_EQ(o.shotDelay, 5.0f);
  EXPECT_FLOAT_EQ(o.skipTo, -1.0f);
  EXPECT_FLOAT_EQ(o.killBossAfter, -1.0f);
  EXPECT_FLOAT_EQ(o.endAfter, -1.0f);
  EXPECT_FLOAT_EQ(o.camDist, -1.0f);
  EXPECT_FLOAT_EQ(o.camPitch, -1000.0f);
  EXPECT_TRUE(o.datDir.empty() && o.profile.empty() && o.menu.empty() && o.bench.empty());
  EXPECT_FALSE(o.god || o.autopick || o.autoMove || o.stand || o.debug || o.quick || o.demoLoot || o.start ||
               o.seekLifestone || o.seekChest || o.jumpDemo || o.camInTree || o.noInsideCull || o.offline ||
               o.hidden || o.noLan || o.lobby);
  // Plain defaults are not dev mode.
  EXPECT_FALSE(isDevMode(o));
  (void)d;
}

// Every option that sets a field, one row each.
struct Case {
  std::vector<std::string> args;
  bool (*check)(const LaunchOptions&);
};

TEST(LaunchOptions, EachOptionSetsItsField) {
  // An unreadable number gives 0 (--seed abc, --pit x), and so does a missing value (--run-minutes
  // alone). Run minutes that are infinite or above 1440 fall back to 15. Shot delays that are not
  // finite or are huge, such as 1e30, fall back to 5, while 3600 and 0 are kept. --challenge also
  // sets lobby, and --hair-color takes a colour with an optional shade after a comma. --size reads
  // WIDTHxHEIGHT: it keeps the default height when only a width is given, ignores text that is no
  // number, accepts leading spaces and clamps to the int32 range, as does --pit.
  const Case cases[] = {
      {{"--dat", "/x/y"}, [](const LaunchOptions& o) { return o.datDir == "/x/y"; }},
      {{"--seed", "18446744073709551615"},
       [](const LaunchOptions& o) { return o.seed == 18446744073709551615ull; }},
      {{"--seed", "abc"}, [](const LaunchOptions& o) { return o.seed == 0; }},
      {{"--run-minutes", "2.5"}, [](const LaunchOptions& o) { return o.runMinutes == 2.5f; }},
      {{"--run-minutes"}, [](const LaunchOptions& o) { return o.runMinutes == 0.0f; }},
      {{"--run-minutes", "inf"}, [](const LaunchOptions& o) { return o.runMinutes == 15.0f; }},
      {{"--run-minutes", "1441"}, [](const LaunchOptions& o) { return o.runMinutes == 15.0f; }},
      {{"--time-scale", "3"}, [](const LaunchOptions& o) { return o.timeScale == 3.0f; }},
      {{"--god"}, [](const LaunchOptions& o) { return o.god; }},
      {{"--autopick"}, [](const LaunchOptions& o) { return o.autopick; }},
      {{"--novsync"}, [](const LaunchOptions& o) { return !o.vsync; }},
      {{"--move"}, [](const LaunchOptions& o) { return o.autoMove; }},
      {{"--stand"}, [](const LaunchOptions& o) { return o.stand; }},
      {{"--debug"}, [](const LaunchOptions& o) { return o.debug; }},
      {{"--quick"}, [](const LaunchOptions& o) { return o.quick; }},
      {{"--demo-loot"}, [](const LaunchOptions& o) { return o.demoLoot; }},
      {{"--start"}, [](const LaunchOptions& o) { return o.start; }},
      {{"--grant-xp", "150.5"}, [](const LaunchOptions& o) { return o.grantXp == 150.5f; }},
      {{"--pit", "7"}, [](const LaunchOptions& o) { return o.pit == 7; }},
      {{"--pit", "x"}, [](const LaunchOptions& o) { return o.pit == 0; }},
      {{"--difficulty", "2"}, [](const LaunchOptions& o) { return o.difficulty == 2; }},
      {{"--seek-lifestone"}, [](const LaunchOptions& o) { return o.seekLifestone; }},
      {{"--seek-chest"}, [](const LaunchOptions& o) { return o.seekChest; }},
      {{"--class", "War Mage"}, [](const LaunchOptions& o) { return o.className == "War Mage"; }},
      {{"--chest-pick", "1"}, [](const LaunchOptions& o) { return o.chestPick == 1; }},
      {{"--jump-demo"}, [](const LaunchOptions& o) { return o.jumpDemo; }},
      {{"--cam-in-tree"}, [](const LaunchOptions& o) { return o.camInTree; }},
      {{"--no-inside-cull"}, [](const LaunchOptions& o) { return o.noInsideCull; }},
      {{"--offline"}, [](const LaunchOptions& o) { return o.offline; }},
      {{"--server-host", "localhost"}, [](const LaunchOptions& o) { return o.serverHost == "localhost"; }},
      {{"--server-lan", "None"}, [](const LaunchOptions& o) { return o.serverLan == "None"; }},
      {{"--server-url", "https://127.0.0.1:8443"},
       [](const LaunchOptions& o) { return o.serverUrl == "https://127.0.0.1:8443"; }},
      {{"--profile", "alt"}, [](const LaunchOptions& o) { return o.profile == "alt"; }},
      {{"--profile"}, [](const LaunchOptions& o) { return o.profile.empty(); }},
      {{"--profile", "--quick"}, [](const LaunchOptions& o) { return o.profile == "--quick" && !o.quick; }},
      {{"--menu", "create"}, [](const LaunchOptions& o) { return o.menu == "create"; }},
      {{"--hidden"}, [](const LaunchOptions& o) { return o.hidden && !o.sizeGiven; }},
      {{"--lobby"}, [](const LaunchOptions& o) { return o.lobby && o.challenge.empty(); }},
      {{"--challenge", "Bob"}, [](const LaunchOptions& o) { return o.lobby && o.challenge == "Bob"; }},
      {{"--skin", "0.25"}, [](const LaunchOptions& o) { return o.skin == 0.25f; }},
      {{"--shirt-color", "4"}, [](const LaunchOptions& o) { return o.shirtColor == 4; }},
      {{"--hair-color", "3,0.5"},
       [](const LaunchOptions& o) { return o.hairColor == 3 && o.hairShade == 0.5f; }},
      {{"--hair-color", "3"},
       [](const LaunchOptions& o) { return o.hairColor == 3 && o.hairShade == -1.0f; }},
      {{"--no-lan"}, [](const LaunchOptions& o) { return o.noLan; }},
      {{"--look", "1,2,3,4"},
       [](const LaunchOptions& o) {
         // Four comma-separated look values fill the four slots in order.
         return o.look == std::array<int32_t, 4>{1, 2, 3, 4};
       }},
      {{"--look", "3"},
       [](const LaunchOptions& o) {
         // A single value fills the first slot and leaves the rest at -1.
         return o.look == std::array<int32_t, 4>{3, -1, -1, -1};
       }},
      {{"--look", "x,1"},
       [](const LaunchOptions& o) {
         // An unreadable first value leaves every slot at -1, even though a readable 1 follows.
         return o.look == std::array<int32_t, 4>{-1, -1, -1, -1};
       }},
      {{"--creation-page", "9"}, [](const LaunchOptions& o) { return o.creationPage == 9; }},
      {{"--hub-tab", "pit"}, [](const LaunchOptions& o) { return o.hubTab == "pit"; }},
      {{"--character", "Ann"}, [](const LaunchOptions& o) { return o.character == "Ann"; }},
      {{"--screenshot", "/tmp/s.png"}, [](const LaunchOptions& o) { return o.screenshot == "/tmp/s.png"; }},
      {{"--shot-delay", "2"}, [](const LaunchOptions& o) { return o.shotDelay == 2.0f; }},
      {{"--skip-to", "60"}, [](const LaunchOptions& o) { return o.skipTo == 60.0f; }},
      {{"--kill-boss-after", "0"}, [](const LaunchOptions& o) { return o.killBossAfter == 0.0f; }},
      {{"--end-after", "5"}, [](const LaunchOptions& o) { return o.endAfter == 5.0f; }},
      {{"--bench", "b.txt"}, [](const LaunchOptions& o) { return o.bench == "b.txt"; }},
      {{"--cam-dist", "12"}, [](const LaunchOptions& o) { return o.camDist == 12.0f; }},
      {{"--cam-pitch", "-20"}, [](const LaunchOptions& o) { return o.camPitch == -20.0f; }},
      {{"--size", "1280x720"},
       [](const LaunchOptions& o) { return o.width == 1280 && o.height == 720 && o.sizeGiven; }},
      {{"--size", "800"}, [](const LaunchOptions& o) { return o.width == 800 && o.height == 900; }},
      {{"--size", "big"}, [](const LaunchOptions& o) { return o.width == 1600 && o.height == 900; }},
      {{"--size", "99999999999x-99999999999"},
       [](const LaunchOptions& o) { return o.width == INT32_MAX && o.height == INT32_MIN; }},
      {{"--size", " 640x 480"}, [](const LaunchOptions& o) { return o.width == 640 && o.height == 480; }},
      // A delay that is not finite or absurdly long would never take the shot: the default.
      {{"--shot-delay", "nan"}, [](const LaunchOptions& o) { return o.shotDelay == 5.0f; }},
      {{"--shot-delay", "inf"}, [](const LaunchOptions& o) { return o.shotDelay == 5.0f; }},
      {{"--shot-delay", "-inf"}, [](const LaunchOptions& o) { return o.shotDelay == 5.0f; }},
      {{"--shot-delay", "1e30"}, [](const LaunchOptions& o) { return o.shotDelay == 5.0f; }},
      {{"--shot-delay", "3600"}, [](const LaunchOptions& o) { return o.shotDelay == 3600.0f; }},
      {{"--shot-delay", "0"}, [](const LaunchOptions& o) { return o.shotDelay == 0.0f; }},
      {{"--screenshot"}, [](const LaunchOptions& o) { return o.screenshot.empty() && o.screenshotGiven; }},
      {{"--profile", "--screenshot"}, [](const LaunchOptions& o) { return !o.screenshotGiven; }},
      // Whole, case-sensitive names only; a non-option never swallows the next argument.
      {{"--Quick"}, [](const LaunchOptions& o) { return !o.quick; }},
      {{"--seed=5"}, [](const LaunchOptions& o) { return o.seed == 0; }},
      {{"-", "--quick"}, [](const LaunchOptions& o) { return o.quick; }},
      {{"--DAT", "--god"}, [](const LaunchOptions& o) { return o.god && o.datDir.empty(); }},
      {{"--pit", "1", "--pit", "2"}, [](const LaunchOptions& o) { return o.pit == 2; }},
      {{"--pit", "99999999999"}, [](const LaunchOptions& o) { return o.pit == INT32_MAX; }},
  };
  // Joins the arguments into the failure message so a failing row shows its command line.
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_TRUE(c.check(parse(c.args))) << joined;
  }
}

// The bench rule turns on god, autopick and autoMove, turns off vsync and sets quick from the pit,
// overriding --quick: with pit 2 quick ends false, and with the default pit it ends true. A
// screenshot turns on autoMove and --stand cancels that, but when the bench rule also applies,
// autoMove stays on.
TEST(LaunchOptions, ImplicationsApplyInOrder) {
  LaunchOptions bench = parse({"--bench", "b.txt", "--pit", "2", "--quick"});
  applyLaunchImplications(bench, 0);
  EXPECT_TRUE(bench.god && bench.autopick && bench.autoMove);
  EXPECT_FALSE(bench.vsync);
  EXPECT_FALSE(bench.quick) << "the bench rule sets quick from pit";

  LaunchOptions benchRun = parse({"--bench", "b.txt"});
  applyLaunchImplications(benchRun, 0);
  EXPECT_TRUE(benchRun.quick);

  LaunchOptions shot = parse({"--screenshot", "s.png"});
  applyLaunchImplications(shot, 0);
  EXPECT_TRUE(shot.autoMove);

  LaunchOptions standing = parse({"--screenshot", "s.png", "--stand"});
  applyLaunchImplications(standing, 0);
  EXPECT_FALSE(standing.autoMove);

  LaunchOptions standingBench = parse({"--screenshot", "s.png", "--stand", "--bench", "b"});
  applyLaunchImplications(standingBench, 0);
  EXPECT_TRUE(standingBench.autoMove) << "stand keeps the value the bench rule gave";
}

// A seed of 0, whether omitted or given, is replaced by the clock value modulo one million:
// 123456789012 gives 789012 and 5000001 gives 1. A nonzero seed is kept whole.
TEST(LaunchOptions, MissingSeedComesFromTheClock) {
  LaunchOptions none = parse({});
  applyLaunchImplications(none, 123456789012ull);
  EXPECT_EQ(none.seed, 789012u);

  LaunchOptions zero = parse({"--seed", "0"});
  applyLaunchImplications(zero, 5000001ull);
  EXPECT_EQ(zero.seed, 1u);

  LaunchOptions given = parse({"--seed", "18446744073709551615"});
  applyLaunchImplications(given, 42);
  EXPECT_EQ(given.seed, 18446744073709551615ull) << "a given seed is never reduced";
}

// The names accepted here are 1 to 64 characters of letters, digits, underscores and hyphens. An
// empty name, dots, slashes, spaces, non-ASCII bytes, a newline or 65 characters are refused.
TEST(LaunchOptions, ProfileNamesArePlainNames) {
  const std::string longest(64, 'n');
  for (const char* name : {"alt", "Player_2", "a-b", "x", longest.c_str()}) {
    EXPECT_TRUE(isPlainProfileName(name)) << name;
  }
  const std::string tooLong(65, 'n');
  for (const char* name :
       {"", "../../etc", "..", ".", "a/b", "/etc", "a b", "caf\xC3\xA9", "a.b", "-\n", tooLong.c_str()}) {
    EXPECT_FALSE(isPlainProfileName(name)) << name;
  }
}

// Each of these options alone turns on dev mode, pit 0 included; pit -1 and a --bench with no path
// do not.
TEST(LaunchOptions, DevModeFlags) {
  const std::vector<std::vector<std::string>> devArgs = {
      {"--quick"}, {"--bench", "b"}, {"--offline"}, {"--start"}, {"--pit", "0"}, {"--demo-loot"}};
  for (const auto& args : devArgs) EXPECT_TRUE(isDevMode(parse(args))) << args[0];
  EXPECT_FALSE(isDevMode(parse({"--pit", "-1"})));
  EXPECT_FALSE(isDevMode(parse({"--bench"})));  // an empty bench path is no bench
}

// Options this start cannot honour are named on stderr with the reason; the rest pass silently.
TEST(LaunchOptions, WarningsNameWhatThisStartCannotDo) {
  // War Mage appears twice in this list, yet the expected warning names it once.
  const std::vector<std::string> classes = {"War Mage", "Soldier", "War Mage"};
  const std::string grantXp =
      "--grant-xp works only with --start, and not with --quick or --bench: no experience is granted";
  const std::string hubTabOnline = "--hub-tab works offline only: logging in opens character select";
  const std::string menuOnline = "--menu works offline only: logging in opens character select";
  // --grant-xp warns unless --start is given without --quick or --bench, though a grant of 0 with
  // --offline draws nothing. In these cases --hub-tab and --menu warn only when neither --offline
  // nor --start is given. Hub tab names are case-sensitive, so "Skills" is refused. --run-minutes
  // echoes the rejected text, and only the last repeat of it is judged.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  } cases[] = {
      {{"--start", "--grant-xp", "50", "--class", "Soldier", "--hub-tab", "pit"}, {}},
      {{"--offline", "--menu", "create", "--grant-xp", "0"}, {}},
      {{"--quick", "--grant-xp", "50"}, {grantXp}},
      {{"--start", "--quick", "--grant-xp", "50"}, {grantXp}},
      {{"--bench", "b.txt", "--start", "--grant-xp", "50"}, {grantXp}},
      {{"--hub-tab", "shop", "--menu", "select"}, {hubTabOnline, menuOnline}},
      {{"--offline", "--hub-tab", "Skills"},
       {"--hub-tab \"Skills\" is not one of create, skills, items, pit, shop: the hub opens on its first "
        "tab"}},
      {{"--offline", "--run-minutes", "inf", "--skip-to", "600"},
       {"--run-minutes inf is not a run length (at most 1440 minutes): runs take the default 15 minutes"}},
      {{"--offline", "--run-minutes", "nan"},
       {"--run-minutes nan is not a run length (at most 1440 minutes): runs take the default 15 minutes"}},
      {{"--offline", "--run-minutes", "1e9", "--run-minutes", "30"}, {}},  // the last one counts
      {{"--offline", "--class", "Wizard"},
       {"--class \"Wizard\": no heritage offers that class (classes: \"War Mage\", \"Soldier\"); characters "
        "the "
        "game makes itself get no class"}},
  };
  for (const auto& c : cases) {
    LaunchOptions options = parse(c.args);
    applyLaunchImplications(options, 1);
    EXPECT_EQ(launchOptionWarnings(options, classes), c.lines) << c.args[0] << " " << c.args[1];
  }
  // With an empty class list the class warning takes a different wording, even for a --quick
  // start.
  LaunchOptions noTables = parse({"--quick", "--class", "War Mage"});
  applyLaunchImplications(noTables, 1);
  EXPECT_EQ(
      launchOptionWarnings(noTables, {}),
      std::vector<std::string>{"--class \"War Mage\": no heritage offers that class (the archives hold no "
                               "classes); characters the game makes itself get no class"});
}

}  // namespace
}  // namespace ve

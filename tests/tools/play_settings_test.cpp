// The play command's reading of the launch options and settings files: whether a game service
// is set up (else it starts offline), where the save folder is, and whether archives were named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

// The -c scripts run as play.sh does, where a failing command ends the script.
constexpr const char* kStrict = "set -euo pipefail; ";

// "online"/"offline", the save folder and the archive flag, one per line.
std::string playSettings(const test::TempFolder& home, std::vector<std::string> args,
                         std::vector<std::pair<std::string, std::string>> env = {}) {
  // Bash gives VE_SOURCE_DIR as $0 and the later arguments as "$@". The "|| echo offline" inside
  // the braces keeps set -e from ending the script when no service is found.
  test::ProcessOptions options;
  options.args = {"-c",
                  std::string(kStrict) +
                      "source \"$0\"/tools/play_settings.sh && play_scan_options \"$@\" && "
                      "{ play_service_configured \"$HOME/install\" && echo online || echo offline; } && "
                      "play_save_folder && echo \"dat $play_dat_given\"",
                  VE_SOURCE_DIR};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.env = {{"HOME", home.path().string()}};
  options.env.insert(options.env.end(), env.begin(), env.end());
  // Unset so the caller's own environment cannot move the save folder; a test passes them back
  // through env.
  options.unsetEnv = {"VE_SAVE_DIR", "XDG_DATA_HOME"};
  const test::ProcessResult result = test::runProcess("/bin/bash", options);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return result.out;
}

TEST(PlaySettings, NoSettingsAndNoServerOptionMeanOffline) {
  test::TempFolder home;
  const std::string save = (home / ".local/share/VelmorasStalwarts").string();
  // Without options the save folder is the home folder's .local/share/VelmorasStalwarts.
  EXPECT_EQ(playSettings(home, {}), "offline\n" + save + "\ndat 0\n");
  // A value is the next argument, whatever it looks like, and empty or "none" values set nothing.
  EXPECT_EQ(playSettings(home, {"--profile", "--server-host", "x"}),
            "offline\n" + save + "/profiles/--server-host\ndat 0\n");
  EXPECT_EQ(playSettings(home, {"--server-lan", "none", "--server-url", "", "--no-lan"}),
            "offline\n" + save + "\ndat 0\n");
  // "--character" takes the first "--dat" as its value and the last "--dat" has none, so no
  // archive counts as named.
  EXPECT_EQ(playSettings(home, {"--character", "--dat", "--dat"}), "offline\n" + save + "\ndat 0\n");
}

TEST(PlaySettings, AServerOptionOrSettingsFileMeansOnline) {
  struct Case {
    std::vector<std::string> args;
    const char* settingsFile;  // relative to the home folder, or null
  };
  const std::vector<Case> cases = {
      {{"--server-host", "play.example"}, nullptr},
      {{"--server-url", "https://127.0.0.1:8443"}, nullptr},
      {{"--server-lan", "127.0.0.1"}, nullptr},
      {{}, "install/server.json"},
      {{}, ".local/share/VelmorasStalwarts/server.json"},
      {{"--profile", "alt"}, ".local/share/VelmorasStalwarts/profiles/alt/server.json"},
  };
  for (const Case& c : cases) {
    test::TempFolder home;
    if (c.settingsFile) home.write(c.settingsFile, "{}");
    // Only the first line, up to and including its newline, is compared.
    EXPECT_EQ(playSettings(home, c.args).substr(0, 7), "online\n")
        << (c.settingsFile ? c.settingsFile : c.args[0]);
  }
  // The other profile's settings are not this one's.
  test::TempFolder home;
  home.write(".local/share/VelmorasStalwarts/profiles/alt/server.json", "{}");
  // Only the chosen profile's folder is looked at, so "alt"'s file leaves "main" offline.
  EXPECT_EQ(playSettings(home, {"--profile", "main"}).substr(0, 8), "offline\n");
}

TEST(PlaySettings, SaveFolderFollowsTheEnvironmentAndArchivesFollowDat) {
  test::TempFolder home;
  // XDG_DATA_HOME replaces .local/share, and a "--dat" with a value sets the flag to 1.
  EXPECT_EQ(playSettings(home, {"--dat", "/x"}, {{"XDG_DATA_HOME", "/data"}}),
            "offline\n/data/VelmorasStalwarts\ndat 1\n");
  // VE_SAVE_DIR wins over XDG_DATA_HOME and is used as the folder itself.
  EXPECT_EQ(playSettings(home, {}, {{"XDG_DATA_HOME", "/data"}, {"VE_SAVE_DIR", "/saves"}}),
            "offline\n/saves\ndat 0\n");
  home.write("saves/server.json", "{}");
  // A server.json in a VE_SAVE_DIR folder also makes it online.
  EXPECT_EQ(playSettings(home, {}, {{"VE_SAVE_DIR", (home / "saves").string()}}).substr(0, 7), "online\n");
}

// play_quiet_build over a stand-in build step defined by `step`, called with `status`; `call` is how
// the script calls it ("$@" being the step and its status), as play.sh does by default.
test::ProcessResult quietBuild(
    const test::TempFolder& home, const std::string& step, const std::string& status,
    const std::string& call = "play_quiet_build \"$HOME/build.log\" build \"$@\" || exit") {
  test::ProcessOptions options;
  // "$0" is the source folder, so the call's "$@" is "step" and the status; the step returns its
  // first argument, which is that status.
  options.args = {
      "-c", std::string(kStrict) + "source \"$0\"/tools/play_settings.sh; step() { " + step + " }; " + call,
      VE_SOURCE_DIR, "step", status};
  options.env = {{"HOME", home.path().string()}};
  return test::runProcess("/bin/bash", options);
}

// Ninja's check, then eight steps with a warning among their lines.
const std::string kEightSteps =
    "echo '[0/2] Re-checking globbed directories...'; "
    "for i in 1 2 3 4 5 6 7 8; do echo \"[$i/8] Building object $i\"; done; "
    "echo 'warning: unused variable' >&2; return \"$1\";";

TEST(PlayBuild, TheBuildShowsAFewProgressLinesAndKeepsItsOutputInTheLog) {
  test::TempFolder home;
  const test::ProcessResult result = quietBuild(home, kEightSteps, "0");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string log = (home / "build.log").string();
  // Nothing reaches stdout; the step's stdout and stderr both go only to the log, and the progress
  // lines go to stderr.
  EXPECT_EQ(result.out, "");
  // The "[0/2]" check line is not counted; the total 8 comes from the "[i/8]" lines, and the
  // percentages round down, 1 of 8 giving 12.
  EXPECT_EQ(result.err, "play: building the optimised game (8 steps; a first build takes a few minutes; log: " +
                            log + ")\n"
                            "play: built 1 of 8 steps (12%)\n"
                            "play: built 2 of 8 steps (25%)\n"
                            "play: built 4 of 8 steps (50%)\n"
                            "play: built 6 of 8 steps (75%)\n"
                            "play: built 8 of 8 steps (100%)\n");
  const std::string kept = home.read("build.log");
  EXPECT_NE(kept.find("[8/8] Building object 8\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("warning: unused variable\n"), std::string::npos) << kept;
}

TEST(PlayBuild, AFailedBuildShowsItsLastLinesAndNamesTheLog) {
  test::TempFolder home;
  const test::ProcessResult result = quietBuild(home, kEightSteps, "3");
  EXPECT_EQ(result.exitCode, 3);
  const std::string log = (home / "build.log").string();
  EXPECT_NE(result.err.find("play: the build failed (status 3); its last lines:\n"), std::string::npos) << result.err;
  // The warning the step wrote to stderr is among the last lines shown.
  EXPECT_NE(result.err.find("\nwarning: unused variable\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("play: the full build log is " + log + "\n"), std::string::npos) << result.err;
}

TEST(PlayBuild, TheStepsStatusIsKeptWithOrWithoutAHandler) {
  struct Case {
    std::string call;
    std::string status;
  };
  const std::string quiet = "play_quiet_build \"$HOME/build.log\" build \"$@\"";
  // Each status is tried with and without "|| exit"; without it, a failing step ends the script
  // through set -e, so "after" is never printed and the exit code is still the step's status.
  const std::vector<Case> cases = {
      {quiet + " || exit; echo after", "0"},
      {quiet + " || exit; echo after", "3"},
      {quiet + "; echo after", "0"},
      {quiet + "; echo after", "4"},
  };
  for (const Case& c : cases) {
    test::TempFolder home;
    const test::ProcessResult result = quietBuild(home, kEightSteps, c.status, c.call);
    const int expected = std::stoi(c.status);
    EXPECT_EQ(result.exitCode, expected) << c.call << " " << c.status;
    EXPECT_EQ(result.out, expected == 0 ? "after\n" : "") << c.call << " " << c.status;
    if (expected == 0) continue;
    // Also when set -e ends the script, the failure is told before it ends.
    EXPECT_NE(result.err.find("play: the build failed (status " + c.status + ")"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("play: the full build log is"), std::string::npos) << result.err;
  }
}

TEST(PlayBuild, AFailedConfigureSaysSoAndItsLastLineIsKept) {
  test::TempFolder home;
  // cmake's last line without a newline after it.
  const test::ProcessResult result =
      quietBuild(home,
                 "echo 'CMake Error at CMakeLists.txt:1'; printf 'Configuring incomplete, errors occurred!'; "
                 "return \"$1\";",
                 "2", "play_quiet_build \"$HOME/build.log\" configure \"$@\" || exit");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("play: the configure failed (status 2); its last lines:\n"), std::string::npos)
      << result.err;
  // The message names the configure phase, not the build.
  EXPECT_EQ(result.err.find("the build failed"), std::string::npos) << result.err;
  // The final line printed without a newline is kept in the log with one added.
  EXPECT_EQ(home.read("build.log"),
            "CMake Error at CMakeLists.txt:1\nConfiguring incomplete, errors occurred!\n");
}

TEST(PlayBuild, TheConfigureAndTheBuildShareOneLog) {
  test::TempFolder home;
  const test::ProcessResult result =
      quietBuild(home, "echo \"-- $1 output\";", "0",
                 "play_quiet_build \"$HOME/build.log\" configure step configure && "
                 "play_quiet_build \"$HOME/build.log\" build step build");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The second call appends to the log the first one wrote instead of replacing it.
  EXPECT_EQ(home.read("build.log"), "-- configure output\n-- build output\n");
}

TEST(PlayBuild, NothingToBuildSaysNothing) {
  test::TempFolder home;
  const test::ProcessResult result =
      quietBuild(home, "echo '[0/2] Re-checking globbed directories...'; echo 'ninja: no work to do.';", "0");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Nothing goes to stderr, not even the opening line, yet the log still keeps both lines.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(home.read("build.log"), "[0/2] Re-checking globbed directories...\nninja: no work to do.\n");
}

}  // namespace
}  // namespace ve

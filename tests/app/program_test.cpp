// Starts the real program headless (SDL's offscreen driver) and checks how it starts and stops.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/window_size.hpp"
#include "tests/gamedata/legacy_save_fixture.hpp"
#include "tests/support/archive_writer.hpp"
#include "tests/support/fifo.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/x_server.hpp"

namespace ve {
namespace {

// Builds a minimal archive set: a portal archive holding one small file, and one more archive
// written as the cell, high-res and local archives alike.
void writeSmallArchiveSet(const std::filesystem::path& folder) {
  test::ArchiveWriter portal;
  portal.add(0x0E000002, {1, 2, 3, 4});
  test::ArchiveWriter other;
  other.add(0x06000001, {5, 6, 7});
  test::writeArchiveSet(folder, {.portal = &portal, .cell = &other, .highres = &other, .local = &other});
}

// With an empty --dat folder there is no portal archive, which start-up cannot do without, so the
// game exits with code 1.
TEST(Program, MissingPortalArchiveStopsStartUp) {
  test::TempFolder dat;
  test::TempFolder logs;
  test::ProcessOptions options = test::headlessGame({"--dat", dat.path().string(), "--hidden"});
  // The exit log points into a folder that exists. So its absence below shows that the game wrote
  // no log, not that it failed to write one.
  options.env.emplace_back("VE_EXIT_LOG", (logs / "exit.log").string());
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("client_portal.dat not found\n"), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(logs / "exit.log")) << "start-up failures leave no exit log";
}

TEST(Program, DatFolderComesFromTheEnvironmentUnlessGiven) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  test::TempFolder empty;

  // VE_DAT_DIR alone points at an empty folder: nothing to open.
  test::ProcessOptions fromEnv = test::headlessGame({"--hidden"});
  // Only the environment names a folder here, and that folder is empty, so the game fails just as
  // it does without archives.
  fromEnv.env.emplace_back("VE_DAT_DIR", empty.path().string());
  const test::ProcessResult failed = test::runProcess(VE_GAME_EXE, fromEnv);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.err.find("client_portal.dat not found"), std::string::npos);

  // --dat wins over VE_DAT_DIR.
  test::ProcessOptions given = test::headlessGame({"--hidden", "--dat", archives.path().string()});
  given.env.emplace_back("VE_DAT_DIR", empty.path().string());
  // The portal archive exists only in the --dat folder. Mapping it, and then exit code 0, shows
  // the game read from the folder given on the command line.
  given.terminateWhen = [](int pid) { return test::processMaps(pid, "client_portal.dat"); };
  const test::ProcessResult ran = test::runProcess(VE_GAME_EXE, given);
  ASSERT_FALSE(ran.timedOut);
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
}

TEST(Program, RunsItsFrameLoopUntilATerminateSignal) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  test::TempFolder logs;
  const auto exitLog = logs / "exit.log";

  test::ProcessOptions options = test::headlessGame({"--dat", archives.path().string(), "--hidden"});
  options.env.emplace_back("VE_EXIT_LOG", exitLog.string());
  // SIGTERM ends the loop in order; the mapped portal archive shows that start-up got past the
  // window.
  options.terminateWhen = [](int pid) { return test::processMaps(pid, "client_portal.dat"); };
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The whole file is compared, so the exit log must hold exactly this one line.
  EXPECT_EQ(test::readFile(exitLog), "sigterm inRun 0 state -1 time 0.0\n");
}

TEST(Program, MissingSecondaryArchivesAreReportedButNotFatal) {
  test::TempFolder archives;
  test::ArchiveWriter portal;
  // Only the portal archive is written, so the other three archives are missing.
  portal.add(0x0E000002, {1});
  test::writeArchiveSet(archives.path(), {.portal = &portal});

  test::ProcessOptions options = test::headlessGame({"--dat", archives.path().string(), "--hidden"});
  options.terminateWhen = [](int pid) { return test::processMaps(pid, "client_portal.dat"); };
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The missing cell archive is named on stderr, yet start-up still succeeds.
  EXPECT_NE(result.err.find("client_cell_1.dat: not found"), std::string::npos) << result.err;
}

// Terminates the game a while after its archives are mapped: long enough to pass every file it
// reads at start-up, which a blocking open would never do.
std::function<bool(int)> terminateAfterStartUp() {
  // The time of the first mapping sits behind a shared_ptr, so it survives the copies
  // std::function makes of the lambda. For example, if the mapping is first seen at t, the
  // predicate is false until t + 3 s and true from then on.
  auto mappedAt = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
  return [mappedAt](int pid) {
    if (!*mappedAt && test::processMaps(pid, "client_portal.dat"))
      *mappedAt = std::chrono::steady_clock::now();
    return *mappedAt && std::chrono::steady_clock::now() - **mappedAt > std::chrono::seconds(3);
  };
}

// Width and height from a PNG's header chunk.
std::pair<uint32_t, uint32_t> pngSize(const std::filesystem::path& path) {
  const std::string bytes = test::readFile(path);
  // A PNG starts with 8 signature bytes, then the IHDR chunk's 4-byte length and 4-byte type. So
  // the width sits at bytes 16..19 and the height at 20..23, both big-endian. Anything shorter
  // gives {0, 0}.
  if (bytes.size() < 24) return {0, 0};
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    // The most significant byte comes first, so bytes 00 00 04 00 give 1024. The cast to uint8_t
    // keeps a char above 0x7F from sign-extending.
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

struct Shot {
  test::ProcessResult result;
  std::pair<uint32_t, uint32_t> size;  // of the PNG written, {0, 0} without one
};

// Runs the game on `archives` with `args` and a screenshot request, and reads the PNG's size.
Shot takeScreenshot(const std::filesystem::path& archives, std::vector<std::string> args) {
  test::TempFolder out;
  const auto shot = out / "shot.png";
  // --dat goes in front of the caller's arguments, and --screenshot with its path goes at the end.
  args.insert(args.begin(), {"--dat", archives.string()});
  args.insert(args.end(), {"--screenshot", shot.string()});
  test::ProcessOptions options = test::headlessGame(args);
  // No terminateWhen is set, so the game must end by itself once the shot is taken.
  options.timeoutSeconds = 90.0;
  Shot taken{test::runProcess(VE_GAME_EXE, options), {}};
  // The size is read before returning, because out and the PNG in it are removed when the function
  // ends.
  taken.size = pngSize(shot);
  return taken;
}

TEST(Program, AHugeWindowSizeIsLimitedToTheDisplayAndTheScreenshotStillComes) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  // SDL's offscreen driver has one 1024x768 display; a shown window is limited to it.
  for (const char* size : {"2147483647x2147483647", "100000x100000", "65536x65536"}) {
    const Shot shot = takeScreenshot(archives.path(), {"--size", size, "--shot-delay", "0.5"});
    ASSERT_FALSE(shot.result.timedOut) << size;
    EXPECT_EQ(shot.result.signal, 0) << size << "\n" << shot.result.err;
    EXPECT_EQ(shot.result.exitCode, 0) << size << "\n" << shot.result.err;
    EXPECT_EQ(shot.size, (std::pair<uint32_t, uint32_t>{1024, 768})) << size;
  }

  // A hidden window is on no display: the game's own largest side limits it.
  test::ProcessOptions hidden =
      test::headlessGame({"--dat", archives.path().string(), "--hidden", "--size", "2147483647x2147483647"});
  // Start-up at the largest side draws frames of hundreds of megapixels in software: a loaded
  // machine needs minutes.
  hidden.timeoutSeconds = 240.0;
  // No shot is taken here. The game is stopped three seconds after mapping its archives, and a
  // clean exit shows that start-up survived the size.
  hidden.terminateWhen = terminateAfterStartUp();
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, hidden);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.signal, 0) << result.err;
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST(Program, ADelayThatIsNotFiniteStillTakesTheShot) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  // NaN, infinity and a finite but huge delay must all still give a shot. The window is hidden, so
  // the display does not limit the requested 320x200.
  for (const char* delay : {"nan", "inf", "1e30"}) {
    const Shot shot =
        takeScreenshot(archives.path(), {"--hidden", "--size", "320x200", "--shot-delay", delay});
    ASSERT_FALSE(shot.result.timedOut) << delay;
    EXPECT_EQ(shot.result.exitCode, 0) << delay << "\n" << shot.result.err;
    EXPECT_EQ(shot.size, (std::pair<uint32_t, uint32_t>{320, 200})) << delay;
  }
}

TEST(Program, AScreenshotOptionWithoutAPathIsNoScreenshotModeAndSaysSo) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  // A missing value and an empty one both count as no path. The game then runs normally and says
  // so on stderr.
  for (const std::vector<std::string>& shot :
       {std::vector<std::string>{"--screenshot"}, {"--screenshot", ""}}) {
    std::vector<std::string> args = {"--dat", archives.path().string(), "--hidden"};
    args.insert(args.end(), shot.begin(), shot.end());
    test::ProcessOptions options = test::headlessGame(args);
    options.terminateWhen = [](int pid) { return test::processMaps(pid, "client_portal.dat"); };
    const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("--screenshot without a file name: no screenshot is taken\n"),
              std::string::npos)
        << result.err;
  }
}

TEST(Program, AMissingPortalArchiveSaysWhereItLookedAndWhatToDo) {
  test::TempFolder dat;
  const test::ProcessResult result =
      test::runProcess(VE_GAME_EXE, test::headlessGame({"--dat", dat.path().string(), "--hidden"}));
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 1);
  // The text is matched whole. It names the folder, how the folder was given, and both ways to
  // give one, in that order.
  EXPECT_NE(
      result.err.find("client_portal.dat not found\nlooked for the archives in " + dat.path().string() +
                      " (given with --dat)\ngive the folder of the legacy game's four archives with --dat "
                      "<folder> or VE_DAT_DIR, or start tools/play.sh to play on a generated sample set\n"),
      std::string::npos)
      << result.err;
}

TEST(Program, AFifoInThePortalArchivesPlaceIsReportedAtOnce) {
  test::TempFolder dat;
  // A named pipe takes the portal archive's place. Opening a FIFO for reading blocks until a
  // writer opens it, and nothing ever writes to this one.
  test::makeFifo(dat / "client_portal.dat");
  test::ProcessOptions options = test::headlessGame({"--dat", dat.path().string(), "--hidden"});
  options.timeoutSeconds = 30.0;
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
  // A timeout is the failure here, since a blocked open would hold start-up until the timeout ran
  // out.
  ASSERT_FALSE(result.timedOut) << "start-up waited for a writer";
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("client_portal.dat: cannot open " + (dat / "client_portal.dat").string() +
                            ": is a FIFO (named pipe), not a file\n" + (dat / "client_portal.dat").string() +
                            " is there but cannot be read as an archive\n"),
            std::string::npos)
      << result.err;
  // The path exists, so the error is about reading it. Neither the not-found message nor the
  // folder hint may appear.
  EXPECT_EQ(result.err.find("looked for the archives in "), std::string::npos) << "the archive was found";
  EXPECT_EQ(result.err.find("client_portal.dat not found"), std::string::npos) << result.err;
}

TEST(Program, FifosInPlaceOfTheFilesItReadsNeverBlockStartUp) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  // The cell archive is swapped for a FIFO, and the save folder gets FIFOs for the three files the
  // game reads there.
  std::filesystem::remove(archives / "client_cell_1.dat");
  test::makeFifo(archives / "client_cell_1.dat");
  test::TempFolder save;
  for (const char* name : {"save.db", "server.json", "session.json"}) test::makeFifo(save / name);
  test::TempFolder logs;

  // Not a developer mode: the server settings, the saved login and the old save are all read.
  test::ProcessOptions options = test::headlessGame(
      {"--dat", archives.path().string(), "--hidden", "--server-url", "https://127.0.0.1:9"});
  options.env.emplace_back("VE_SAVE_DIR", save.path().string());
  options.env.emplace_back("VE_EXIT_LOG", (logs / "exit.log").string());
  options.timeoutSeconds = 60.0;
  options.terminateWhen = terminateAfterStartUp();
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
  ASSERT_FALSE(result.timedOut) << "start-up waited on a FIFO\n" << result.err;
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(test::readFile(logs / "exit.log"), "sigterm inRun 0 state -1 time 0.0\n");
  // Each FIFO gets its own line on stderr. The session line adds that the saved login is not used,
  // and the save line says why the save was not read.
  for (const std::string& line :
       {"client_cell_1.dat: cannot open " + (archives / "client_cell_1.dat").string() +
            ": is a FIFO (named pipe), not a file\n",
        (save / "server.json").string() + ": is a FIFO (named pipe), not a file;",
        (save / "session.json").string() + ": is a FIFO (named pipe), not a file; the saved login is not used\n",
        "legacy save " + (save / "save.db").string() + " not read: cannot read " +
            (save / "save.db").string() + ": is a FIFO (named pipe), not a file; "}) {
    EXPECT_NE(result.err.find(line), std::string::npos) << line << "\n" << result.err;
  }
}

TEST(Program, AHugeOldSaveHoldsUpNeitherStartUpNorAStop) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  test::TempFolder save;
  // Its read goes on until its budget is spent, far longer than start-up takes; only a stop ends it
  // sooner, and a read that ran out says so on stderr, stop or not.
  test::writeHostileSave(save / "save.db", test::HostileSave::CostlyRows);
  test::TempFolder temp;
  test::TempFolder logs;
  test::ProcessOptions options = test::headlessGame(
      {"--dat", archives.path().string(), "--hidden", "--server-url", "https://127.0.0.1:9"});
  options.env.emplace_back("VE_SAVE_DIR", save.path().string());
  options.env.emplace_back("VE_EXIT_LOG", (logs / "exit.log").string());
  // The working copy of the old save is made under TMPDIR. This folder therefore shows whether a
  // read is under way and whether it was cleared away afterwards.
  options.env.emplace_back("TMPDIR", temp.path().string());
  options.timeoutSeconds = 120.0;
  // ChildProcess runs the game alongside the test, so the test can watch its output as it comes
  // and send the signal itself.
  test::ChildProcess game(VE_GAME_EXE, options);
  // The line of late start-up comes while the read still goes on: its working folder is there and
  // it has said nothing. The stop comes once the read goes on in SQLite, past the copy (whose own
  // loop would take it).
  bool readStillGoing = false;
  while (game.running()) {
    // "loaded " on stdout marks late start-up. At that moment the read must still be under way:
    // its working folder exists, and stderr does not yet mention "legacy save".
    if (game.outSoFar().find("loaded ") != std::string::npos) {
      readStillGoing =
          !std::filesystem::is_empty(temp.path()) && game.errSoFar().find("legacy save") == std::string::npos;
      // If the game ends before printing the line, readStillGoing stays false and the expectation
      // below fails.
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // This waits until readInSqlite sees the read inside SQLite, past the copy. Both conditions are
  // then checked again just before the signal is sent.
  while (readStillGoing && game.running() && !test::readInSqlite(temp.path()))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  readStillGoing = readStillGoing && test::readInSqlite(temp.path()) &&
                   game.errSoFar().find("legacy save") == std::string::npos;
  ::kill(game.pid(), SIGTERM);
  // The timing runs from the signal to the end of wait, so a read that held up the stop shows as
  // 20 seconds or more.
  const auto stopAt = std::chrono::steady_clock::now();
  const test::ProcessResult result = game.wait();
  const auto stopTook = std::chrono::steady_clock::now() - stopAt;
  ASSERT_FALSE(result.timedOut) << result.err;
  EXPECT_TRUE(readStillGoing) << "start-up waited for the old save's read\n" << result.out << result.err;
  // The frame loop took the stop: a stop it does not take ends the game without the log line.
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(test::readFile(logs / "exit.log"), "sigterm inRun 0 state -1 time 0.0\n") << result.err;
  // The stop ended the read: one left to run out its budget says so, and keeps the game.
  EXPECT_EQ(result.err.find("legacy save"), std::string::npos) << result.err;
  EXPECT_LT(stopTook, std::chrono::seconds(20)) << "the stop waited for the read";
  EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << "the working copy was left behind";
}

TEST(Program, APortalArchiveCutInsideItsRegionStartsWithGreyTerrain) {
  test::TempFolder archives;
  test::ArchiveWriter portal;
  // Scattered chains put the first file's blocks last, so the cut falls inside the region.
  portal.scatterBlocks = true;
  // A 2000-byte file comes first and the small file second. With scattered blocks, the first
  // file's blocks sit near the end of the archive.
  portal.add(0x13000000, std::vector<uint8_t>(2000, 7)).add(0x0E000002, {1, 2, 3, 4});
  // The archive's length is set 100 bytes short of its built size, so some of the first file's
  // blocks fall past the end.
  portal.faults.fileLength = portal.build().size() - 100;
  test::writeArchiveSet(archives.path(), {.portal = &portal});

  test::ProcessOptions options = test::headlessGame({"--dat", archives.path().string(), "--hidden"});
  options.terminateWhen = terminateAfterStartUp();
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.signal, 0) << result.err;
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The terrain load fails with a message naming the region and the cause, and start-up goes on
  // with grey ground.
  EXPECT_NE(
      result.err.find("terrain textures not loaded: region 13000000: block past end of file; the ground is "
                      "drawn grey"),
      std::string::npos)
      << result.err;
}

TEST(Program, AProfileThatIsNoPlainNameStopsStartUp) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  // A path that climbs out, a name with a separator and a bare ".." must each be refused.
  for (const char* profile : {"../../etc", "a/b", ".."}) {
    const test::ProcessResult result = test::runProcess(
        VE_GAME_EXE,
        test::headlessGame({"--dat", archives.path().string(), "--hidden", "--profile", profile}));
    ASSERT_FALSE(result.timedOut) << profile;
    EXPECT_EQ(result.exitCode, 1) << profile;
    // stderr is compared whole, so the refusal must be the only thing printed.
    EXPECT_EQ(result.err,
              "--profile takes a plain name of letters, digits, '-' and '_' (at most 64), not \"" +
                  std::string(profile) + "\"\n");
  }
}

TEST(Program, AnExitLogThatCannotBeWrittenIsReported) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  test::TempFolder logs;
  // The folder "missing" is never created, so the log cannot be opened and the error carries
  // ENOENT's text.
  const auto exitLog = logs / "missing" / "exit.log";
  test::ProcessOptions options = test::headlessGame({"--dat", archives.path().string(), "--hidden"});
  options.env.emplace_back("VE_EXIT_LOG", exitLog.string());
  options.terminateWhen = [](int pid) { return test::processMaps(pid, "client_portal.dat"); };
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("exit log " + exitLog.string() + " not written: No such file or directory\n"),
            std::string::npos)
      << result.err;
}

TEST(Program, StaleLegacyWorkingFoldersOfEndedRunsAreRemoved) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  test::TempFolder temp;
  // A child that exits at once and is then reaped gives a process id whose process has ended.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // The folder is named with the prefix, that pid and a suffix, and it holds a file, like the
  // working folder of that ended run.
  const auto stale =
      temp.write("velmoras_legacy_" + std::to_string(child) + "_Ab12Cd/velmoras_legacy_read.db", "x")
          .parent_path();
  // The folder is backdated by an hour, so it is not newly made.
  std::filesystem::last_write_time(stale,
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  // A folder without the prefix must stay, because only the game's own leftovers may be removed.
  const auto foreign = temp.write("other/keep.txt", "x").parent_path();

  test::ProcessOptions options =
      test::headlessGame({"--dat", archives.path().string(), "--hidden", "--offline"});
  // TMPDIR points the game at this folder, where both folders above sit.
  options.env.emplace_back("TMPDIR", temp.path().string());
  options.terminateWhen = terminateAfterStartUp();
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(foreign));
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// A copy of the program with its own "data" folder beside it, so a test can break a rule file.
struct ProgramCopy {
  test::TempFolder root;
  // exe and data are built from root, which is declared first and so constructed before them.
  std::filesystem::path exe = root / "bin" / "velmoras-stalwarts";
  std::filesystem::path data = root / "data";

  ProgramCopy() {
    std::filesystem::create_directories(exe.parent_path());
    // The copy gets the built game and the source tree's data folder, so a test can change rule
    // files without touching the real ones.
    std::filesystem::copy_file(VE_GAME_EXE, exe);
    std::filesystem::copy(std::filesystem::path(VE_SOURCE_DIR) / "data", data,
                          std::filesystem::copy_options::recursive);
  }
};

TEST(Program, BrokenRuleFileStopsStartUpWithTheLoadersText) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());

  ProgramCopy missing;
  std::filesystem::remove(missing.data / "waves.json");
  test::ProcessResult result =
      test::runProcess(missing.exe.string(), test::headlessGame({"--dat", archives.path().string(), "--hidden"}));
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("cannot open " + (missing.data / "waves.json").string() + "\n"), std::string::npos)
      << result.err;

  ProgramCopy broken;
  // The empty member between the braces makes this text invalid JSON.
  const std::string text = "{\"camera\": {,}}";
  broken.root.write("data/progression.json", text);
  std::string parseError;
  // The expected message is nlohmann::json's own error text for this input, and the game must
  // print it unchanged.
  try {
    const nlohmann::json parsed = nlohmann::json::parse(text);
    // This guards the fixture: if the text ever parsed, the test would check nothing.
    ADD_FAILURE() << "the fixture must not parse: " << parsed.dump();
  } catch (const std::exception& e) {
    parseError = e.what();
  }
  ASSERT_FALSE(parseError.empty());
  result = test::runProcess(broken.exe.string(), test::headlessGame({"--dat", archives.path().string(), "--hidden"}));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find(parseError + "\n"), std::string::npos) << result.err;
}

TEST(Program, ABrokenRuleFileIsNamedAndItsBytesAreNeverEchoedRaw) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());

  ProgramCopy wrongType;
  // The test starts from the real game.json, so runSeconds is the only wrong value.
  nlohmann::json game = nlohmann::json::parse(test::readFile(wrongType.data / "game.json"));
  game["runSeconds"] = "long";
  wrongType.root.write("data/game.json", game.dump());
  test::ProcessResult result = test::runProcess(
      wrongType.exe.string(), test::headlessGame({"--dat", archives.path().string(), "--hidden"}));
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(
      result.err.find(
          "data/game.json: \"runSeconds\": [json.exception.type_error.302] type must be number, but is string\n"),
      std::string::npos)
      << result.err;

  ProgramCopy notUtf8;
  // 0xFF and 0xFE are never valid in UTF-8, so the parser rejects the file.
  notUtf8.root.write("data/vem/spells.json", "{\"spells\": [\xFF\xFE]}");
  result = test::runProcess(notUtf8.exe.string(),
                            test::headlessGame({"--dat", archives.path().string(), "--hidden"}));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("data/vem/spells.json: [json.exception.parse_error.101]"), std::string::npos)
      << result.err;
  // The bad byte must appear escaped as the text \xFF, and neither raw byte may reach stderr.
  EXPECT_NE(result.err.find("\\xFF"), std::string::npos) << result.err;
  for (const char raw : {'\xFF', '\xFE'}) EXPECT_EQ(result.err.find(raw), std::string::npos) << result.err;

  ProgramCopy tooManyOctaves;
  nlohmann::json biome = nlohmann::json::parse(test::readFile(tooManyOctaves.data / "biomes" / "grassland.json"));
  // 1e9 lies far outside the allowed 0..16, so the range check names the key path and its limits.
  biome["heightmap"]["baseOctaves"] = 1e9;
  tooManyOctaves.root.write("data/biomes/grassland.json", biome.dump());
  result = test::runProcess(tooManyOctaves.exe.string(),
                            test::headlessGame({"--dat", archives.path().string(), "--hidden"}));
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("data/biomes/grassland.json: \"heightmap.baseOctaves\" must lie in 0..16\n"),
            std::string::npos)
      << result.err;
}

// Starts `exe` headless on a small archive set with `args` added, and stops it once start-up is over.
test::ProcessResult startUp(const std::filesystem::path& exe, const std::vector<std::string>& args,
                            const std::vector<std::pair<std::string, std::string>>& env = {}) {
  // The archive folder lives until runProcess returns, and runProcess waits for the game to end.
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  std::vector<std::string> all = {"--dat", archives.path().string(), "--hidden"};
  all.insert(all.end(), args.begin(), args.end());
  test::ProcessOptions options = test::headlessGame(all);
  options.env.insert(options.env.end(), env.begin(), env.end());
  options.timeoutSeconds = 60.0;
  options.terminateWhen = terminateAfterStartUp();
  return test::runProcess(exe.string(), options);
}

TEST(Program, ADataFolderThatLacksRuleFilesIsReportedWhenPassedOver) {
  ProgramCopy partial;
  // Two required rule files are removed from the copy's data folder.
  std::filesystem::remove_all(partial.data / "biomes");
  std::filesystem::remove(partial.data / "waves.json");
  const test::ProcessResult result = startUp(partial.exe, {});
  ASSERT_FALSE(result.timedOut);
  // The game names the folder it passed over and what it lacks, then reads the rule files from
  // elsewhere. Only this message is checked, not the exit code.
  EXPECT_NE(result.err.find(
                "data folder " + partial.data.string() +
                " passed over: it lacks biomes/grassland.json, waves.json\nreading the rule files from "),
            std::string::npos)
      << result.err;
}

TEST(Program, BrokenSettingsFilesAreReportedBeforeTheDefaultsAreUsed) {
  ProgramCopy copy;
  // service.json has a wrong type, server.json beside the program's folders holds an array, and
  // session.json is cut off. Each must be reported, the defaults used, and start-up must still
  // succeed.
  copy.root.write("data/service.json", "{\"botCount\": \"many\"}");
  copy.root.write("server.json", "[1]");
  test::TempFolder save;
  save.write("session.json", "{\"refresh\": ");
  const test::ProcessResult result =
      startUp(copy.exe, {"--server-url", "https://127.0.0.1:9"}, {{"VE_SAVE_DIR", save.path().string()}});
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  for (const std::string& line :
       {(copy.root / "server.json").string() + ": the file holds array, not a JSON object;",
        (save / "session.json").string() + ": not valid JSON; the saved login is not used\n",
        (copy.data / "service.json").string() +
            ": \"botCount\": [json.exception.type_error.302] type must be number, but is string;"}) {
    EXPECT_NE(result.err.find(line), std::string::npos) << line << "\n" << result.err;
  }
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// Runs the game on a small archive set with `args`, sends SIGTERM twice, `gap` apart, once
// `ready` says so, and waits for its end.
test::ProcessResult stopTwice(const std::vector<std::string>& args, const std::filesystem::path& exitLog,
                              std::chrono::milliseconds gap,
                              const std::function<bool(test::ChildProcess&)>& ready) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  // The fixed arguments ask for a small hidden window, and the caller's arguments follow them.
  std::vector<std::string> all = {"--dat", archives.path().string(), "--hidden", "--size", "160x90"};
  all.insert(all.end(), args.begin(), args.end());
  test::ProcessOptions options = test::headlessGame(all);
  options.env.emplace_back("VE_EXIT_LOG", exitLog.string());
  options.timeoutSeconds = 120.0;
  // The loop below polls ready every 5 ms while the game runs. A game that ends first still gets
  // both signals and is waited for.
  test::ChildProcess game(VE_GAME_EXE, options);
  while (game.running() && !ready(game)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(game.pid(), SIGTERM);
  // The gap is the case under test: `timeout` sends its two at once, a service manager later.
  std::this_thread::sleep_for(gap);
  ::kill(game.pid(), SIGTERM);
  return game.wait();
}

TEST(Program, TwoStopSignalsAreOneStopInStartUpAndInTheLoop) {
  // The portal archive is mapped early in start-up; the models' line is printed late, just before
  // the interface is built and the loop starts.
  const std::function<bool(test::ChildProcess&)> inStartUp = [](test::ChildProcess& game) {
    return test::processMaps(game.pid(), "client_portal.dat");
  };
  const std::function<bool(test::ChildProcess&)> late = [](test::ChildProcess& game) {
    return game.outSoFar().find("loaded ") != std::string::npos;
  };
  // ready points at the two std::function objects above, which live through the whole loop. The
  // late cases run once with no gap and once with a 50 ms gap.
  const struct {
    const char* when;
    const std::function<bool(test::ChildProcess&)>* ready;
    std::chrono::milliseconds gap;
  } cases[] = {{"start-up", &inStartUp, std::chrono::milliseconds(50)},
               {"late start-up or the loop", &late, std::chrono::milliseconds(0)},
               {"late start-up or the loop", &late, std::chrono::milliseconds(50)}};
  for (const auto& c : cases) {
    test::TempFolder logs;
    // Each case gets its own log folder, so one run's line cannot satisfy the next case.
    const test::ProcessResult result = stopTwice({"--offline"}, logs / "exit.log", c.gap, *c.ready);
    const std::string label = std::string(c.when) + ", " + std::to_string(c.gap.count()) + " ms apart";
    ASSERT_FALSE(result.timedOut) << label;
    EXPECT_EQ(result.signal, 0) << label << "\n" << result.err;
    EXPECT_EQ(result.exitCode, 0) << label << "\n" << result.err;
    // A single stop means one exit log line, exit code 0 and no death by signal, whether the
    // second signal came at once or 50 ms later.
    EXPECT_EQ(test::readFile(logs / "exit.log"), "sigterm inRun 0 state -1 time 0.0\n") << label;
  }
}

TEST(Program, WithoutADisplayItSaysWhyAndWhatToDo) {
  // SDL's X11 driver without DISPLAY: the video does not start.
  test::ProcessOptions noDisplay = test::headlessGame({"--hidden"});
  // This forces SDL's X11 driver, so the video cannot start and the game must print the message
  // below.
  noDisplay.env.emplace_back("SDL_VIDEO_DRIVER", "x11");
  const test::ProcessResult video = test::runProcess(VE_GAME_EXE, noDisplay);
  ASSERT_FALSE(video.timedOut);
  EXPECT_EQ(video.exitCode, 1);
  // The pattern is anchored at both ends, so these two lines must be the whole of stderr. SDL's
  // own reason is any non-empty text after the colon.
  EXPECT_TRUE(std::regex_search(
      video.err,
      std::regex("^cannot start the video: [^\n]+\nthe game needs a display: start it in a desktop "
                 "session \\(DISPLAY or WAYLAND_DISPLAY set\\); to run without a display "
                 "\\(screenshots, benchmarks\\), set SDL_VIDEO_DRIVER=offscreen with DISPLAY unset\n$")))
      << video.err;

  // The video starts, but no OpenGL (EGL) library loads for the window.
  test::ProcessOptions noOpenGl = test::headlessGame({"--hidden"});
  // Both library paths point nowhere, so no OpenGL or EGL library loads when the window is
  // created.
  noOpenGl.env.emplace_back("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so.1");
  noOpenGl.env.emplace_back("SDL_EGL_LIBRARY", "/nonexistent/libEGL.so.1");
  const test::ProcessResult window = test::runProcess(VE_GAME_EXE, noOpenGl);
  ASSERT_FALSE(window.timedOut);
  EXPECT_EQ(window.exitCode, 1);
  EXPECT_TRUE(std::regex_search(
      window.err, std::regex("^cannot open the game's window: [^\n]+\nthe window needs OpenGL 3\\.3 from the "
                             "graphics driver \\(Mesa's software one will do; without a display, "
                             "SDL_VIDEO_DRIVER=offscreen draws through EGL\\)\n$")))
      << window.err;
}

// The game under a private X server, with a rule file missing, so start-up fails once the window
// is open.
struct BrokenStartUnderX {
  test::XServer x;
  ProgramCopy copy;
  test::TempFolder archives;

  // Without waves.json, start-up fails after the window is open, where the error box is shown.
  BrokenStartUnderX() {
    std::filesystem::remove(copy.data / "waves.json");
    writeSmallArchiveSet(archives.path());
  }

  test::ProcessOptions options(std::vector<std::string> args) const {
    // There is no --hidden by default, so the window is shown on the private X server. The
    // caller's arguments follow these.
    args.insert(args.begin(), {"--dat", archives.path().string(), "--size", "320x200"});
    test::ProcessOptions options = test::headlessGame(args);
    options.env.emplace_back("SDL_VIDEO_DRIVER", "x11");
    options.env.emplace_back("DISPLAY", x.display());
    options.timeoutSeconds = 120.0;
    return options;
  }

  std::string expectedError() const { return "cannot open " + (copy.data / "waves.json").string() + "\n"; }
};

TEST(Program, AStartUpErrorBoxEndsWithTheGameOnOneSignal) {
  BrokenStartUnderX start;
  // The test is skipped, with the reason, when no X server could be started.
  if (start.x.display().empty()) GTEST_SKIP() << "no X server: " << start.x.problem();
  // There is one run per signal. SIGTERM can be handled and SIGKILL cannot.
  for (const int signal : {SIGTERM, SIGKILL}) {
    test::ChildProcess game(start.copy.exe.string(), start.options({}));
    // The box runs in a process of its own, forked by SDL once the text is on stderr.
    std::vector<int> box;
    // The game's child processes are polled every 10 ms until the box appears or the game ends.
    while (game.running() && box.empty()) {
      box = test::childProcesses(game.pid());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A game that ended without ever showing a box fails here, with its stderr so far.
    ASSERT_FALSE(box.empty()) << game.errSoFar();
    EXPECT_NE(game.errSoFar().find(start.expectedError()), std::string::npos) << game.errSoFar();
    ::kill(game.pid(), signal);
    const test::ProcessResult result = game.wait();
    ASSERT_FALSE(result.timedOut) << "the box kept the game waiting after signal " << signal;
    // Only SIGTERM leaves an exit code to check, since a game killed by SIGKILL has none.
    if (signal == SIGTERM) {
      EXPECT_EQ(result.exitCode, 1) << result.err;
    }
    // An ended process may stay a zombie of whoever adopted it; a box never outlives the game. A
    // generous bound, since a box left behind never ends.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // True while any of the box's processes has not yet ended.
    auto leftOver = [&] { return std::find_if_not(box.begin(), box.end(), test::processEnded) != box.end(); };
    while (leftOver() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(leftOver()) << "the box of a game ended by signal " << signal << " is still there";
  }
}

TEST(Program, AutomatedRunsNeverWaitForAClickOnAStartUpError) {
  BrokenStartUnderX start;
  if (start.x.display().empty()) GTEST_SKIP() << "no X server: " << start.x.problem();
  test::TempFolder out;
  // Hidden window, screenshot mode and benchmark mode are tried in turn. With no one there to
  // click, each must end with exit code 1 and the error text.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--hidden"},
                                               {"--screenshot", (out / "shot.png").string()},
                                               {"--bench", (out / "bench.json").string()}}) {
    const test::ProcessResult result = test::runProcess(start.copy.exe.string(), start.options(args));
    ASSERT_FALSE(result.timedOut) << args[0] << ": a box waited for a click";
    EXPECT_EQ(result.exitCode, 1) << args[0] << "\n" << result.err;
    EXPECT_NE(result.err.find(start.expectedError()), std::string::npos) << args[0] << "\n" << result.err;
  }
}

}  // namespace
}  // namespace ve

// Starts the real program headless (SDL's offscreen driver) and checks how it starts and stops.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "tests/support/archive_writer.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeSmallArchiveSet(const std::filesystem::path& folder) {
  test::ArchiveWriter portal;
  portal.add(0x0E000002, {1, 2, 3, 4});
  test::ArchiveWriter other;
  other.add(0x06000001, {5, 6, 7});
  test::writeArchiveSet(folder, {.portal = &portal, .cell = &other, .highres = &other, .local = &other});
}

TEST(Program, MissingPortalArchiveStopsStartUp) {
  test::TempFolder dat;
  test::TempFolder logs;
  test::ProcessOptions options = test::headlessGame({"--dat", dat.path().string(), "--hidden"});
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
  fromEnv.env.emplace_back("VE_DAT_DIR", empty.path().string());
  const test::ProcessResult failed = test::runProcess(VE_GAME_EXE, fromEnv);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.err.find("client_portal.dat not found"), std::string::npos);

  // --dat wins over VE_DAT_DIR.
  test::ProcessOptions given = test::headlessGame({"--hidden", "--dat", archives.path().string()});
  given.env.emplace_back("VE_DAT_DIR", empty.path().string());
  given.terminateWhen = [](int pid) { return test::processMaps(pid, "client_portal.dat"); };
  const test::ProcessResult ran = test::runProcess(VE_GAME_EXE, given);
  ASSERT_FALSE(ran.timedOut);
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
}

TEST(Program, RunsItsFrameLoopUntilAQuitEvent) {
  test::TempFolder archives;
  writeSmallArchiveSet(archives.path());
  test::TempFolder logs;
  const auto exitLog = logs / "exit.log";

  test::ProcessOptions options = test::headlessGame({"--dat", archives.path().string(), "--hidden"});
  options.env.emplace_back("VE_EXIT_LOG", exitLog.string());
  // SDL turns SIGTERM into a quit event once video is up; the mapped portal archive shows that
  // start-up got past the window.
  options.terminateWhen = [](int pid) { return test::processMaps(pid, "client_portal.dat"); };
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(readFile(exitLog), "window inRun 0 state -1 time 0.0\n");
}

TEST(Program, MissingSecondaryArchivesAreReportedButNotFatal) {
  test::TempFolder archives;
  test::ArchiveWriter portal;
  portal.add(0x0E000002, {1});
  test::writeArchiveSet(archives.path(), {.portal = &portal});

  test::ProcessOptions options = test::headlessGame({"--dat", archives.path().string(), "--hidden"});
  options.terminateWhen = [](int pid) { return test::processMaps(pid, "client_portal.dat"); };
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("client_cell_1.dat: not found"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// A copy of the program with its own "data" folder beside it, so a test can break a rule file.
struct ProgramCopy {
  test::TempFolder root;
  std::filesystem::path exe = root / "bin" / "velmoras-stalwarts";
  std::filesystem::path data = root / "data";

  ProgramCopy() {
    std::filesystem::create_directories(exe.parent_path());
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
  const std::string text = "{\"camera\": {,}}";
  broken.root.write("data/progression.json", text);
  std::string parseError;
  try {
    const nlohmann::json parsed = nlohmann::json::parse(text);
    ADD_FAILURE() << "the fixture must not parse: " << parsed.dump();
  } catch (const std::exception& e) {
    parseError = e.what();
  }
  ASSERT_FALSE(parseError.empty());
  result = test::runProcess(broken.exe.string(), test::headlessGame({"--dat", archives.path().string(), "--hidden"}));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find(parseError + "\n"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace ve

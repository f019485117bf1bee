// The real program started on the generated sample archive set, offline and online.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/support/process.hpp"
#include "tests/support/sample_archives.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"

namespace ve {
namespace {

class SampleSetStart : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    archives_ = test::sampleArchives(VE_SAMPLE_EXE, &error);
    ASSERT_FALSE(archives_.empty()) << error;
  }

  // Runs the game until it has opened its archives, then sends SIGTERM (a quit event).
  test::ProcessResult runGame(std::vector<std::string> args, const std::filesystem::path& saveDir,
                              const std::filesystem::path& tempDir,
                              const std::vector<std::pair<std::string, std::string>>& env = {}) {
    args.insert(args.end(), {"--hidden", "--dat", archives_.string()});
    test::ProcessOptions options = test::headlessGame(std::move(args));
    options.env.insert(options.env.end(), env.begin(), env.end());
    options.env.emplace_back("VE_EXIT_LOG", (logs_ / "exit.log").string());
    options.env.emplace_back("VE_SAVE_DIR", saveDir.string());
    options.env.emplace_back("TMPDIR", tempDir.string());
    options.terminateWhen = [](int pid) { return test::processMaps(pid, "client_portal.dat"); };
    return test::runProcess(VE_GAME_EXE, options);
  }

  std::filesystem::path archives_;
  test::TempFolder logs_;
  test::TempFolder save_;
  test::TempFolder temp_;
};

TEST_F(SampleSetStart, OfflineStartRunsCleanly) {
  const test::ProcessResult result = runGame({"--offline"}, save_.path(), temp_.path());
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "") << "every archive, table and rule file is there";
  EXPECT_TRUE(std::regex_search(result.out, std::regex("^loaded 13 of 13 creature types in [0-9]+ ms\n")))
      << result.out;
  EXPECT_EQ(logs_.read("exit.log"), "window inRun 0 state -1 time 0.0\n");
}

TEST_F(SampleSetStart, TheExitLogListsTheUiImagesThatLoadedWhenAsked) {
  const test::ProcessResult result = runGame({"--offline"}, save_.path(), temp_.path(), {{"VE_UI_ASSETS", "1"}});
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "") << "the legacy fonts and layouts load";
  // The vital bar middle and the panel corner the UI context tries at start-up, ascending.
  EXPECT_EQ(logs_.read("exit.log"), "window inRun 0 state -1 time 0.0\n06007482\n060074C3\n");
}

TEST_F(SampleSetStart, OnlineStartReadsTheOldSaveThroughACopyAndLeavesItAlone) {
  test::TestService service;
  save_.write("server.json", "{\"url\": \"" + service.url() + "\"}\n");
  const std::string notADatabase = "this is not a save file";
  save_.write("save.db", notADatabase);

  const test::ProcessResult result = runGame({}, save_.path(), temp_.path());
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "legacy save not read: integrity check failed\n");
  EXPECT_EQ(logs_.read("exit.log"), "window inRun 0 state -1 time 0.0\n");
  EXPECT_EQ(save_.read("save.db"), notADatabase);
  EXPECT_TRUE(std::filesystem::is_empty(temp_.path())) << "the working copy is removed";
}

TEST_F(SampleSetStart, UnreachableServiceDoesNotHoldTheProgram) {
  save_.write("server.json", "{\"url\": \"https://127.0.0.1:1\", \"timeoutMs\": 60000}\n");
  const test::ProcessResult result = runGame({}, save_.path(), temp_.path());
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace ve

// The real program started on the generated sample archive set, offline and online.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/process.hpp"
#include "tests/support/sample_archives.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"

namespace ve {
namespace {

// Each test gets fresh folders for the exit log, the save directory and TMPDIR. It also gets the
// sample archives SetUp obtains with VE_SAMPLE_EXE; a failure there stops the test with the
// reported error.
class SampleSetStart : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    archives_ = test::sampleArchives(VE_SAMPLE_EXE, &error);
    ASSERT_FALSE(archives_.empty()) << error;
  }

  // Runs the game until it has opened its archives, then sends SIGTERM.
  test::ProcessResult runGame(std::vector<std::string> args, const std::filesystem::path& saveDir,
                              const std::filesystem::path& tempDir,
                              const std::vector<std::pair<std::string, std::string>>& env = {}) {
    // The fixed arguments go after the caller's, so each test passes only what differs, such as
    // --offline.
    args.insert(args.end(), {"--hidden", "--size", "160x90", "--dat", archives_.string()});
    test::ProcessOptions options = test::headlessGame(std::move(args));
    options.env.insert(options.env.end(), env.begin(), env.end());
    options.env.emplace_back("VE_EXIT_LOG", (logs_ / "exit.log").string());
    options.env.emplace_back("VE_SAVE_DIR", saveDir.string());
    // TMPDIR points at temp_, so a test can check that whatever the game puts there is gone by the
    // end.
    options.env.emplace_back("TMPDIR", tempDir.string());
    // The predicate is polled with the child's pid, and the game is terminated once it reports
    // client_portal.dat. Each run therefore ends right after the archives are opened, and a start
    // that never gets that far shows up as a timeout.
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
  // The anchor makes the creature count the very first line of standard output.
  EXPECT_TRUE(std::regex_search(result.out, std::regex("^loaded 13 of 13 creature types in [0-9]+ ms\n")))
      << result.out;
  // The game took the SIGTERM on the menus: inRun 0, time 0.0.
  EXPECT_EQ(logs_.read("exit.log"), "sigterm inRun 0 state -1 time 0.0\n");
}

TEST_F(SampleSetStart, TheExitLogListsTheUiImagesThatLoadedWhenAsked) {
  const test::ProcessResult result = runGame({"--offline"}, save_.path(), temp_.path(), {{"VE_UI_ASSETS", "1"}});
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "") << "the legacy fonts and layouts load";
  // The vital bar middle and the panel corner the UI context tries at start-up, and whatever
  // the frames drawn before the quit loaded (the select screen's art), ascending, one per line.
  const std::string log = logs_.read("exit.log");
  const std::string head = "sigterm inRun 0 state -1 time 0.0\n";
  ASSERT_EQ(log.substr(0, head.size()), head);
  std::vector<std::string> ids;
  // Every line after the head must end in a newline; a trailing partial line fails the test.
  for (size_t at = head.size(); at < log.size();) {
    const size_t end = log.find('\n', at);
    ASSERT_NE(end, std::string::npos) << log;
    ids.push_back(log.substr(at, end - at));
    at = end + 1;
  }
  for (const std::string& id : ids) EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}"))) << id;
  // Sorted with no adjacent equals means each id is listed once.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "06007482"), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "060074C3"), ids.end());
}

// With no --offline the game takes the online path to the test service named in server.json. The
// save.db is not a database, so the game must report it on stderr, keep it byte for byte and clear
// its working copy from TMPDIR.
TEST_F(SampleSetStart, OnlineStartReadsTheOldSaveThroughACopyAndLeavesItAlone) {
  test::TestService service;
  save_.write("server.json", "{\"url\": \"" + service.url() + "\"}\n");
  const std::string notADatabase = "this is not a save file";
  save_.write("save.db", notADatabase);

  const test::ProcessResult result = runGame({}, save_.path(), temp_.path());
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err,
            "legacy save " + (save_ / "save.db").string() +
                " not read: integrity check failed; its characters cannot be imported (the file is "
                "left as it is: move it away to stop this message)\n");
  EXPECT_EQ(logs_.read("exit.log"), "sigterm inRun 0 state -1 time 0.0\n");
  EXPECT_EQ(save_.read("save.db"), notADatabase);
  EXPECT_TRUE(std::filesystem::is_empty(temp_.path())) << "the working copy is removed";
}

TEST_F(SampleSetStart, UnreachableServiceDoesNotHoldTheProgram) {
  // Port 1 on loopback with a 60 s timeout: the run must still reach its archives and end by the
  // SIGTERM inside the harness's limit, with nothing on stderr.
  save_.write("server.json", "{\"url\": \"https://127.0.0.1:1\", \"timeoutMs\": 60000}\n");
  const test::ProcessResult result = runGame({}, save_.path(), temp_.path());
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace ve

// The real program ending a quick run on the sample archive set: the run forfeits after a
// second and waits in its end state for the player.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/process.hpp"
#include "tests/support/sample_archives.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

TEST(RunEndProgram, AQuickRunEndedAfterASecondWaitsInItsEndState) {
  std::string error;
  const std::filesystem::path archives = test::sampleArchives(VE_SAMPLE_EXE, &error);
  ASSERT_FALSE(archives.empty()) << error;
  test::TempFolder output;
  // The run clock moves at most 0.1 s a frame, so a loaded machine needs many wall seconds to reach
  // the end: the shot comes long after it, in a small window.
  test::ProcessOptions options = test::headlessGame({"--quick", "--hidden", "--stand", "--end-after", "1", "--size",
                                                     "160x90", "--screenshot", (output / "end.png").string(),
                                                     "--shot-delay", "20", "--dat", archives.string()});
  options.env.emplace_back("VE_EXIT_LOG", (output / "exit.log").string());
  options.env.emplace_back("VE_SAVE_DIR", (output / "save").string());
  options.timeoutSeconds = 180.0;
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
  ASSERT_FALSE(result.timedOut);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(std::regex_match(output.read("exit.log"), std::regex("loop inRun 1 state 3 time 1\\.[0-9]\n")))
      << output.read("exit.log");
}

}  // namespace
}  // namespace ve

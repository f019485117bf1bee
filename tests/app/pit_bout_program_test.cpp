// The real program on the sample set playing a Pit bout against a bot clone by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/support/process.hpp"
#include "tests/support/sample_archives.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

TEST(PitBoutProgram, ALostBoutReturnsToTheHubOnItsOwn) {
  std::string error;
  const std::filesystem::path archives = test::sampleArchives(VE_SAMPLE_EXE, &error);
  ASSERT_FALSE(archives.empty()) << error;
  test::TempFolder output;
  test::TempFolder save;
  const auto shot = output.path() / "s.png";
  // The end clock runs on frame time capped at 0.1 s, so a slow (sanitized, shared) machine needs
  // more wall time than the 1 s + 3.5 s of the bout: the screenshot waits long enough for both.
  test::ProcessOptions options =
      test::headlessGame({"--dat", archives.string(), "--pit", "0", "--hidden", "--stand", "--end-after", "1",
                          "--size", "160x90", "--screenshot", shot.string(), "--shot-delay", "30"});
  options.env.emplace_back("VE_EXIT_LOG", (output.path() / "exit.log").string());
  options.env.emplace_back("VE_SAVE_DIR", save.path().string());
  options.timeoutSeconds = 240.0;
  const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Forfeited just after 1 s, dying, and back in the menus before the screenshot.
  const std::string log = output.read("exit.log");
  EXPECT_TRUE(std::regex_match(log, std::regex("loop inRun 0 state 3 time 1\\.[0-9]\n"))) << log;
  EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace ve

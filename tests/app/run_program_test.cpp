// The real program playing a run on the sample archive set, headless: the quick start with the run
// options, its screenshot, its exit log and the benchmark report.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "tests/support/png_read.hpp"
#include "tests/support/process.hpp"
#include "tests/support/sample_archives.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

class RunProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    archives_ = test::sampleArchives(VE_SAMPLE_EXE, &error);
    ASSERT_FALSE(archives_.empty()) << error;
  }

  test::ProcessResult run(std::vector<std::string> args, double timeout = 120.0) {
    args.insert(args.end(), {"--hidden", "--dat", archives_.string(), "--seed", "777"});
    test::ProcessOptions options = test::headlessGame(std::move(args));
    options.env.emplace_back("VE_EXIT_LOG", (output_ / "exit.log").string());
    options.env.emplace_back("VE_SAVE_DIR", (output_ / "save").string());
    options.timeoutSeconds = timeout;
    return test::runProcess(VE_GAME_EXE, options);
  }

  // The clock of the exit log line of a run that ended by the screenshot.
  double exitClock() {
    const std::string log = output_.read("exit.log");
    std::smatch match;
    if (!std::regex_match(log, match, std::regex("loop inRun 1 state [0-5] time ([0-9]+\\.[0-9])\n"))) {
      ADD_FAILURE() << "exit log: " << log;
      return -1.0;
    }
    return std::stod(match[1]);
  }

  std::filesystem::path archives_;
  test::TempFolder output_;
};

TEST_F(RunProgram, AQuickRunSkippedToTwoMinutesIsPhotographedWithItsWorld) {
  const auto shot = output_ / "run.png";
  const test::ProcessResult result = run({"--quick", "--god", "--stand", "--skip-to", "120", "--screenshot",
                                          shot.string(), "--shot-delay", "1"});
  ASSERT_FALSE(result.timedOut);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const double clock = exitClock();
  EXPECT_GE(clock, 120.0);
  EXPECT_LT(clock, 130.0);

  const test::Png png = test::readPng(shot);
  ASSERT_GT(png.width, 0);
  // The fog's clear colour shows only where nothing is drawn: the terrain fills most of the frame
  // and the models add many colours of their own.
  const size_t count = static_cast<size_t>(png.width) * static_cast<size_t>(png.height);
  size_t clear = 0;
  std::set<uint32_t> colours;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = png.rgba.data() + 4 * i;
    if (p[0] == 0xC1 && p[1] == 0xC6 && p[2] == 0xDB) ++clear;
    colours.insert(static_cast<uint32_t>(p[0] >> 3) << 10 | static_cast<uint32_t>(p[1] >> 3) << 5 |
                   (p[2] >> 3));
  }
  EXPECT_LT(clear, count / 2);
  EXPECT_GT(colours.size(), 200u);
}

// The bench's top-ups bring the horde and the gems around the player at once.
TEST_F(RunProgram, ABenchRunIsPhotographedWithTheHordeAroundThePlayer) {
  const auto shot = output_ / "horde.png";
  const test::ProcessResult result = run({"--bench", (output_ / "bench.txt").string(), "--size", "800x450",
                                          "--screenshot", shot.string(), "--shot-delay", "2"});
  ASSERT_FALSE(result.timedOut);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const test::Png png = test::readPng(shot);
  ASSERT_GT(png.width, 0);
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < png.rgba.size(); i += 4) {
    const uint8_t* p = png.rgba.data() + i;
    colours.insert(static_cast<uint32_t>(p[0] >> 3) << 10 | static_cast<uint32_t>(p[1] >> 3) << 5 |
                   (p[2] >> 3));
  }
  EXPECT_GT(colours.size(), 400u);
}

TEST_F(RunProgram, TheRunLengthScalesTheSkippedClock) {
  struct Case {
    const char* minutes;
    double low, high;
  };
  for (const Case c : {Case{"30", 240.0, 250.0}, Case{"0", 4.0, 12.0}}) {
    const test::ProcessResult result =
        run({"--quick", "--god", "--stand", "--skip-to", "120", "--run-minutes", c.minutes, "--size", "160x90",
             "--screenshot", (output_ / "s.png").string(), "--shot-delay", "1"});
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const double clock = exitClock();
    EXPECT_GE(clock, c.low) << c.minutes;
    EXPECT_LT(clock, c.high) << c.minutes;
  }
}

// A screenshot whose delay outlasts the bench window is taken when the window closes.
TEST_F(RunProgram, TheBenchSamplesAQuickRunAndWritesItsReport) {
  const auto report = output_ / "bench.txt";
  const auto shot = output_ / "late.png";
  const test::ProcessResult result = run(
      {"--bench", report.string(), "--size", "160x90", "--screenshot", shot.string(), "--shot-delay", "600"}, 300.0);
  ASSERT_FALSE(result.timedOut);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_GT(test::readPng(shot).width, 0) << result.err;
  const std::string text = output_.read("bench.txt");
  EXPECT_TRUE(std::regex_search(
      text, std::regex("Load: [1-9][0-9]* frames sampled over 8 s with 1000 enemies, 2000 projectiles, 2000 "
                       "pickups kept topped up\n")))
      << text;
  EXPECT_TRUE(
      std::regex_search(text, std::regex("game tick [0-9.]+ ms \\(sim [0-9.]+ ms\\)\nscene [0-9.]+ ms")))
      << text;
  EXPECT_TRUE(std::regex_search(output_.read("exit.log"), std::regex("^loop inRun 1 state [0-5] time ")));
}

}  // namespace
}  // namespace ve

// The program's screenshot mode, headless under SDL's offscreen driver: the menus' first frames
// (or a bout's) are photographed and the program ends by itself, whatever the reader of a FIFO does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "tests/support/archive_writer.hpp"
#include "tests/support/fifo.hpp"
#include "tests/support/process.hpp"
#include "tests/support/sample_archives.hpp"
#include "tests/support/temp_folder.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace ve {
namespace {

class ProgramScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ArchiveWriter portal;
    portal.add(0x0E000002, {1, 2, 3, 4});
    test::ArchiveWriter other;
    other.add(0x06000001, {5, 6, 7});
    test::writeArchiveSet(archives_.path(),
                          {.portal = &portal, .cell = &other, .highres = &other, .local = &other});
  }

  test::ProcessOptions options(const std::filesystem::path& shot) const {
    test::ProcessOptions options =
        test::headlessGame({"--dat", archives_.path().string(), "--offline", "--hidden", "--screenshot",
                            shot.string(), "--shot-delay", "1"});
    options.env.emplace_back("VE_EXIT_LOG", (output_ / "exit.log").string());
    // A loaded machine takes several seconds to start; a FIFO's reader is waited for 10 s.
    options.timeoutSeconds = 90.0;
    return options;
  }

  test::ProcessResult run(const std::filesystem::path& shot) {
    return test::runProcess(VE_GAME_EXE, options(shot));
  }

  test::TempFolder archives_;
  test::TempFolder output_;
};

TEST_F(ProgramScreenshot, WritesThePngOfTheMenusAndEndsTheProgram) {
  const auto shot = output_ / "shot.png";
  const test::ProcessResult result = run(shot);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr) << result.err;
  EXPECT_EQ(width, 1600);  // the default window size, one pixel per point offscreen
  EXPECT_EQ(height, 900);
  EXPECT_EQ(pixels[0], 0x15);
  EXPECT_EQ(pixels[1], 0x10);
  EXPECT_EQ(pixels[2], 0x0C);
  EXPECT_EQ(pixels[3], 0xFF);
  stbi_image_free(pixels);
  EXPECT_EQ(output_.read("exit.log"), "loop inRun 0 state -1 time 0.0\n");
}

TEST_F(ProgramScreenshot, AnUnwritablePathEndsWithExitCodeOneAndSaysWhy) {
  const auto shot = output_ / "missing" / "shot.png";
  const test::ProcessResult result = run(shot);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("screenshot " + shot.string() + " not written: No such file or directory"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(std::filesystem::exists(shot));
}

TEST_F(ProgramScreenshot, AFifoWhoseReaderTakesNothingEndsTheProgramAfterTheShotsWait) {
  const auto fifo = output_ / "shot.png";
  test::makeFifo(fifo);
  const int reader = test::openStalledReader(fifo);
  ASSERT_GE(reader, 0);
  const test::ProcessResult result = run(fifo);
  ::close(reader);
  ASSERT_FALSE(result.timedOut) << "the write waited for the reader for ever";
  EXPECT_EQ(result.exitCode, 1);
  const std::string head = "screenshot " + fifo.string() + " not written: the pipe took 4096 of ";
  const size_t at = result.err.find(head);
  ASSERT_NE(at, std::string::npos) << result.err;
  EXPECT_TRUE(std::regex_search(result.err.substr(at + head.size()),
                                std::regex("^[0-9]+ bytes, then nothing more for 10 s\n")))
      << result.err;
  EXPECT_EQ(result.err.find("FIFO with no reader"), std::string::npos) << "it had one";
}

TEST_F(ProgramScreenshot, AFifoReaderThatGoesAwayDuringTheWriteIsNamedAndTheGameEndsInOrder) {
  const auto fifo = output_ / "shot.png";
  test::makeFifo(fifo);
  int reader = test::openStalledReader(fifo);
  ASSERT_GE(reader, 0);
  test::ChildProcess game(VE_GAME_EXE, options(fifo));
  // The reader goes once the first bytes of the image are in the pipe.
  pollfd bytes{.fd = reader, .events = POLLIN, .revents = 0};
  while (game.running() && ::poll(&bytes, 1, 100) == 0) {
  }
  ::close(reader);
  const test::ProcessResult result = game.wait();
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.signal, 0) << result.err;
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("screenshot " + fifo.string() + " not written: Broken pipe\n"), std::string::npos)
      << result.err;
  EXPECT_EQ(output_.read("exit.log"), "loop inRun 0 state -1 time 0.0\n");
}

// A reader that takes a bout's screenshot 64 KiB every half second, far slower than the game writes,
// gets all of it: the reader is waited for only while it takes nothing, not from the first byte.
TEST(ProgramScreenshotFifo, ASlowReaderGetsTheWholeShotOfABout) {
  std::string error;
  const std::filesystem::path archives = test::sampleArchives(VE_SAMPLE_EXE, &error);
  ASSERT_FALSE(archives.empty()) << error;
  test::TempFolder output;
  test::TempFolder save;
  const auto fifo = output / "shot.png";
  test::makeFifo(fifo);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  test::ProcessOptions options =
      test::headlessGame({"--dat", archives.string(), "--pit", "0", "--offline", "--hidden", "--size",
                          "1600x900", "--screenshot", fifo.string(), "--shot-delay", "1"});
  options.env.emplace_back("VE_EXIT_LOG", (output / "exit.log").string());
  options.env.emplace_back("VE_SAVE_DIR", save.path().string());
  options.timeoutSeconds = 240.0;
  test::ChildProcess game(VE_GAME_EXE, options);
  std::string png;
  char bytes[65536];
  // Before the game opens the FIFO and after it closes it a read finds no writer and takes nothing;
  // once the game has ended, what is left in the pipe is taken whole.
  for (bool ended = false; !ended;) {
    ended = !game.running();
    for (size_t taken = 0; ended || taken < sizeof bytes;) {
      const ssize_t n = ::read(reader, bytes, sizeof bytes - (ended ? 0 : taken));
      if (n <= 0) break;
      png.append(bytes, static_cast<size_t>(n));
      taken += static_cast<size_t>(n);
    }
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ::close(reader);
  const test::ProcessResult result = game.wait();
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("not written"), std::string::npos) << result.err;
  // Far more than the half-second pace takes in 10 s.
  EXPECT_GT(png.size(), size_t{2} * 10 * sizeof bytes);
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                          static_cast<int>(png.size()), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr) << png.size() << " bytes: " << stbi_failure_reason();
  stbi_image_free(pixels);
  EXPECT_EQ(width, 1600);
  EXPECT_EQ(height, 900);
  EXPECT_EQ(output.read("exit.log").substr(0, 10), "loop inRun") << result.err;
}

}  // namespace
}  // namespace ve

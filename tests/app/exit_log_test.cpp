#include "app/exit_log.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ExitLog, WritesOneLineAndTheImageIds) {
  test::TempFolder dir;
  const auto path = dir.path() / "exit.log";
  writeExitLog(path, {}, nullptr);
  EXPECT_EQ(readFile(path), "loop inRun 0 state -1 time 0.0\n");

  const std::vector<uint32_t> ids{0x06000001, 0x0600229F};
  writeExitLog(path, {.reason = "escape", .inRun = true, .runState = 3, .runSeconds = 62.45f}, &ids);
  EXPECT_EQ(readFile(path), "escape inRun 1 state 3 time 62.5\n06000001\n0600229F\n");
}

TEST(ExitLog, UnwritablePathIsSkipped) {
  test::TempFolder dir;
  writeExitLog(dir.path() / "missing" / "exit.log", {}, nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

}  // namespace
}  // namespace ve

#include "net/saved_login.hpp"

#include <gtest/gtest.h>

#include <string>

#include "net/token_seal.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

using test::TempFolder;

TEST(SavedLogin, ABrokenFileSaysWhyWithoutShowingTheToken) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {R"({"refresh":"tok-secret","server":"https://127.0.0.1:9","username":"ann"})", ""},
      {R"({"refresh":"tok-secret","server":"https://127.0.0.1:9")", "not valid JSON"},
      {"", "not valid JSON"},
      {R"(["tok-secret"])", "not a JSON object but array"},
      {R"({"refresh":7,"server":"x"})", "\"refresh\" must be text, but is number"},
      {R"({"refresh":"tok-secret","server":null})", "\"server\" must be text, but is null"},
      {R"({"refresh":"tok-secret","username":false})", "\"username\" must be text, but is boolean"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.write("session.json", c.text);
    const std::string problem = savedLoginProblem(folder.path());
    EXPECT_EQ(problem, c.problem) << c.text;
    EXPECT_EQ(problem.find("tok-secret"), std::string::npos);
  }
  TempFolder none;
  EXPECT_EQ(savedLoginProblem(none.path()), "");
}

TEST(SavedLogin, AFifoInItsPlaceGivesNoTokenWithoutBlocking) {
  TempFolder folder;
  test::makeFifo(folder / "session.json");
  std::string token = "stale";
  std::string problem;
  EXPECT_TRUE(test::returnsWithoutBlocking(folder / "session.json", [&] {
    token = readSavedRefresh(folder.path(), "https://127.0.0.1:9");
    problem = savedLoginProblem(folder.path());
  }));
  EXPECT_EQ(token, "");
  EXPECT_EQ(problem, "is a FIFO (named pipe), not a file");
}

TEST(SavedLogin, TheTokenIsReadForItsOwnServerOnly) {
  TempFolder folder;
  ASSERT_TRUE(writeSavedLogin(folder.path(), "tok-1", "https://127.0.0.1:9", "ann"));
  EXPECT_EQ(savedLoginProblem(folder.path()), "");
  EXPECT_EQ(readSavedRefresh(folder.path(), "https://127.0.0.1:9"), "tok-1");
  EXPECT_EQ(readSavedRefresh(folder.path(), "https://127.0.0.1:10"), "");
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// A sealed token that does not open (the key is gone, broken or another one) is no plain token:
// it is never sent, and the file says why it is not used.
TEST(SavedLogin, ASealedTokenThatDoesNotOpenIsNotUsedAndNamed) {
  TempFolder folder;
  test::ConfigHomeScope configHome(folder / "config");
  ASSERT_TRUE(writeSavedLogin(folder / "save", "tok-1", "https://127.0.0.1:9", "ann"));
  ASSERT_EQ(readSavedRefresh(folder / "save", "https://127.0.0.1:9"), "tok-1");
  const std::filesystem::path key = tokenKeyPath();
  std::filesystem::remove(key);
  std::filesystem::create_directories(key);
  EXPECT_EQ(readSavedRefresh(folder / "save", "https://127.0.0.1:9"), "");
  EXPECT_EQ(savedLoginProblem(folder / "save"), "its token does not open with the key " + key.string());
  // A token in plain form is still read.
  folder.write("save/session.json", R"({"refresh":"tok-2","server":"https://127.0.0.1:9"})");
  EXPECT_EQ(readSavedRefresh(folder / "save", "https://127.0.0.1:9"), "tok-2");
  EXPECT_EQ(savedLoginProblem(folder / "save"), "");
}

}  // namespace
}  // namespace ve

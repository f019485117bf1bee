/*
 * Tests the saved-login file in a folder: writeSavedLogin stores a refresh token with its server
 * and username, readSavedRefresh gives the token back only for that same server, and
 * savedLoginProblem returns why session.json cannot be used, or "" when it can or when no file is
 * there. The tests keep the token out of every problem text, read a FIFO in the file's place
 * without blocking, treat a sealed token whose key no longer opens it as unusable while still
 * reading a plain one, and expect a failed write to name its failing step with the system's reason
 * and leave no session.json behind. Each case gets its own TempFolder, and ConfigHomeScope puts
 * the key under it.
 */
#include "net/saved_login.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "net/token_seal.hpp"
#include "platform/file_io.hpp"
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
  // The first row is a valid file and so expects ""; the others name the JSON type found (array,
  // number, null, boolean) and, for a member of the wrong type, that member.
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
    // The secret appears in most file texts, so its absence from every problem shows that the text
    // never quotes the file.
    EXPECT_EQ(problem.find("tok-secret"), std::string::npos);
  }
  // A folder with no session.json counts as no problem, not as a broken file.
  TempFolder none;
  EXPECT_EQ(savedLoginProblem(none.path()), "");
}

TEST(SavedLogin, AFifoInItsPlaceGivesNoTokenWithoutBlocking) {
  TempFolder folder;
  // Opening a FIFO for reading waits for a writer, so a reader that opened it plainly would hang;
  // returnsWithoutBlocking keeps the test from hanging with it.
  test::makeFifo(folder / "session.json");
  // The token starts non-empty so that the later "" shows the read really cleared it.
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
  // A server that differs only in its port gets nothing.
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
  // Points the configuration home into the temporary folder, so tokenKeyPath and the key it names
  // lie under it.
  test::ConfigHomeScope configHome(folder / "config");
  ASSERT_TRUE(writeSavedLogin(folder / "save", "tok-1", "https://127.0.0.1:9", "ann"));
  // This first read shows that the sealed token opens while the key is intact.
  ASSERT_EQ(readSavedRefresh(folder / "save", "https://127.0.0.1:9"), "tok-1");
  const std::filesystem::path key = tokenKeyPath();
  // Replacing the key file with a directory of the same name leaves a key that cannot be read, so
  // the sealed token no longer opens.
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

namespace ve {
namespace {

// A saved login that cannot be written says which step failed and the system's own reason for
// it: the save folder, the file, or the key that seals the token (a broken key's replacement
// included, rather than what was wrong with the old one). Nothing is written.
TEST(SavedLogin, AFailedWriteNamesTheStepThatFailedAndItsReason) {
  namespace fs = std::filesystem;
  // make builds the obstacle inside the temporary folder before the write; problem builds the
  // expected text from that folder's real paths, which change each run.
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> make;
    fs::path save;  // under the temporary folder
    std::function<std::string(const TempFolder&)> problem;
  };
  // Where the key file lies once the configuration home is folder/config.
  const auto keyOf = [](const TempFolder& folder) {
    return folder / "config" / "VelmorasStalwarts" / "session.key";
  };
  const Case cases[] = {
      {"the save folder under a file", [](const TempFolder& f) { f.write("blocker", "x"); }, "blocker/save",
       [](const TempFolder& f) {
         // A plain file named blocker makes blocker/save impossible to create, so the first step,
         // making the save folder, fails with the system's ENOTDIR text.
         return "cannot make the folder " + (f / "blocker" / "save").string() + ": Not a directory";
       }},
      {"a folder at the temporary name", [](const TempFolder& f) { f.write("save/session.json.tmp/x", "x"); },
       "save",
       [](const TempFolder& f) {
         // The file is written under the temporary name first, and a non-empty folder already at
         // that name makes the write fail there.
         return "cannot write " + (f / "save" / "session.json.tmp").string() + ": File exists";
       }},
      {"a broken key whose replacement fails",
       [&](const TempFolder& f) {
         // A key of 31 bytes is broken, so the write tries to replace it, and the folder at
         // session.key.tmp makes that replacement fail; the reason reported is the replacement's.
         f.write("config/VelmorasStalwarts/session.key", std::string(31, 'k'));
         f.write("config/VelmorasStalwarts/session.key.tmp/x", "x");
       },
       "save",
       [&](const TempFolder& f) {
         return "the key that seals the token could not be written: cannot write " + keyOf(f).string() +
                ".tmp: File exists";
       }},
      {"the configuration folder a file", [](const TempFolder& f) { f.write("config", "x"); }, "save",
       [&](const TempFolder& f) {
         // A file named config stands where the key's folders must be made, so making the key's
         // folder fails.
         return "the key that seals the token could not be written: cannot make the folder " +
                keyOf(f).parent_path().string() + ": Not a directory";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    // Each case gets its own configuration home, so a key made in one case never reaches the next.
    test::ConfigHomeScope configHome(folder / "config");
    c.make(folder);
    std::string problem;
    EXPECT_FALSE(writeSavedLogin(folder / c.save, "tok-1", "https://127.0.0.1:9", "ann", &problem));
    EXPECT_EQ(problem, c.problem(folder));
    // Whichever step failed, no session.json may be left in the save folder.
    EXPECT_TRUE(nothingAt(folder / c.save / "session.json"));
  }
}

}  // namespace
}  // namespace ve

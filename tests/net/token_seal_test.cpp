// The key that seals the saved login: every way its file can be broken is named, with what the game
// does instead, and that is what it does.
#include "net/token_seal.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/big_files.hpp"
#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A bound Unix socket at `path`, closed again (the socket file stays).
void makeSocketFile(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

constexpr const char* kReplaced =
    "a saved login cannot be opened, and the next login with \"Remember me\" puts a new key in its place";
constexpr const char* kNotRemembered =
    "a saved login cannot be opened, and logins are not remembered on this PC until it is moved away";

TEST(TokenKey, EveryBrokenKeyIsNamedWithWhatTheGameDoesInstead) {
  // Each case makes the key's folder `dir` (or not) and what lies at `key`.
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir, const fs::path& key)> make;
    std::string reason;  // empty: nothing to report; "{dir}": the key's folder, "{config}": the one above
    std::string outcome;
    bool sealable;  // a remembered login is still saved, over what was there
  };
  const std::string tooLarge = "is larger than 32 bytes, more than a file of this kind ever holds";
  const auto bytes = [](size_t n) {
    return [n](const fs::path& dir, const fs::path& key) {
      fs::create_directories(dir);
      writeFile(key, std::string(n, 'k'));
    };
  };
  const auto inFolder = [](std::function<void(const fs::path& dir, const fs::path& key)> make) {
    return [make](const fs::path& dir, const fs::path& key) {
      fs::create_directories(dir);
      make(dir, key);
    };
  };
  const Case cases[] = {
      {"missing", inFolder([](const fs::path&, const fs::path&) {}), "", "", true},
      {"no folder yet", [](const fs::path&, const fs::path&) {}, "", "", true},
      {"a key", bytes(32), "", "", true},
      {"empty", bytes(0), "is empty, not a key of 32 bytes", kReplaced, true},
      {"one byte", bytes(1), "holds 1 byte, not a key of 32", kReplaced, true},
      {"31 bytes", bytes(31), "holds 31 bytes, not a key of 32", kReplaced, true},
      {"33 bytes", bytes(33), tooLarge, kReplaced, true},
      {"8 GiB",
       inFolder([](const fs::path&, const fs::path& key) { test::writeSparseFile(key, size_t{8} << 30); }),
       tooLarge, kReplaced, true},
      {"a FIFO", inFolder([](const fs::path&, const fs::path& key) { test::makeFifo(key); }),
       "is a FIFO (named pipe), not a file", kReplaced, true},
      {"a folder",
       inFolder([](const fs::path&, const fs::path& key) { fs::create_directories(key / "inside"); }),
       "is a folder", kNotRemembered, false},
      {"a link to itself",
       inFolder([](const fs::path&, const fs::path& key) { fs::create_symlink(key, key); }),
       "is a loop of symbolic links", kReplaced, true},
      {"a link to nothing",
       inFolder([](const fs::path& dir, const fs::path& key) { fs::create_symlink(dir / "gone", key); }),
       std::strerror(ENOENT), kReplaced, true},
      {"a link to a folder", inFolder([](const fs::path& dir, const fs::path& key) {
         fs::create_directories(dir / "other");
         fs::create_symlink(dir / "other", key);
       }),
       "is a folder", kReplaced, true},
      {"a link to a device",
       inFolder([](const fs::path&, const fs::path& key) { fs::create_symlink("/dev/null", key); }),
       "not a regular file", kReplaced, true},
      {"a link to a long file", inFolder([](const fs::path& dir, const fs::path& key) {
         test::writeSparseFile(dir / "long", 4096);
         fs::create_symlink(dir / "long", key);
       }),
       tooLarge, kReplaced, true},
      {"a socket", inFolder([](const fs::path&, const fs::path& key) { makeSocketFile(key); }),
       std::strerror(ENXIO), kReplaced, true},
      {"its folder a link loop", [](const fs::path& dir, const fs::path&) { fs::create_symlink(dir, dir); },
       "is a loop of symbolic links", kNotRemembered, false},
      {"its folder a file", [](const fs::path& dir, const fs::path&) { writeFile(dir, "x"); },
       "cannot be made, since {dir} is not a folder",
       "logins are not remembered on this PC until that is moved away", false},
      {"the configuration folder a file",
       [](const fs::path& dir, const fs::path&) {
         fs::remove(dir.parent_path());
         writeFile(dir.parent_path(), "x");
       },
       "cannot be made, since {config} is not a folder",
       "logins are not remembered on this PC until that is moved away", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;
    const fs::path dir = folder / "config" / "VelmorasStalwarts";
    const fs::path key = dir / "session.key";
    fs::create_directories(dir.parent_path());
    c.make(dir, key);
    std::string reason = c.reason;
    if (auto at = reason.find("{dir}"); at != std::string::npos) reason.replace(at, 5, dir.string());
    if (auto at = reason.find("{config}"); at != std::string::npos)
      reason.replace(at, 8, dir.parent_path().string());
    const TokenKeyProblem problem = tokenKeyProblem(key);
    EXPECT_EQ(problem.reason, reason);
    EXPECT_EQ(problem.outcome, c.outcome);
    // What the outcome says is what happens.
    std::string why;
    const std::optional<std::string> sealed = sealToken("refresh-1", key, &why);
    EXPECT_EQ(sealed.has_value(), c.sealable);
    // Why not: the new key's own write failure.
    if (!sealed) {
      EXPECT_EQ(why.rfind("the key that seals the token could not be written: cannot ", 0), 0u) << why;
    }
    if (sealed) {
      EXPECT_EQ(unsealToken(*sealed, key), "refresh-1");
      EXPECT_EQ(tokenKeyProblem(key).reason, "");
    }
  }
}

TEST(TokenKey, WithoutAConfigurationFolderNothingIsSealedAndThatIsSaid) {
  std::string why;
  EXPECT_FALSE(sealToken("refresh-1", fs::path(), &why));
  EXPECT_EQ(why, "there is no configuration folder for the key that seals the token");
}

}  // namespace
}  // namespace ve

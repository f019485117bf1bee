/*
 * Tests how start-up finds the save folder, lays launch options over the server settings, and
 * reports settings files that are missing, broken, hostile or unreadable. Each loader and reporter
 * takes a FILE* for its messages, and CapturedStream backs that stream with a temporary file so a
 * test can compare the whole printed text. Missing files print nothing. A broken file gets one
 * line naming its path, the reason and what the game does instead, while values read before the
 * fault are kept. Lines come out in the order the calls are made.
 */
#include "app/startup_settings.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "gamedata/pit_tuning.hpp"
#include "gamedata/service_config.hpp"
#include "net/server_config.hpp"
#include "tests/support/big_files.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

// With no profile, the save folder is the save file's own folder; a profile moves it to a
// profiles/<name> folder beside the save file.
TEST(StartupSettings, ProfilesLiveBesideTheSave) {
  LaunchOptions options;
  EXPECT_EQ(saveFolderFor(options, "/home/p/.local/share/VelmorasStalwarts/save.db"),
            "/home/p/.local/share/VelmorasStalwarts");
  options.profile = "alt";
  EXPECT_EQ(saveFolderFor(options, "/s/save.db"), "/s/profiles/alt");
}

// Default LaunchOptions change none of the four fields. Each option that is set replaces its
// field, the word "none" for the LAN address empties it, and noLan empties the fallback.
TEST(StartupSettings, ServerOptionsOverrideTheSettingsFiles) {
  ServerConfig config;
  config.host = "file-host";
  config.lanAddress = "127.0.0.2";
  config.url = "https://file";
  config.lanFallback = "127.0.0.3";

  ServerConfig unchanged = config;
  applyServerOverrides(LaunchOptions{}, unchanged);
  EXPECT_EQ(unchanged.host, "file-host");
  EXPECT_EQ(unchanged.lanAddress, "127.0.0.2");
  EXPECT_EQ(unchanged.url, "https://file");
  EXPECT_EQ(unchanged.lanFallback, "127.0.0.3");

  LaunchOptions options;
  options.serverHost = "localhost";
  options.serverLan = "none";
  options.serverUrl = "https://127.0.0.1:8443";
  options.noLan = true;
  applyServerOverrides(options, config);
  EXPECT_EQ(config.host, "localhost");
  EXPECT_EQ(config.lanAddress, "");
  EXPECT_EQ(config.url, "https://127.0.0.1:8443");
  EXPECT_EQ(config.lanFallback, "");

  options.serverLan = "None";  // only the exact word empties the address
  applyServerOverrides(options, config);
  EXPECT_EQ(config.lanAddress, "None");
}

// What a function printed on a stream of its own.
class CapturedStream {
 public:
  // The stream is an anonymous temporary file, deleted when the destructor closes it.
  CapturedStream() : file_(std::tmpfile()) {}
  ~CapturedStream() { std::fclose(file_); }
  std::FILE* get() const { return file_; }
  // Flushes first so everything written through get() is in the file, then rewinds and reads it
  // back in 512-byte chunks until fread returns 0; because it rewinds each time, it returns the
  // full text on every call.
  std::string text() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  std::FILE* file_;
};

// The install file is valid JSON with one port out of range; the save file holds a raw 0xFF byte,
// which is not JSON. The host read from the install file survives, and each file is named once,
// install first, then save. server.json is read beside the data folder passed in, not inside it.
TEST(StartupSettings, BrokenSettingsFilesAreNamedWithTheReason) {
  test::TempFolder install;
  test::TempFolder save;
  install.write("server.json", R"({"host":"install-host","webPort":70000})");
  save.write("server.json", "{\"host\": \xFF}");
  CapturedStream err;
  ServerConfig config;
  loadServerSettings(install / "data", save.path(), config, err.get());
  EXPECT_EQ(config.host, "install-host");
  EXPECT_EQ(
      err.text(),
      (install / "server.json").string() +
          ": \"webPort\" must be a port number in 1..65535; correct the value, or remove the key to use its "
          "default; "
          "its remaining settings keep their defaults\n" +
          (save / "server.json").string() +
          ": [json.exception.parse_error.101] parse error at line 1, column 10: syntax error while parsing "
          "value - "
          "invalid literal; last read: '\"host\": \\xFF'; write it as a JSON object of settings, or remove "
          "it to use "
          "the defaults; its remaining settings keep their defaults\n");

  // Nothing exists under this folder, so the server, saved-login and service loaders all stay
  // silent.
  CapturedStream quiet;
  test::TempFolder none;
  loadServerSettings(none / "data", none.path(), config, quiet.get());
  reportSavedLogin(none.path(), quiet.get(), none / "config" / "session.key");
  ServiceConfig service;
  loadServiceSettings(none.path(), service, quiet.get());
  EXPECT_EQ(quiet.text(), "") << "missing files are no problem";

  // service.json is read inside the data folder, while session.json is read from the save folder;
  // a JSON array where an object is expected is refused and named.
  install.write("data/service.json", R"({"botCount": 9999})");
  save.write("session.json", "[1]");
  CapturedStream reported;
  loadServiceSettings(install / "data", service, reported.get());
  reportSavedLogin(save.path(), reported.get(), save / "config" / "session.key");
  EXPECT_EQ(
      reported.text(),
      (install / "data" / "service.json").string() +
          ": \"botCount\" must lie in 0..256; correct the value, or remove the key to use its default; its "
          "remaining settings keep their defaults\n" +
          (save / "session.json").string() + ": not a JSON object but array; the saved login is not used\n");
}

// A folder that exists and one not made yet pass silently; a plain file and a self-looping link
// are each named with the reason and the fixed outcome text.
TEST(StartupSettings, ASaveFolderThatCannotBeReadIsNamed) {
  test::TempFolder temp;
  const std::string outcome =
      "; its settings, saved login and old save are passed over: make it a folder you can read, or set "
      "VE_SAVE_DIR to another\n";
  const auto file = temp.write("save-file", "x");
  // The relative target "loop" resolves to the link itself, so following it never ends.
  std::filesystem::create_symlink("loop", temp / "loop");
  struct Case {
    std::filesystem::path folder;
    std::string printed;
  };
  const Case cases[] = {
      {temp.path(), ""},
      {temp / "not-yet", ""},  // made when something is first saved
      {file, file.string() + ": save folder cannot be read: not a folder" + outcome},
      {temp / "loop", (temp / "loop").string() +
                          ": save folder cannot be read: Too many levels of symbolic links" + outcome},
  };
  // Each case gets its own stream, so one case's output cannot leak into the next.
  for (const Case& c : cases) {
    CapturedStream err;
    reportSaveFolder(c.folder, err.get());
    EXPECT_EQ(err.text(), c.printed) << c.folder;
  }
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// healthScale reads as 4, while the string cloneSpeed fails its type check and keeps the PitTuning
// default. The message starts with the bare file name, not a full path, and names the dotted key
// path.
TEST(StartupSettings, ABrokenPitBlockIsNamedWithItsKeyPath) {
  test::TempFolder install;
  install.write("data/game.json", R"({"pit": {"healthScale": 4, "cloneSpeed": "fast"}})");
  CapturedStream err;
  PitTuning tuning;
  loadPitSettings(install / "data", tuning, err.get());
  EXPECT_EQ(tuning.healthScale, 4.0f);
  EXPECT_EQ(tuning.cloneSpeed, PitTuning{}.cloneSpeed);
  EXPECT_EQ(
      err.text(),
      "game.json: \"pit.cloneSpeed\": [json.exception.type_error.302] type must be number, but is string; "
      "correct the value, or remove the key to use its default; Pit bouts use the default for every value "
      "not "
      "read\n");

  CapturedStream quiet;
  test::TempFolder none;
  loadPitSettings(none.path(), tuning, quiet.get());
  EXPECT_EQ(quiet.text(), "");
}

// A sparse 100 MiB file, arrays nested 100000 deep and a link to itself must each be refused with
// its own reason, not read or followed.
TEST(StartupSettings, HostileSettingsFilesAreRefusedAndNamedInBoundedMemory) {
  test::TempFolder install;
  test::TempFolder save;
  // 100 MiB, nested past the bound, a loop of links: each named with what it is.
  test::writeSparseFile(install / "server.json", size_t{100} << 20);
  save.write("server.json", test::nestedArrays(100000));
  std::filesystem::create_symlink(save / "session.json", save / "session.json");
  std::filesystem::create_directories(install / "data");
  test::writeSparseFile(install / "data" / "service.json", size_t{100} << 20);
  CapturedStream err;
  ServerConfig config;
  ServiceConfig service;
  // The call order fixes the order of the expected lines: install server file, save server file,
  // session, service.
  const auto loadAll = [&](std::FILE* messages) {
    loadServerSettings(install / "data", save.path(), config, messages);
    reportSavedLogin(save.path(), messages, save / "config" / "session.key");
    loadServiceSettings(install / "data", service, messages);
  };
  // The first run captures the messages. The measured second run sends them to /dev/null and must
  // not grow peak memory by 16 MiB, far less than either 100 MiB file.
  loadAll(err.get());
  EXPECT_LT(test::peakGrowthBytes([&] {
              std::FILE* sink = std::fopen("/dev/null", "w");
              if (!sink) throw std::runtime_error("cannot open /dev/null");
              loadAll(sink);
              std::fclose(sink);
            }),
            size_t{16} << 20);
  // Both server files were refused, so the host stays at the ServerConfig default.
  EXPECT_EQ(config.host, ServerConfig{}.host);
  const std::string advice = "; write it as a JSON object of settings, or remove it to use the defaults";
  EXPECT_EQ(err.text(), (install / "server.json").string() +
                            ": is larger than 1 MiB, more than a file of this kind ever holds" + advice +
                            "; its remaining settings keep their defaults\n" +
                            (save / "server.json").string() + ": nested deeper than 64 levels" + advice +
                            "; its remaining settings keep their defaults\n" +
                            (save / "session.json").string() +
                            ": is a loop of symbolic links; the saved login is not used\n" +
                            (install / "data" / "service.json").string() +
                            ": is larger than 1 MiB, more than a file of this kind ever holds" + advice +
                            "; its remaining settings keep their defaults\n");
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// A key file that does not exist yet is silent; a 5-byte file is named with its length against the
// 32 bytes expected.
TEST(StartupSettings, ABrokenSessionKeyIsNamedWithWhatTheGameDoes) {
  test::TempFolder save;
  test::TempFolder config;
  const std::filesystem::path key = config / "VelmorasStalwarts" / "session.key";
  CapturedStream quiet;
  reportSavedLogin(save.path(), quiet.get(), key);
  EXPECT_EQ(quiet.text(), "") << "a key not made yet is no problem";

  config.write("VelmorasStalwarts/session.key", "short");
  CapturedStream err;
  reportSavedLogin(save.path(), err.get(), key);
  EXPECT_EQ(err.text(),
            key.string() +
                ": holds 5 bytes, not a key of 32; a saved login cannot be opened, and the next login "
                "with \"Remember me\" puts a new key in its place\n");
}

}  // namespace
}  // namespace ve

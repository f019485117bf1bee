// The dependency setup run against stand-ins for apt and dpkg: two set-ups at once take turns,
// a package lock held by another package manager is waited for and said, and the tools' output
// goes to the setup's log.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/process.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

// dpkg-query reports every package installed once the stand-in apt has "installed" them. apt-get
// fails at once on a busy lock unless given a lock time-out, as the real one does; with one, it
// waits, and says so the way apt does when FOREIGN_LOCK names a holder.
constexpr const char* kDpkgQuery = R"sh(#!/bin/sh
shift 2
for p in "$@"; do
  if [ -f "$FAKE/installed" ]; then echo "$p install ok installed"; else echo "$p unknown ok not-installed"; fi
done
)sh";
constexpr const char* kAptGet = R"sh(#!/bin/sh
echo "apt-get $*" >>"$FAKE/calls"
case " $* " in *" update "*) echo "Reading package lists..."; exit 0 ;; esac
case "$*" in *DPkg::Lock::Timeout=*) patient=1 ;; *) patient=0 ;; esac
if [ -n "${FOREIGN_LOCK:-}" ]; then
  [ $patient = 1 ] || { echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 ($FOREIGN_LOCK)" >&2; exit 100; }
  echo "Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 ($FOREIGN_LOCK)..."
fi
if ! mkdir "$FAKE/busy" 2>/dev/null; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 1 (apt-get)" >&2
  exit 100
fi
echo "Unpacking something ..."
sleep 1
touch "$FAKE/installed"
rmdir "$FAKE/busy"
)sh";
constexpr const char* kSudo = "#!/bin/sh\nexec \"$@\"\n";

// The cache folder setup.sh names for the dependency versions it pins.
std::string cacheFolderName() {
  const std::string script = test::readFile(std::filesystem::path(VE_SOURCE_DIR) / "tools/setup.sh");
  std::string name;
  for (const auto& [key, part] :
       {std::pair{"SDL_VERSION", "sdl3-"}, {"IMGUI_VERSION", "_imgui-"}, {"CPR_VERSION", "_cpr-"}}) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(script, match, std::regex(std::string("\n") + key + "=([^ \n]+)"))) << key;
    name += part + match[1].str();
  }
  return name;
}

// The last line of a program's output.
std::string lastLine(std::string out) {
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out.substr(out.rfind('\n') + 1);
}

// A machine with the stand-ins first on the path and the dependency build already done, so only
// the packages are missing.
struct FakeMachine {
  test::TempFolder home;
  std::string cache = (home / "cache/velmora-deps" / cacheFolderName()).string();

  FakeMachine() {
    home.write("fake/.keep", "");
    home.write(std::filesystem::path(cache) / "done", "");
    for (const auto& [name, text] :
         {std::pair{"dpkg-query", kDpkgQuery}, {"apt-get", kAptGet}, {"sudo", kSudo}}) {
      const auto path = home.write(std::filesystem::path("bin") / name, text);
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
  }

  test::ProcessOptions setup(std::vector<std::pair<std::string, std::string>> extra = {}) const {
    test::ProcessOptions options;
    options.args = {std::string(VE_SOURCE_DIR) + "/tools/setup.sh"};
    options.env = {{"PATH", (home / "bin").string() + ":/usr/bin:/bin"},
                   {"FAKE", (home / "fake").string()},
                   {"XDG_CACHE_HOME", (home / "cache").string()}};
    options.env.insert(options.env.end(), extra.begin(), extra.end());
    options.timeoutSeconds = 120;
    return options;
  }
};

TEST(SetupScript, TwoSetUpsAtOnceBothFinish) {
  FakeMachine machine;
  test::ChildProcess first("/bin/bash", machine.setup());
  test::ChildProcess second("/bin/bash", machine.setup());
  const test::ProcessResult a = first.wait();
  const test::ProcessResult b = second.wait();
  const std::string prefix = machine.cache + "/prefix";
  for (const test::ProcessResult* result : {&a, &b}) {
    EXPECT_EQ(result->exitCode, 0) << result->err;
    EXPECT_EQ(lastLine(result->out), prefix) << result->out;
    EXPECT_EQ(result->err.find("Could not get lock"), std::string::npos) << result->err;
  }
  // One of them waited for the other and found the packages installed.
  const std::string waited = "setup: another setup is running; waiting for it to finish\n";
  EXPECT_NE((a.err + b.err).find(waited), std::string::npos) << a.err << "\n--\n" << b.err;
  const std::string calls = machine.home.read("fake/calls");
  std::size_t installs = 0;
  for (std::size_t at = calls.find(" install "); at != std::string::npos;
       at = calls.find(" install ", at + 1))
    ++installs;
  EXPECT_EQ(installs, 1u) << calls;
}

TEST(SetupScript, APackageLockHeldElsewhereIsWaitedForAndSaid) {
  FakeMachine machine;
  const test::ProcessResult result =
      test::runProcess("/bin/bash", machine.setup({{"FOREIGN_LOCK", "unattended-upgr"}}));
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(
      result.err.find("setup: waiting for the package lock (Could not get lock /var/lib/dpkg/lock-frontend. "
                      "It is held by process 4242 (unattended-upgr)...)\n"),
      std::string::npos)
      << result.err;
  // The tools' own lines are in the log, not on the terminal.
  EXPECT_EQ(result.err.find("Unpacking something"), std::string::npos) << result.err;
  const std::string log = machine.home.read("cache/velmora-deps/setup.log");
  EXPECT_NE(log.find("Unpacking something ...\n"), std::string::npos) << log;
  EXPECT_NE(result.err.find("(log: " + (machine.home / "cache/velmora-deps/setup.log").string() + ")"),
            std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace ve

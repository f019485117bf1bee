// The dependency setup run against stand-ins for apt and dpkg: two set-ups at once take turns,
// each package lock held by another package manager is waited for and said, and the tools' output
// goes to the setup's log.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/process.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

// dpkg-query reports every package installed once the stand-in apt has "installed" them. The
// stand-in apt-get holds the locks the real one takes: an update the package lists' lock, an install
// dpkg's lock and then the downloaded packages' lock. Another package manager may hold any of them
// (LISTS_LOCK, DPKG_LOCK, ARCHIVES_LOCK name it). On dpkg's lock apt-get fails at once unless given a
// lock time-out, with which it waits and says so the way apt does; on the others it always fails at
// once, and the holder lets go after two tries. Like apt, it speaks the machine's language (German
// here) unless LC_ALL=C.
constexpr const char* kDpkgQuery = R"sh(#!/bin/sh
shift 2
for p in "$@"; do
  if [ -f "$FAKE/installed" ]; then echo "$p install ok installed"; else echo "$p unknown ok not-installed"; fi
done
)sh";
constexpr const char* kAptGet = R"sh(#!/bin/sh
echo "apt-get $*" >>"$FAKE/calls"
# held LOCK HOLDER: apt's words for a lock HOLDER holds.
held() {
  if [ "${LC_ALL:-}" = C ]; then echo "Could not get lock $1. It is held by process $3 ($2)"
  else echo "Sperre $1 konnte nicht erlangt werden. Sie wird von Prozess $3 ($2) gehalten"; fi
}
# heldTwice LOCK HOLDER: fails as apt-get does on a lock HOLDER holds, the first two times.
heldTwice() {
  [ -n "$2" ] || return 0
  tries="$FAKE/tries-$(echo "$1" | tr / -)"
  echo x >>"$tries"
  [ "$(wc -l <"$tries")" -gt 2 ] && return 0
  echo "E: $(held "$1" "$2" 4243)" >&2
  echo "E: Unable to lock directory ${1%lock}" >&2
  exit 100
}
case " $* " in *" update "*)
  heldTwice /var/lib/apt/lists/lock "${LISTS_LOCK:-}"
  echo "Reading package lists..."
  exit 0 ;;
esac
case "$*" in *DPkg::Lock::Timeout=*) patient=1 ;; *) patient=0 ;; esac
if [ -n "${DPKG_LOCK:-}" ]; then
  [ $patient = 1 ] || { echo "E: $(held /var/lib/dpkg/lock-frontend "$DPKG_LOCK" 4242)" >&2; exit 100; }
  if [ "${LC_ALL:-}" = C ]; then echo "Waiting for cache lock: $(held /var/lib/dpkg/lock-frontend "$DPKG_LOCK" 4242)..."
  else echo "Warten auf Sperre des Zwischenspeichers: $(held /var/lib/dpkg/lock-frontend "$DPKG_LOCK" 4242) ..."; fi
fi
heldTwice /var/cache/apt/archives/lock "${ARCHIVES_LOCK:-}"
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
                   {"XDG_CACHE_HOME", (home / "cache").string()},
                   {"LANG", "de_DE.UTF-8"}};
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

// Each lock another package manager holds, as on a new machine whose daily update or upgrade is
// running, is waited for and said, and the set-up then finishes.
TEST(SetupScript, APackageLockHeldElsewhereIsWaitedForAndSaid) {
  const struct {
    const char* holder;
    std::string said;
  } cases[] = {
      {"LISTS_LOCK", "Could not get lock /var/lib/apt/lists/lock. It is held by process 4243 (apt-get)..."},
      {"DPKG_LOCK",
       "Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)..."},
      {"ARCHIVES_LOCK",
       "Could not get lock /var/cache/apt/archives/lock. It is held by process 4243 (apt-get)..."},
  };
  for (const auto& lock : cases) {
    SCOPED_TRACE(lock.holder);
    FakeMachine machine;
    const test::ProcessResult result =
        test::runProcess("/bin/bash", machine.setup({{lock.holder, "apt-get"}}));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("setup: waiting for the package lock (" + lock.said + ")\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(lastLine(result.out), machine.cache + "/prefix") << result.out;
    // The tools' own lines are in the log, not on the terminal.
    EXPECT_EQ(result.err.find("Unpacking something"), std::string::npos) << result.err;
    const std::string log = machine.home.read("cache/velmora-deps/setup.log");
    EXPECT_NE(log.find("Unpacking something ...\n"), std::string::npos) << log;
    EXPECT_NE(result.err.find("(log: " + (machine.home / "cache/velmora-deps/setup.log").string() + ")"),
              std::string::npos)
        << result.err;
  }
}

}  // namespace
}  // namespace ve

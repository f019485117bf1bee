#include "tests/support/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/os.hpp"

namespace ve::test {
namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string uniqueTempPath(const char* tag) {
  static int counter = 0;
  return (tempFolder() / ("ve_proc_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + tag))
      .string();
}

// This process's environment with the options' removals and settings applied.
std::vector<std::string> childEnvironment(const ProcessOptions& options) {
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) entries.emplace_back(*e);
  auto drop = [&](const std::string& name) {
    std::erase_if(entries, [&](const std::string& entry) { return nameOf(entry) == name; });
  };
  // Children never check for leaks at exit: LeakSanitizer's tracer can crash on a loaded machine
  // and fail a test that found nothing. The in-process tests run the same code with leaks checked.
  // A test that sets ASAN_OPTIONS itself gets exactly what it sets.
  const auto asan = std::find_if(entries.begin(), entries.end(),
                                 [&](const std::string& entry) { return nameOf(entry) == "ASAN_OPTIONS"; });
  if (asan == entries.end())
    entries.emplace_back("ASAN_OPTIONS=detect_leaks=0");
  else
    *asan += std::string(asan->back() == '=' ? "" : ":") + "detect_leaks=0";
  for (const std::string& name : options.unsetEnv) drop(name);
  // In order, as setenv would: a later setting of a name replaces an earlier one.
  for (const auto& [name, value] : options.env) {
    drop(name);
    entries.push_back(name + "=" + value);
  }
  return entries;
}

}  // namespace

namespace {

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const ProcessOptions& options)
    : options_(options), outPath_(uniqueTempPath(".out")), errPath_(uniqueTempPath(".err")) {
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Everything the child needs is made before the fork: the test process has threads (a test
  // service, the sanitizer's), so the child may only make async-signal-safe calls until exec.
  std::vector<std::string> envStrings = childEnvironment(options);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  start_ = secondsNow();
  const pid_t pid = fork();
  if (pid < 0) {
    reaped_ = true;
    return;
  }
  if (pid == 0) {
    const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The program starts as from a shell, whatever this process ignores (a runner may ignore
    // SIGPIPE), so a test sees how the program itself treats it.
    signal(SIGPIPE, SIG_DFL);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;
}

ChildProcess::~ChildProcess() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  std::remove(outPath_.c_str());
  std::remove(errPath_.c_str());
}

bool ChildProcess::running() {
  if (reaped_) return false;
  if (waitpid(pid_, &status_, WNOHANG) == pid_) {
    reaped_ = true;
    return false;
  }
  if (secondsNow() - start_ > options_.timeoutSeconds) {
    timedOut_ = true;
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    reaped_ = true;
    return false;
  }
  if (!terminated_ && options_.terminateWhen && options_.terminateWhen(pid_)) {
    kill(pid_, SIGTERM);
    terminated_ = true;
  }
  return true;
}

ProcessResult ChildProcess::wait() {
  while (running()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ProcessResult result;
  if (pid_ < 0) return result;
  result.timedOut = timedOut_;
  if (WIFEXITED(status_)) result.exitCode = WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) result.signal = WTERMSIG(status_);
  result.out = readAll(outPath_);
  result.err = readAll(errPath_);
  return result;
}

std::string ChildProcess::outSoFar() const { return readAll(outPath_); }

std::string ChildProcess::errSoFar() const { return readAll(errPath_); }

ProcessResult runProcess(const std::string& program, const ProcessOptions& options) {
  return ChildProcess(program, options).wait();
}

bool processMaps(int pid, const std::string& fileName) {
  return readAll("/proc/" + std::to_string(pid) + "/maps").find(fileName) != std::string::npos;
}

namespace {

// The state letter and the parent of a process, from /proc/<pid>/stat ("pid (name) S ppid ...";
// the name may hold anything, so the fields are read after its last ')'). False when it is gone.
bool processStat(int pid, char& state, int& parent) {
  const std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
  const size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return false;
  std::istringstream fields(stat.substr(nameEnd + 1));
  return static_cast<bool>(fields >> state >> parent);
}

}  // namespace

std::vector<int> childProcesses(int pid) {
  std::vector<int> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (processStat(std::stoi(name), state, parent) && parent == pid) children.push_back(std::stoi(name));
  }
  return children;
}

bool processEnded(int pid) {
  char state = 0;
  int parent = 0;
  return !processStat(pid, state, parent) || state == 'Z' || state == 'X';
}

ProcessOptions headlessGame(std::vector<std::string> args) {
  ProcessOptions options;
  options.args = std::move(args);
  // Leaks inside the GL driver are not ours; the suppressions also apply when a test binary is
  // run by hand rather than through ctest.
  options.env = {{"SDL_VIDEO_DRIVER", "offscreen"},
                 {"LSAN_OPTIONS",
                  "suppressions=" + std::string(VE_SOURCE_DIR) + "/tests/lsan.supp:print_suppressions=0"},
                 // A save folder that does not exist: the player's own save is never read.
                 {"VE_SAVE_DIR", (tempFolder() / ("ve_test_no_save_" + std::to_string(getpid()))).string()},
                 // The software renderer takes up to seconds a frame for anisotropic filtering at
                 // grazing angles; hidden from it, the program samples without, as on hardware
                 // that lacks the extension.
                 {"MESA_EXTENSION_OVERRIDE",
                  "-GL_EXT_texture_filter_anisotropic -GL_ARB_texture_filter_anisotropic"}};
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "VE_DAT_DIR", "VE_EXIT_LOG"};
  return options;
}

}  // namespace ve::test

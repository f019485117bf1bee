// The test helper that starts programs: what their environment holds.
#include "tests/support/process.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ve {
namespace {

// Sets a variable of this process for one scope and puts the old value back.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string childAsanOptions(const test::ProcessOptions& base) {
  test::ProcessOptions options = base;
  options.args = {"-c", "printf %s \"${ASAN_OPTIONS-unset}\""};
  const test::ProcessResult result = test::runProcess("/bin/sh", options);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return result.out;
}

// A child's leak check at exit runs a tracer that a loaded machine can crash; leaks are checked by
// the in-process tests, which run the same code.
TEST(ChildProcessEnvironment, ChildrenRunWithoutLeakDetectionKeepingTheOtherSanitizerOptions) {
  struct Case {
    const char* inherited;  // nullptr: not set
    const char* expected;
  };
  for (const Case c : {Case{nullptr, "detect_leaks=0"}, Case{"", "detect_leaks=0"},
                       Case{"abort_on_error=1", "abort_on_error=1:detect_leaks=0"},
                       Case{"detect_leaks=1:symbolize=0", "detect_leaks=1:symbolize=0:detect_leaks=0"}}) {
    EnvScope scope("ASAN_OPTIONS", c.inherited);
    EXPECT_EQ(childAsanOptions({}), c.expected) << (c.inherited ? c.inherited : "unset");
    EXPECT_EQ(childAsanOptions(test::headlessGame({})), c.expected) << (c.inherited ? c.inherited : "unset");
  }
}

TEST(ChildProcessEnvironment, ATestsOwnSanitizerOptionsAreTakenAsGiven) {
  EnvScope scope("ASAN_OPTIONS", "abort_on_error=1");
  test::ProcessOptions options;
  options.env = {{"ASAN_OPTIONS", "detect_leaks=1"}};
  EXPECT_EQ(childAsanOptions(options), "detect_leaks=1");
}

}  // namespace
}  // namespace ve

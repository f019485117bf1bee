#pragma once
// The message of the exception a call throws, so tests can compare error texts exactly.
#include <string>

namespace ve::test {

inline constexpr const char* kNothingThrown = "<nothing thrown>";

// Runs f; returns the message when it throws Exception, kNothingThrown when it returns.
// Any other exception escapes and fails the test.
template <class Exception, class F>
std::string thrownMessage(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return kNothingThrown;
}

}  // namespace ve::test

#pragma once
// The one exception type that legacy archive and record parsers throw; it carries only its message.
#include <stdexcept>

namespace ve {

class DatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ve

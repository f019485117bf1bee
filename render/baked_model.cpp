#include "render/baked_model.hpp"

namespace ve {

bool reportBakeError(const std::string& name, const std::string& message, std::string* error) {
  if (error) *error = name + ": " + message;
  return false;
}

}  // namespace ve

#pragma once
// The character name rules of the creation screens: letters, with single blanks, apostrophes
// or hyphens between them; at most 32 bytes.
#include <string>
#include <string_view>

namespace ve {

// The message that refuses the name, empty when it passes.
std::string characterNameProblem(std::string_view name);

}  // namespace ve

#pragma once
// Wiping secrets (passwords, request bodies, tokens) from memory before a text is dropped.
#include <string>

namespace ve {

// Overwrites every byte with zero, then empties the text.
void secureClear(std::string& text);

}  // namespace ve

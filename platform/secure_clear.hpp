#pragma once
// Wiping secrets (passwords, request bodies, tokens) from memory before a text is dropped.
#include <cstddef>
#include <string>

namespace ve {

// Overwrites every byte with zero, then empties the text.
void secureClear(std::string& text);
// Overwrites `size` bytes at `bytes` with zero (nothing for null).
void secureClear(void* bytes, size_t size);

}  // namespace ve

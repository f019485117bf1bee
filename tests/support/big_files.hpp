#pragma once
// Files far larger than anything the game should read, made cheaply, and the process's peak
// resident memory, so a test can show such a file was refused without being read whole.
#include <cstddef>
#include <filesystem>
#include <string>

namespace ve::test {

// A sparse file of `bytes` zero bytes (it takes no disk space); returns the path.
std::filesystem::path writeSparseFile(const std::filesystem::path& path, size_t bytes);

// The process's peak resident memory so far, in bytes (getrusage).
size_t peakResidentBytes();

// `depth` opening brackets, then as many closing ones: valid JSON nested `depth` deep.
std::string nestedArrays(size_t depth);

}  // namespace ve::test

#pragma once
// Files far larger than anything the game should read, made cheaply, and the peak resident
// memory of reading them, so a test can show such a file was refused without being read whole.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace ve::test {

// A sparse file of `bytes` zero bytes (it takes no disk space); returns the path.
std::filesystem::path writeSparseFile(const std::filesystem::path& path, size_t bytes);

// The resident memory of this process now, in bytes.
size_t residentBytesNow();

// How far `work`, run in a forked child of its own, raised the child's peak resident memory
// above what the process held when it began, in bytes. The child's own peak, so nothing the
// process did before hides the growth. Throws when the child fails or ends abnormally.
size_t peakGrowthBytes(const std::function<void()>& work);

// `depth` opening brackets, then as many closing ones: valid JSON nested `depth` deep.
std::string nestedArrays(size_t depth);

}  // namespace ve::test

#pragma once
// The generated sample archive set in a temporary folder of the test program: a copy of the set the
// build wrote, or, without it, written by the generator on the first call.
#include <filesystem>
#include <string>

namespace ve::test {

// The folder holding the set, made by the generator program on the first call; empty (with
// error set to its output) when generation failed.
std::filesystem::path sampleArchives(const std::string& generator, std::string* error = nullptr);

}  // namespace ve::test

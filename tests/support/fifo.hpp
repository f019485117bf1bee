#pragma once
// FIFOs in a file's place, and a guard for code that might block opening one: a read of a FIFO
// nobody writes to (or a write nobody reads) would otherwise hang the test for good.
#include <filesystem>
#include <functional>

namespace ve::test {

// Creates a FIFO at path (mode 0600); fails the test when it cannot.
void makeFifo(const std::filesystem::path& path);

// Runs fn on a thread. False when it has not returned within `seconds`: the FIFO is then opened
// from here so fn can go on, and it is waited for before returning.
bool returnsWithoutBlocking(const std::filesystem::path& fifo, const std::function<void()>& fn,
                            double seconds = 5.0);

}  // namespace ve::test

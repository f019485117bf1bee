#pragma once
// FIFOs in a file's place, and a guard for code that might block opening one: a read of a FIFO
// nobody writes to (or a write nobody reads) would otherwise hang the test for good.
#include <filesystem>
#include <functional>

namespace ve::test {

// Creates a FIFO at path (mode 0600); fails the test when it cannot.
void makeFifo(const std::filesystem::path& path);

// Opens the FIFO's reading end and never reads from it: a writer finds a reader, and the pipe's
// buffer is shrunk to one page, so any write beyond that waits. -1 when it cannot; close the
// descriptor to end the reader.
int openStalledReader(const std::filesystem::path& fifo);

// As openStalledReader, with the pipe's buffer already full: every write waits.
int openFullStalledReader(const std::filesystem::path& fifo);

// Runs fn, which writes to the FIFO `reader` reads from, on a thread. False when it has not
// returned within `seconds` (a generous bound, as below): `reader` then takes what is written
// until fn returns.
bool returnsWhileUnread(int reader, const std::function<void()>& fn, double seconds = 120.0);

// Runs fn on a thread. False when it has not returned within `seconds`: the FIFO is then opened
// from here so fn can go on, and it is waited for before returning. The bound is generous since a
// call that blocks never returns, while a slow one on a loaded machine must not count as blocked.
bool returnsWithoutBlocking(const std::filesystem::path& fifo, const std::function<void()>& fn,
                            double seconds = 120.0);

}  // namespace ve::test

/*
 * Tests DatFile, which checks an archive's header and walks its B-tree directory when it is
 * constructed, then returns files by following their block chains. The fixture writes each
 * ArchiveWriter to its own numbered path in a temporary folder, so archives in one test never
 * overwrite each other. ArchiveWriter::faults injects one defect at a time. The tests cover round
 * trips across block sizes, the shape and order of the directory, duplicate ids, and the exact
 * DatError text for header, directory, truncation and chain faults. Those errors come either from
 * the constructor or from read(), and tryOpen gives the same failures without throwing.
 */
#include "dat/dat_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dat/dat_error.hpp"
#include "tests/support/archive_writer.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::ArchiveWriter;
using Faults = test::ArchiveFaults;
using test::DirectoryFault;
using test::kNothingThrown;
using test::thrownMessage;

// Distinct bytes per file, so a read from the wrong chain or offset shows.
std::vector<uint8_t> contentFor(uint32_t id, size_t size) {
  std::vector<uint8_t> bytes(size);
  // i * 7 alone repeats every 256 bytes, because 7 * 256 is a multiple of 256. The i >> 8 term
  // breaks that repeat, so a read that is one block off still differs.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(id * 31 + i * 7 + (i >> 8));
  return bytes;
}

// One fault injected into an otherwise sound archive, and the error it must give: on opening, or
// when readId is set, on reading that file from the archive that still opens.
struct FaultCase {
  const char* name;
  std::function<void(Faults&)> fault;
  const char* error;
  // 0 means the error is expected while opening. A nonzero id means the archive must open and
  // reading that id must fail.
  uint32_t readId = 0;
};

class DatFileTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const ArchiveWriter& writer) {
    // The counter gives archive1.dat, archive2.dat and so on, so an earlier archive's file stays
    // intact.
    const auto path = folder_ / ("archive" + std::to_string(++written_) + ".dat");
    writer.write(path);
    return path;
  }
  std::unique_ptr<DatFile> open(const ArchiveWriter& writer) {
    return std::make_unique<DatFile>(write(writer));
  }
  std::string openError(const ArchiveWriter& writer) {
    const auto path = write(writer);
    // The DatFile is built and thrown away only to see what opening throws. kNothingThrown is the
    // expected value when opening succeeds.
    return thrownMessage<DatError>([&] { DatFile file(path); });
  }
  std::string readError(const DatFile& file, uint32_t id) {
    return thrownMessage<DatError>([&] { (void)file.read(id); });
  }
  // The writer is taken by value and its faults are cleared before each case, so exactly one
  // injected fault is active and the caller's writer is untouched.
  void expectErrors(ArchiveWriter writer, std::initializer_list<FaultCase> cases) {
    for (const FaultCase& c : cases) {
      writer.faults = {};
      c.fault(writer.faults);
      EXPECT_EQ(c.readId ? readError(*open(writer), c.readId) : openError(writer), c.error) << c.name;
    }
  }

  test::TempFolder folder_;
  int written_ = 0;
};

// Each block carries blockSize - 4 payload bytes. The sizes fall just below, on, and just past one
// block, plus several blocks. Ids run downward so that the order of insertion differs from the
// sorted order of the directory.
TEST_F(DatFileTest, ReadsEveryFileBackAcrossBlockSizes) {
  for (uint32_t blockSize : {8u, 16u, 256u, 4096u}) {
    const size_t payload = blockSize - 4;
    const std::vector<size_t> sizes = {1, payload - 1, payload, payload + 1, 3 * payload, 5000};
    for (bool scatter : {false, true}) {
      ArchiveWriter writer(blockSize);
      writer.scatterBlocks = scatter;
      for (uint32_t i = 0; i < sizes.size(); ++i) writer.add(0x06000010 - i, contentFor(i, sizes[i]));
      const auto file = open(writer);
      EXPECT_EQ(file->header().blockSize, blockSize);
      ASSERT_EQ(file->entries().size(), sizes.size());
      for (uint32_t i = 0; i < sizes.size(); ++i) {
        const auto bytes = file->read(0x06000010 - i);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, contentFor(i, sizes[i])) << "block size " << blockSize << " file " << i;
      }
    }
  }
}

// 8 and 0x100000 are the two ends of the accepted block size. HeaderFaults shows 7 and 0x100001
// refused.
TEST_F(DatFileTest, AcceptsBlockSizeLimits) {
  for (uint32_t blockSize : {8u, 0x100000u}) {
    ArchiveWriter writer(blockSize);
    writer.add(1, contentFor(1, 300));
    const auto file = open(writer);
    EXPECT_EQ(file->read(1), contentFor(1, 300)) << blockSize;
  }
}

// A zero-length file still has a directory entry. Its first block of 0 is never followed, so
// reading it gives an empty vector, not an error.
TEST_F(DatFileTest, LooksUpPresentAbsentAndEmptyFiles) {
  ArchiveWriter writer;
  writer.add(0x0E000002, contentFor(2, 40)).add(0x0E000004, {});
  const auto file = open(writer);
  EXPECT_TRUE(file->contains(0x0E000002));
  EXPECT_TRUE(file->contains(0x0E000004));
  EXPECT_FALSE(file->contains(0x0E000003));
  EXPECT_FALSE(file->read(0x0E000003).has_value());
  // An empty file is present; its chain (first block 0) is never touched.
  ASSERT_EQ(file->find(0x0E000004)->firstBlock, 0u);
  const auto empty = file->read(0x0E000004);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST_F(DatFileTest, MultiLevelDirectoryListsEveryFileSorted) {
  // 4000 files need three levels: one leaf holds 61, two levels 61 + 62 * 61 = 3843.
  ArchiveWriter writer(128);
  std::vector<uint32_t> ids;
  // The multiplier is odd, so multiplying is one-to-one modulo 2^32 and all 4000 ids are distinct.
  for (uint32_t i = 0; i < 4000; ++i) ids.push_back(i * 2654435761u);  // scattered, half above 0x7FFFFFFF
  for (uint32_t id : ids) writer.add(id, contentFor(id, 1 + id % 300));
  const auto file = open(writer);

  // The entries must come out sorted as unsigned values, whatever the tree depth.
  std::vector<uint32_t> expected = ids;
  std::sort(expected.begin(), expected.end());
  std::vector<uint32_t> listed;
  for (const DatEntry& entry : file->entries()) listed.push_back(entry.id);
  EXPECT_EQ(listed, expected);
  for (uint32_t id : ids) ASSERT_EQ(file->read(id), contentFor(id, 1 + id % 300)) << id;
}

TEST_F(DatFileTest, FullLeafAndFirstSplit) {
  // 61 entries fill one leaf exactly, and 62 force the first split. Reading the highest id checks
  // that an entry still reads after the split.
  for (uint32_t count : {61u, 62u}) {
    ArchiveWriter writer;
    for (uint32_t id = 1; id <= count; ++id) writer.add(id, contentFor(id, 3));
    const auto file = open(writer);
    EXPECT_EQ(file->entries().size(), count);
    EXPECT_EQ(file->read(count), contentFor(count, 3));
  }
}

// Because the entries are sorted as unsigned, 0x80000000 and 0xFFFFFFFF come last. A lower_bound
// plus a linear scan then yields one type's id range, here excluding 0x08FFFFFF and 0x0A000000.
TEST_F(DatFileTest, EnumeratesAnIdRangeInUnsignedOrder) {
  ArchiveWriter writer;
  for (uint32_t id : {0xFFFFFFFFu, 0x09000005u, 0x80000000u, 0x0A000000u, 0x09FFFFFFu, 0x08FFFFFFu,
                      0x09000000u, 0x7FFFFFFFu, 0x09000001u}) {
    writer.add(id, contentFor(id, 4));
  }
  const auto file = open(writer);
  const auto& entries = file->entries();
  auto it = std::lower_bound(entries.begin(), entries.end(), 0x09000000u,
                             [](const DatEntry& e, uint32_t id) { return e.id < id; });
  std::vector<uint32_t> motionTables;
  for (; it != entries.end() && it->id <= 0x09FFFFFFu; ++it) motionTables.push_back(it->id);
  EXPECT_EQ(motionTables, (std::vector<uint32_t>{0x09000000, 0x09000001, 0x09000005, 0x09FFFFFF}));
  EXPECT_EQ(entries.back().id, 0xFFFFFFFFu);
  EXPECT_EQ(entries[entries.size() - 2].id, 0x80000000u);
}

// Both entries for id 7 are listed. read() returns the bytes of one of them, and the test does not
// fix which one.
TEST_F(DatFileTest, DuplicateIdsAreListedTwiceAndReadAsOne) {
  ArchiveWriter writer;
  writer.add(7, {1, 1}).add(7, {2, 2, 2}).add(8, {3});
  const auto file = open(writer);
  EXPECT_EQ(file->entries().size(), 3u);
  const auto bytes = file->read(7);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_TRUE(*bytes == std::vector<uint8_t>({1, 1}) || *bytes == std::vector<uint8_t>({2, 2, 2}));
  EXPECT_EQ(file->read(8), std::vector<uint8_t>({3}));
}

// 415 bytes fail the size check, while 416 pass it and fail only on root 0, so the smallest
// accepted header is 416 bytes. Block sizes outside 8..0x100000 are refused, both ends included.
TEST_F(DatFileTest, HeaderFaults) {
  ArchiveWriter writer;
  writer.add(1, {1});
  expectErrors(
      writer,
      {
          {"415 bytes",
           [](Faults& f) {
             f.rootOffset = 0;
             f.fileLength = 415;
           },
           "file too small for a DAT header"},
          {"416 bytes, root 0",
           [](Faults& f) {
             f.rootOffset = 0;
             f.fileLength = 416;
           },
           "bad B-tree root"},
          {"root 0", [](Faults& f) { f.rootOffset = 0; }, "bad B-tree root"},
          {"block size 7", [](Faults& f) { f.headerBlockSize = 7; }, "implausible block size"},
          {"block size 0", [](Faults& f) { f.headerBlockSize = 0; }, "implausible block size"},
          {"block size 0x100001", [](Faults& f) { f.headerBlockSize = 0x100001; }, "implausible block size"},
          {"block size 0xFFFFFFFF", [](Faults& f) { f.headerBlockSize = 0xFFFFFFFF; },
           "implausible block size"},
      });
}

TEST_F(DatFileTest, RootMustLieInsideTheFile) {
  ArchiveWriter writer;
  const auto length = static_cast<uint32_t>(writer.build().size());
  // A root at or past the file length is refused as a bad root.
  for (uint32_t root : {length, length + 1, 0xFFFFFFFFu}) {
    writer.faults.rootOffset = root;
    EXPECT_EQ(openError(writer), "bad B-tree root") << root;
  }
  // Inside the file but too close to the end for a block's link.
  writer.faults.rootOffset = length - 2;
  // At length - 2 the root passes the bounds check, but only two bytes remain where a block's
  // 4-byte link should be.
  EXPECT_EQ(openError(writer), "broken block chain");
}

TEST_F(DatFileTest, DirectoryFaults) {
  ArchiveWriter writer;
  for (uint32_t id = 1; id <= 100; ++id) writer.add(id, contentFor(id, 5));
  // Counts above 61 per node are refused. extraDepth 32 puts the leaves at depth 33. Any node
  // reached twice, whether a shared child, a loop back to the root, or a root that points at
  // itself, is refused.
  expectErrors(
      writer,
      {
          {"count 62", [](Faults& f) { f.rootCount = 62; }, "directory node has too many entries"},
          {"count 0xFFFFFFFF", [](Faults& f) { f.rootCount = 0xFFFFFFFF; },
           "directory node has too many entries"},
          {"depth 33", [](Faults& f) { f.extraDepth = 32; }, "directory too deep"},
          {"shared child", [](Faults& f) { f.directory = DirectoryFault::SharedChild; },
           "directory node revisited"},
          {"cycle", [](Faults& f) { f.directory = DirectoryFault::CycleToRoot; }, "directory node revisited"},
          {"self cycle",
           [](Faults& f) {
             f.extraDepth = 1;
             f.directory = DirectoryFault::CycleToRoot;
           },
           "directory node revisited"},
      });
}

TEST_F(DatFileTest, DeepestAllowedDirectoryStillReadsEveryFile) {
  // Two real levels under 31 extra ones put the leaves at depth 32; one more is refused above.
  ArchiveWriter writer;
  for (uint32_t id = 1; id <= 100; ++id) writer.add(id, contentFor(id, 5));
  // Depth 32 is the deepest level allowed, so every file in the archive still reads.
  writer.faults.extraDepth = 31;
  const auto file = open(writer);
  ASSERT_EQ(file->entries().size(), 100u);
  EXPECT_EQ(file->read(100), contentFor(100, 5));
}

TEST_F(DatFileTest, TruncatedDirectoryNode) {
  // With no files the root leaf is the only object: 7 blocks of 256 (252 payload bytes each),
  // the last carrying 1716 - 6 * 252 = 204 bytes.
  ArchiveWriter writer(256);
  const uint64_t lastBlock = 0x200 + 6 * 256;
  ASSERT_EQ(writer.build().size(), lastBlock + 256);
  struct Case {
    uint64_t length;
    const char* error;
  };
  // The last block starts at lastBlock and needs its 4-byte link plus 204 bytes of data. A full
  // block opens. Cutting one data byte, or all of the data, fails as "block past end of file".
  // Cutting into the link itself fails as "broken block chain".
  const Case cases[] = {
      {lastBlock + 4 + 204, kNothingThrown},     {lastBlock + 4 + 203, "block past end of file"},
      {lastBlock + 4, "block past end of file"}, {lastBlock + 3, "broken block chain"},
      {lastBlock, "broken block chain"},
  };
  for (const Case& c : cases) {
    writer.faults.fileLength = c.length;
    EXPECT_EQ(openError(writer), c.error) << c.length;
  }
}

TEST_F(DatFileTest, ChainLoopEndsAfterTheBlockBudget) {
  ArchiveWriter writer(64);
  writer.add(1, contentFor(1, 2 * 60));  // two blocks, the second linking back to the first
  writer.faults.loopChains = {1};
  const uint64_t length = writer.build().size();
  // The allowed number of blocks is the file length in 64-byte blocks, plus one. Each block gives
  // 60 payload bytes.
  const uint64_t budget = length / 64 + 1;

  // Exactly the budget of blocks still reads (the looping data repeats) ...
  writer.faults.entrySizes = {{1, static_cast<uint32_t>(budget * 60)}};
  const auto file = open(writer);
  const auto bytes = file->read(1);
  ASSERT_TRUE(bytes.has_value());
  // The chain loops back to block one, so bytes 120 to 240 repeat the first 120 bytes of the file.
  EXPECT_EQ(std::vector<uint8_t>(bytes->begin() + 120, bytes->begin() + 240), contentFor(1, 120));
  // ... one more byte needs one block too many.
  writer.faults.entrySizes = {{1, static_cast<uint32_t>(budget * 60 + 1)}};
  EXPECT_EQ(readError(*open(writer), 1), "block chain loop");
}

TEST_F(DatFileTest, ChainFaultsOnRead) {
  ArchiveWriter writer(256);
  // The blocks are placed in reverse, so cutting 200 bytes from the end lands inside file 1's only
  // block.
  writer.scatterBlocks = true;  // file 1 comes first, so its block is the last in the file
  writer.add(1, contentFor(1, 100)).add(2, contentFor(2, 10)).add(3, {});
  const uint64_t length = writer.build().size();
  // A size of 300 on a 10-byte file needs a second block that the chain does not link. A size of 1
  // on an empty file starts from block 0, which is never a valid chain.
  expectErrors(
      writer,
      {
          {"sound", [](Faults&) {}, kNothingThrown, 1},
          {"file cut inside its block", [&](Faults& f) { f.fileLength = length - 200; },
           "block past end of file", 1},
          {"size needs a second block", [](Faults& f) { f.entrySizes[2] = 300; }, "broken block chain", 2},
          {"empty file given a size", [](Faults& f) { f.entrySizes[3] = 1; }, "broken block chain", 3},
          // Larger than the file: refused before the bytes are allocated.
          {"size above the file length", [](Faults& f) { f.entrySizes[2] = 0xFFFFFFFF; },
           "block past end of file", 2},
          {"size one above the file length",
           [&](Faults& f) { f.entrySizes[2] = static_cast<uint32_t>(length + 1); }, "block past end of file",
           2},
      });
}

// A missing path and a directory both fail to open, while an empty file opens but cannot be sized.
// Each message ends with the path.
TEST_F(DatFileTest, MappingFailuresNameThePath) {
  const auto missing = folder_ / "missing.dat";
  const auto empty = folder_.write("empty.dat", "");
  const auto folder = folder_ / "folder.dat";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(thrownMessage<DatError>([&] { DatFile file(missing); }), "cannot open " + missing.string());
  EXPECT_EQ(thrownMessage<DatError>([&] { DatFile file(empty); }), "cannot size " + empty.string());
  EXPECT_EQ(thrownMessage<DatError>([&] { DatFile file(folder); }), "cannot open " + folder.string());
}

// On success tryOpen leaves the error string as it was. On failure it returns null and stores the
// message that the constructor would throw.
TEST_F(DatFileTest, TryOpenReportsInsteadOfThrowing) {
  ArchiveWriter writer;
  writer.add(5, {9});
  std::string error = "untouched";
  const auto file = DatFile::tryOpen(write(writer), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(error, "untouched");

  writer.faults.headerBlockSize = 0;
  EXPECT_EQ(DatFile::tryOpen(write(writer), error), nullptr);
  EXPECT_EQ(error, "implausible block size");
}

}  // namespace
}  // namespace ve

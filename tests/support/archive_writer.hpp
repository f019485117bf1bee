#pragma once
// ArchiveWriter: writes real legacy DAT archives for tests (header, block chains, a B-tree
// directory of any size), with optional faults injected into the image.
//
//   header at 0x140: reserved u32, block size, 6 reserved u32, root node's first block,
//                    6 reserved u32, 16 reserved bytes, reserved u32; the file is at least 0x1A0 long
//   blocks:          from the first multiple of the block size at or after 0x1A0;
//                    u32 next block (0 ends the chain), then (block size - 4) payload bytes
//   directory node:  1716 payload bytes: 62 u32 branches (0 = leaf), u32 count <= 61,
//                    61 entries of six u32 (reserved, id, first block, size, reserved, reserved)
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ve::test {

enum class DirectoryFault {
  None,
  SharedChild,  // the root's last branch points at the same node as its first
  CycleToRoot,  // the root's last branch points back at the root
};

// Each field left at its default writes a sound archive.
struct ArchiveFaults {
  std::optional<uint32_t> headerBlockSize;  // stored instead of the block size the chains use
  std::optional<uint32_t> rootOffset;       // stored instead of the root node's first block
  std::optional<uint32_t> rootCount;        // stored as the root node's entry count
  std::optional<uint64_t> fileLength;       // the image cut (or zero-extended) to this length
  uint32_t extraDepth = 0;                  // single-child inner nodes stacked above the real root
  std::map<uint32_t, uint32_t> entrySizes;  // id -> size stored in the directory instead
  std::set<uint32_t> loopChains;            // ids whose last block links back to their first
  DirectoryFault directory = DirectoryFault::None;
};

class ArchiveWriter {
 public:
  static constexpr uint32_t kHeaderFileSize = 0x1A0;
  static constexpr uint32_t kNodeBytes = 1716;
  static constexpr uint32_t kNodeEntries = 61;

  explicit ArchiveWriter(uint32_t blockSize = 256);

  // Files may be added in any order; an id added twice is listed twice.
  ArchiveWriter& add(uint32_t id, std::vector<uint8_t> bytes);

  // The whole archive image.
  std::vector<uint8_t> build() const;
  void write(const std::filesystem::path& path) const;

  uint32_t blockSize() const { return blockSize_; }
  size_t fileCount() const { return files_.size(); }

  ArchiveFaults faults;
  // Lays every chain out in descending block order, so each next link points backwards.
  bool scatterBlocks = false;

 private:
  struct File {
    uint32_t id;
    std::vector<uint8_t> bytes;
  };
  uint32_t blockSize_;
  std::vector<File> files_;
};

// The four archives of a set; a null writer leaves its file out.
struct ArchiveSetWriters {
  const ArchiveWriter* portal = nullptr;
  const ArchiveWriter* cell = nullptr;
  const ArchiveWriter* highres = nullptr;
  const ArchiveWriter* local = nullptr;
};

// Writes client_portal.dat, client_cell_1.dat, client_highres.dat and client_local_English.dat.
void writeArchiveSet(const std::filesystem::path& folder, const ArchiveSetWriters& writers);

}  // namespace ve::test

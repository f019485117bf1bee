#pragma once
// DatFile: one legacy archive, mapped whole, with its directory read once at open into a sorted
// entry list and a hash index by file id. DatEntry: one file of that directory.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/mapped_file.hpp"

namespace ve {

struct DatEntry {
  uint32_t reserved0 = 0;
  uint32_t id = 0;
  uint32_t firstBlock = 0;  // offset of the file's first block
  uint32_t size = 0;        // bytes
  uint32_t reserved4 = 0;
  uint32_t reserved5 = 0;
};

// The words at 0x140 as stored; only blockSize and rootOffset mean anything to the reader.
struct DatHeader {
  uint32_t reserved140 = 0;
  uint32_t blockSize = 0;
  uint32_t reserved148[6] = {};
  uint32_t rootOffset = 0;
  uint32_t reserved164[6] = {};
  uint8_t reserved17C[16] = {};
  uint32_t reserved18C = 0;
};

class DatFile {
 public:
  // Maps the archive and reads its directory. Throws DatError.
  explicit DatFile(std::filesystem::path path);

  // The archive, or null with the failure text in errorOut.
  static std::unique_ptr<DatFile> tryOpen(const std::filesystem::path& path, std::string& errorOut);

  bool contains(uint32_t id) const { return index_.contains(id); }
  const DatEntry* find(uint32_t id) const;

  // The file's bytes; nothing when the id is not in the directory. Throws DatError on a broken chain.
  std::optional<std::vector<uint8_t>> read(uint32_t id) const;

  // Every file of the directory, sorted by id (unsigned), for ordered enumeration.
  const std::vector<DatEntry>& entries() const { return entries_; }
  const DatHeader& header() const { return header_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  void readChain(uint32_t firstBlock, uint64_t byteCount, uint8_t* out) const;
  void readDirectory(uint32_t nodeOffset, uint32_t depth, std::unordered_set<uint32_t>& visited);

  std::filesystem::path path_;
  MappedFile file_;
  DatHeader header_;
  std::vector<DatEntry> entries_;
  std::unordered_map<uint32_t, uint32_t> index_;  // id -> position in entries_
};

}  // namespace ve

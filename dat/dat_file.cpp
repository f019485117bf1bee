// Archive layout (little-endian, offsets in bytes from the start of the file, no magic number):
//
//   header, file at least 0x1A0 bytes
//     0x000  320   not read
//     0x140  4     reserved
//     0x144  4     block size, 8 .. 0x100000
//     0x148  6x4   reserved
//     0x160  4     first block of the directory's root node, non-zero, below the file length
//     0x164  6x4   reserved
//     0x17C  16    reserved bytes
//     0x18C  4     reserved
//     0x190  16    not read
//
//   block          u32 offset of the next block, then (block size - 4) payload bytes.
//                  An object is the payloads along its chain, cut at its byte count.
//
//   directory node (1716 bytes of chain payload)
//     0      62x4  first block of each child node; branch 0 == 0 marks a leaf
//     248    4     entry count, at most 61; an inner node has count + 1 children
//     252    61x24 entries, six u32 each: reserved, id, first block, size, reserved, reserved
#include "dat/dat_file.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "dat/dat_error.hpp"
#include "dat/dat_reader.hpp"

namespace ve {
namespace {

constexpr uint64_t kHeaderFileSize = 0x1A0;
constexpr uint64_t kHeaderOffset = 0x140;
constexpr uint64_t kNodeBytes = 1716;
constexpr uint32_t kBranches = 62;
constexpr uint32_t kMaxNodeEntries = 61;
constexpr uint32_t kMaxDepth = 32;  // the root is depth 0

MappedFile mapArchive(const std::filesystem::path& path) {
  try {
    return MappedFile(path);
  } catch (const std::runtime_error& e) {
    throw DatError(e.what());
  }
}

uint32_t loadU32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

DatFile::DatFile(std::filesystem::path path) : path_(std::move(path)), file_(mapArchive(path_)) {
  if (file_.size() < kHeaderFileSize) throw DatError("file too small for a DAT header");

  DatReader header(file_.data(), file_.size());
  header.skip(kHeaderOffset);
  header_.reserved140 = header.u32();
  header_.blockSize = header.u32();
  for (uint32_t& word : header_.reserved148) word = header.u32();
  header_.rootOffset = header.u32();
  for (uint32_t& word : header_.reserved164) word = header.u32();
  for (uint8_t& byte : header_.reserved17C) byte = header.u8();
  header_.reserved18C = header.u32();

  // Unsigned wrap-around makes one test of 8 .. 0x100000.
  if (header_.blockSize - 8u > 0xFFFF8u) throw DatError("implausible block size");
  if (header_.rootOffset == 0 || header_.rootOffset >= file_.size()) throw DatError("bad B-tree root");

  std::unordered_set<uint32_t> visited;
  readDirectory(header_.rootOffset, 0, visited);

  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const DatEntry& a, const DatEntry& b) { return a.id < b.id; });
  index_.reserve(entries_.size());
  for (uint32_t i = 0; i < entries_.size(); ++i) index_[entries_[i].id] = i;
}

std::unique_ptr<DatFile> DatFile::tryOpen(const std::filesystem::path& path, std::string& errorOut) {
  try {
    return std::make_unique<DatFile>(path);
  } catch (const std::exception& e) {
    errorOut = e.what();
    return nullptr;
  }
}

const DatEntry* DatFile::find(uint32_t id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

std::optional<std::vector<uint8_t>> DatFile::read(uint32_t id) const {
  const DatEntry* entry = find(id);
  if (!entry) return std::nullopt;
  // No chain can hold more than the whole file; refuse before allocating for a corrupt size.
  if (entry->size > file_.size()) throw DatError("block past end of file");
  std::vector<uint8_t> bytes(entry->size);
  readChain(entry->firstBlock, entry->size, bytes.data());
  return bytes;
}

void DatFile::readChain(uint32_t firstBlock, uint64_t byteCount, uint8_t* out) const {
  if (byteCount == 0) return;
  const uint64_t length = file_.size();
  const uint64_t payload = header_.blockSize - 4u;
  // A chain longer than the file has blocks must revisit one.
  uint64_t budget = length / header_.blockSize + 1;
  uint64_t block = firstBlock;
  uint64_t missing = byteCount;
  for (;;) {
    if (block == 0 || block + 4 > length) throw DatError("broken block chain");
    if (budget == 0) throw DatError("block chain loop");
    const uint64_t take = std::min(payload, missing);
    if (block + 4 + take > length) throw DatError("block past end of file");
    std::memcpy(out, file_.data() + block + 4, take);
    out += take;
    missing -= take;
    if (missing == 0) return;
    --budget;
    block = loadU32(file_.data() + block);
  }
}

void DatFile::readDirectory(uint32_t nodeOffset, uint32_t depth, std::unordered_set<uint32_t>& visited) {
  if (depth > kMaxDepth) throw DatError("directory too deep");
  // A node reached twice (a cycle or a shared child) would repeat its entries or never end.
  if (!visited.insert(nodeOffset).second) throw DatError("directory node revisited");

  uint8_t node[kNodeBytes];
  readChain(nodeOffset, kNodeBytes, node);
  DatReader reader(node, kNodeBytes);
  uint32_t branches[kBranches];
  for (uint32_t& branch : branches) branch = reader.u32();
  const uint32_t count = reader.u32();
  if (count > kMaxNodeEntries) throw DatError("directory node has too many entries");
  for (uint32_t i = 0; i < count; ++i) {
    DatEntry& entry = entries_.emplace_back();
    entry.reserved0 = reader.u32();
    entry.id = reader.u32();
    entry.firstBlock = reader.u32();
    entry.size = reader.u32();
    entry.reserved4 = reader.u32();
    entry.reserved5 = reader.u32();
  }
  if (branches[0] == 0) return;
  for (uint32_t i = 0; i <= count; ++i) readDirectory(branches[i], depth + 1, visited);
}

}  // namespace ve

/*
 * Builds a legacy DAT archive image in memory. Files are sorted by id and spread over a B-tree of
 * directory nodes. Every file and node then gets a run of block slots after the header, and each
 * run is written as a linked chain. Finally the header words record the block size and the root.
 * The faults set on the writer are applied while the image is assembled, so one build yields
 * either a sound archive or a deliberately damaged one. write and writeArchiveSet save built
 * images to disk.
 */
#include "tests/support/archive_writer.hpp"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "tests/support/byte_writer.hpp"

namespace ve::test {
namespace {

// A node has one more branch than it has entries, so children sit on either side of separator
// entries as in a B-tree.
constexpr uint32_t kBranches = 62;
// Header positions of the block size and of the root node's first block; build fills the other
// header words with a pattern.
constexpr uint32_t kBlockSizeOffset = 0x144;
constexpr uint32_t kRootOffset = 0x160;

// A directory node: its entries (positions in the sorted file list) and its child nodes.
struct Node {
  // Positions index the id-sorted order, not files_; build maps them back through its sorted list.
  std::vector<size_t> entries;
  std::vector<size_t> children;
};

// The most entries a subtree of the given height holds: a leaf 61, an inner node 61 plus 62 subtrees.
uint64_t subtreeCapacity(uint32_t height) {
  // Example: height 1 holds 61 + 62 × 61 = 3843 entries.
  return height == 0 ? ArchiveWriter::kNodeEntries
                     : ArchiveWriter::kNodeEntries + kBranches * subtreeCapacity(height - 1);
}

// Builds the subtree over sorted positions [first, first + count); returns its node index.
size_t buildSubtree(std::vector<Node>& nodes, size_t first, size_t count) {
  const size_t index = nodes.size();
  nodes.emplace_back();
  // Up to 61 positions fit in one leaf, zero included, so even an archive with no files gets a
  // root node.
  if (count <= ArchiveWriter::kNodeEntries) {
    for (size_t i = 0; i < count; ++i) nodes[index].entries.push_back(first + i);
    return index;
  }
  // The smallest height whose capacity covers count keeps the tree as shallow as possible.
  uint32_t height = 1;
  while (subtreeCapacity(height) < count) ++height;
  // Each child but the last is followed by one separator entry in this node.
  const uint64_t childCapacity = subtreeCapacity(height - 1);
  // k children with k - 1 separators hold k × (childCapacity + 1) - 1 entries, so this is the
  // least k covering count, and the minimal height keeps it at most 62. Example: count 100 with
  // childCapacity 61 gives (100 + 1 + 61) / 62 = 2.
  const size_t childCount = static_cast<size_t>((count + 1 + childCapacity) / (childCapacity + 1));
  const size_t inChildren = count - (childCount - 1);
  size_t position = first;
  for (size_t c = 0; c < childCount; ++c) {
    // Spreads the entries left after the separators evenly, with earlier children taking the
    // remainder. For 100 entries that is 99 split as 50 and 49, and position 50 becomes the
    // separator.
    const size_t size = inChildren / childCount + (c < inChildren % childCount ? 1 : 0);
    const size_t child = buildSubtree(nodes, position, size);
    nodes[index].children.push_back(child);
    position += size;
    if (c + 1 < childCount) nodes[index].entries.push_back(position++);
  }
  return index;
}

void storeU32(std::vector<uint8_t>& image, uint64_t offset, uint32_t value) {
  // Little-endian, low byte first.
  for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

ArchiveWriter::ArchiveWriter(uint32_t blockSize) : blockSize_(blockSize) {
  // Every block starts with a 4-byte next link, so a block needs room for that link plus some
  // payload.
  if (blockSize < 8) throw std::invalid_argument("block size below 8");
}

ArchiveWriter& ArchiveWriter::add(uint32_t id, std::vector<uint8_t> bytes) {
  files_.push_back({id, std::move(bytes)});
  return *this;
}

std::vector<uint8_t> ArchiveWriter::build() const {
  const uint64_t payload = blockSize_ - 4;

  std::vector<size_t> sorted(files_.size());
  std::iota(sorted.begin(), sorted.end(), size_t{0});
  // A stable sort keeps an id added twice in add order, so both copies are listed.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](size_t a, size_t b) { return files_[a].id < files_[b].id; });

  std::vector<Node> nodes;
  size_t root = buildSubtree(nodes, 0, sorted.size());
  // Each extra level is an inner node with no entries whose only branch is the previous root.
  for (uint32_t i = 0; i < faults.extraDepth; ++i) {
    nodes.push_back({{}, {root}});
    root = nodes.size() - 1;
  }

  // Every stored object (files in add order, then nodes) gets its run of block slots.
  auto blocksFor = [&](uint64_t bytes) { return (bytes + payload - 1) / payload; };
  uint64_t totalBlocks = 0;
  for (const File& file : files_) totalBlocks += blocksFor(file.bytes.size());
  totalBlocks += nodes.size() * blocksFor(kNodeBytes);
  // Example: with block size 256 the 0x1A0-byte header rounds up to a first block at 512, and a
  // 1716-byte node takes 7 blocks of 252 payload bytes.
  const uint64_t firstOffset = (kHeaderFileSize + blockSize_ - 1) / blockSize_ * blockSize_;
  const uint64_t imageSize = std::max<uint64_t>(kHeaderFileSize, firstOffset + totalBlocks * blockSize_);
  // Block offsets are stored as u32, so the whole image must fit in 32 bits.
  if (imageSize > 0xFFFFFFFFull) throw std::length_error("archive too large for 32-bit offsets");

  uint64_t nextSlot = 0;
  auto allocate = [&](uint64_t bytes) {
    std::vector<uint32_t> blocks;
    for (uint64_t i = blocksFor(bytes); i > 0; --i, ++nextSlot) {
      // Slots go to files in add order, then to nodes. Scattering mirrors them, so with 10 blocks
      // the first object's first block lands in slot 9.
      const uint64_t slot = scatterBlocks ? totalBlocks - 1 - nextSlot : nextSlot;
      blocks.push_back(static_cast<uint32_t>(firstOffset + slot * blockSize_));
    }
    return blocks;
  };
  std::vector<std::vector<uint32_t>> fileBlocks;
  for (const File& file : files_) fileBlocks.push_back(allocate(file.bytes.size()));
  std::vector<std::vector<uint32_t>> nodeBlocks;
  for (size_t i = 0; i < nodes.size(); ++i) nodeBlocks.push_back(allocate(kNodeBytes));

  std::vector<uint8_t> image(imageSize);
  // An empty file has no blocks and writes nothing. The last link is 0 unless loop points it back
  // at the first block. The tail of the last block stays zero because the image starts zeroed.
  auto writeChain = [&](const std::vector<uint32_t>& blocks, const std::vector<uint8_t>& bytes, bool loop) {
    for (size_t i = 0; i < blocks.size(); ++i) {
      const uint32_t next = i + 1 < blocks.size() ? blocks[i + 1] : (loop ? blocks.front() : 0);
      storeU32(image, blocks[i], next);
      const size_t from = i * payload;
      const size_t take = std::min<size_t>(payload, bytes.size() - from);
      std::copy_n(bytes.begin() + from, take, image.begin() + blocks[i] + 4);
    }
  };
  // An object with no blocks is recorded as block 0.
  auto firstBlock = [](const std::vector<uint32_t>& blocks) { return blocks.empty() ? 0u : blocks.front(); };

  for (size_t i = 0; i < files_.size(); ++i) {
    writeChain(fileBlocks[i], files_[i].bytes, faults.loopChains.contains(files_[i].id));
  }

  for (size_t n = 0; n < nodes.size(); ++n) {
    const Node& node = nodes[n];
    uint32_t branches[kBranches] = {};
    // A leaf has no children, so all its branches stay 0.
    for (size_t c = 0; c < node.children.size(); ++c) branches[c] = firstBlock(nodeBlocks[node.children[c]]);
    // Faults change only the root's branches. Because this runs after the real branches are
    // filled, the last branch is overwritten in place.
    if (n == root && faults.directory != DirectoryFault::None) {
      if (node.children.empty()) throw std::logic_error("directory fault needs an inner root");
      const size_t last = node.children.size() - 1;
      if (faults.directory == DirectoryFault::SharedChild) {
        if (last == 0) throw std::logic_error("shared child needs a root with two children");
        branches[last] = branches[0];
      } else {
        branches[last] = firstBlock(nodeBlocks[root]);
      }
    }

    ByteWriter out;
    for (uint32_t branch : branches) out.u32(branch);
    const auto count = static_cast<uint32_t>(node.entries.size());
    // Only the stored count changes; every real entry is still written after it.
    out.u32(n == root && faults.rootCount ? *faults.rootCount : count);
    for (size_t position : node.entries) {
      const size_t f = sorted[position];
      const uint32_t id = files_[f].id;
      auto size = static_cast<uint32_t>(files_[f].bytes.size());
      // A size override changes only the directory entry; the file's chain keeps its real bytes.
      if (auto it = faults.entrySizes.find(id); it != faults.entrySizes.end()) size = it->second;
      out.u32(0).u32(id).u32(firstBlock(fileBlocks[f])).u32(size).u32(0).u32(0);
    }
    // 62 branches, the count and 61 six-word entries fill the 1716 bytes exactly.
    out.pad(kNodeBytes - out.size());
    writeChain(nodeBlocks[n], out.data(), false);
  }

  // Reserved header words get a pattern, so a misplaced header read shows up as garbage.
  for (uint32_t offset = 0x140; offset < 0x17C; offset += 4) storeU32(image, offset, 0xA5A50000u | offset);
  // These stores come after the pattern, so they overwrite its words at 0x144 and 0x160.
  storeU32(image, kBlockSizeOffset, faults.headerBlockSize.value_or(blockSize_));
  storeU32(image, kRootOffset, faults.rootOffset.value_or(firstBlock(nodeBlocks[root])));

  // Applied last, so a cut can drop blocks that were already written.
  if (faults.fileLength) image.resize(*faults.fileLength);
  return image;
}

void ArchiveWriter::write(const std::filesystem::path& path) const {
  const std::vector<uint8_t> image = build();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // Checked once after writing: a failed open or a failed write both leave the stream failed.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeArchiveSet(const std::filesystem::path& folder, const ArchiveSetWriters& writers) {
  const std::pair<const char*, const ArchiveWriter*> archives[] = {
      {"client_portal.dat", writers.portal},
      {"client_cell_1.dat", writers.cell},
      {"client_highres.dat", writers.highres},
      {"client_local_English.dat", writers.local},
  };
  // Creates the folder and any missing parents. Only non-null writers are then built and written,
  // each under its fixed name.
  std::filesystem::create_directories(folder);
  for (const auto& [name, writer] : archives) {
    if (writer) writer->write(folder / name);
  }
}

}  // namespace ve::test

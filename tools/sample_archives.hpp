#pragma once
// SampleArchives: the four archives of the sample set while they are being filled. Each id is
// stored once (the first record given for it wins), so shared parts may be added freely.
#include <cstdint>
#include <filesystem>
#include <set>
#include <vector>

#include "dat/texture_decoding.hpp"
#include "tests/support/archive_writer.hpp"

namespace ve::sample {

class SampleArchive {
 public:
  // Legacy archives use 1 KiB blocks; small records then waste little space.
  SampleArchive() : writer_(1024) {}
  // False when the id was already stored.
  bool add(uint32_t id, std::vector<uint8_t> bytes);
  bool has(uint32_t id) const { return ids_.count(id) != 0; }
  const test::ArchiveWriter& writer() const { return writer_; }
  size_t size() const { return ids_.size(); }

 private:
  test::ArchiveWriter writer_;
  std::set<uint32_t> ids_;
};

struct SampleArchives {
  SampleArchive portal;
  SampleArchive cell;
  SampleArchive highres;
  SampleArchive local;

  // RenderSurfaces go to the high-resolution archive, where the game looks first.
  void addImage(uint32_t id, const RenderSurface& surface);
  void write(const std::filesystem::path& folder) const;
};

}  // namespace ve::sample

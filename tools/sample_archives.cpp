/*
 * Stores the sample set's records. SampleArchive::add drops any id it already holds and returns
 * false, addImage turns a RenderSurface into a high-resolution record, and write saves all four
 * archives together.
 */
#include "tools/sample_archives.hpp"

#include <utility>

#include "tests/support/record_writers.hpp"

namespace ve::sample {

bool SampleArchive::add(uint32_t id, std::vector<uint8_t> bytes) {
  if (!ids_.insert(id).second) return false;
  writer_.add(id, std::move(bytes));
  return true;
}

void SampleArchives::addImage(uint32_t id, const RenderSurface& surface) {
  highres.add(id, test::renderSurfaceRecord(surface));
}

void SampleArchives::write(const std::filesystem::path& folder) const {
  test::writeArchiveSet(folder, {&portal.writer(), &cell.writer(), &highres.writer(), &local.writer()});
}

}  // namespace ve::sample

// Archive open (directory walk, sort, index) and random reads on a generated archive of 20000
// files, about the size of a legacy portal archive's directory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dat/dat_file.hpp"
#include "tests/support/archive_writer.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

constexpr uint32_t kFiles = 20000;
constexpr uint32_t kIdStride = 2654435761u;  // odd, so the ids are distinct and unordered

struct Fixture {
  Fixture() {
    ve::test::ArchiveWriter writer(1024);
    for (uint32_t i = 0; i < kFiles; ++i) {
      writer.add(i * kIdStride, std::vector<uint8_t>(64 + (i * 37) % 4000, static_cast<uint8_t>(i)));
    }
    path = folder / "client_portal.dat";
    writer.write(path);
  }
  ve::test::TempFolder folder;
  std::filesystem::path path;
};

const Fixture& fixture() {
  static const Fixture instance;
  return instance;
}

void openArchive(benchmark::State& state) {
  const auto& path = fixture().path;
  for (auto _ : state) {
    ve::DatFile file(path);
    benchmark::DoNotOptimize(file.entries().data());
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(openArchive)->Unit(benchmark::kMillisecond);

void randomRead(benchmark::State& state) {
  const ve::DatFile file(fixture().path);
  uint32_t i = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    i = (i + 7919) % kFiles;
    auto data = file.read(i * kIdStride);
    bytes += static_cast<int64_t>(data->size());
    benchmark::DoNotOptimize(data->data());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(randomRead);

void containsLookup(benchmark::State& state) {
  const ve::DatFile file(fixture().path);
  uint32_t i = 0;
  for (auto _ : state) {
    i = (i + 7919) % (2 * kFiles);  // half of the ids are absent
    benchmark::DoNotOptimize(file.contains(i * kIdStride));
  }
}
BENCHMARK(containsLookup);

}  // namespace

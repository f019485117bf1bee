// Opening a generated archive of 100,000 files (time; memory growth as resident set, mapped archive
// pages and live heap: the archive is mapped, so only the directory's pages become resident), and
// decoding 512 x 512 DXT1 and DXT5 textures to RGBA.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dat/dat_file.hpp"
#include "dat/texture_decoding.hpp"
#include "tests/support/archive_writer.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

// A lazily built archive is shared by every iteration. Each open is timed alone, with /proc and
// malloc statistics sampled around it while the timer is paused. The largest growth of each kind
// over the iterations is reported. The decode benchmarks feed deterministic noise as block data,
// so each run decodes the same bytes.
constexpr uint32_t kFiles = 100000;
constexpr uint32_t kIdStride = 2654435761u;  // odd, so the ids are distinct and unordered
constexpr double kMiB = 1024.0 * 1024.0;

struct LargeArchive {
  LargeArchive() {
    ve::test::ArchiveWriter writer(256);
    for (uint32_t i = 0; i < kFiles; ++i) {
      // File sizes cycle through 16..215 bytes (16 + i*37 mod 200), and each file is filled with
      // the low byte of its index.
      writer.add(i * kIdStride, std::vector<uint8_t>(16 + (i * 37) % 200, static_cast<uint8_t>(i)));
    }
    path = folder / "client_portal.dat";
    writer.write(path);
  }
  ve::test::TempFolder folder;
  std::filesystem::path path;
};

const LargeArchive& largeArchive() {
  // The archive is built once, on first use, so its generation stays outside every timed
  // iteration.
  static const LargeArchive instance;
  return instance;
}

// Resident memory in bytes: all of it, and the part backed by files (mapped archive pages); and the
// bytes of live heap blocks.
struct Resident {
  double total = 0;
  double fileBacked = 0;
  double heap = 0;
};

Resident resident() {
  unsigned long size = 0, total = 0, shared = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f) {
    // statm reports pages: program size, resident pages, and shared (file-backed) resident pages.
    // A failed parse zeroes both values that are used, rather than keeping a partial read.
    if (std::fscanf(f, "%lu %lu %lu", &size, &total, &shared) != 3) total = shared = 0;
    std::fclose(f);
  }
  const double page = static_cast<double>(sysconf(_SC_PAGESIZE));
  // Live heap is glibc's bytes in use in arenas plus bytes in separately mmapped blocks.
  const struct mallinfo2 heap = mallinfo2();
  return {static_cast<double>(total) * page, static_cast<double>(shared) * page,
          static_cast<double>(heap.uordblks + heap.hblkhd)};
}

void openArchive100k(benchmark::State& state) {
  const auto& path = largeArchive().path;
  double grown = 0;
  double grownFile = 0;
  double grownHeap = 0;
  size_t entries = 0;
  for (auto _ : state) {
    // Sampling happens with timing paused, so only the constructor is timed.
    state.PauseTiming();
    const Resident before = resident();
    state.ResumeTiming();
    auto file = std::make_unique<ve::DatFile>(path);
    state.PauseTiming();
    const Resident after = resident();
    // The largest growth over the iterations is kept, not the last one.
    grown = std::max(grown, after.total - before.total);
    grownFile = std::max(grownFile, after.fileBacked - before.fileBacked);
    grownHeap = std::max(grownHeap, after.heap - before.heap);
    entries = file->entries().size();
    // Destruction also runs untimed, and each open starts from the archive closed.
    file.reset();
    state.ResumeTiming();
  }
  // The check runs after the loop; a wrong count marks the whole run as an error.
  if (entries != kFiles) state.SkipWithError("wrong entry count");
  state.counters["archive_MiB"] = static_cast<double>(std::filesystem::file_size(path)) / kMiB;
  state.counters["rss_growth_MiB"] = grown / kMiB;
  state.counters["mapped_pages_MiB"] = grownFile / kMiB;
  state.counters["heap_growth_MiB"] = grownHeap / kMiB;
  state.SetItemsProcessed(state.iterations() * kFiles);
}
// A fixed 10 iterations keeps the costly paused sampling bounded.
BENCHMARK(openArchive100k)->Unit(benchmark::kMillisecond)->Iterations(10);

std::vector<uint8_t> noise(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = 0x12345678;
  for (uint8_t& b : bytes) {
    // This is a 32-bit linear congruential step. Only its top byte is used, because the low bits
    // repeat with short periods.
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

void decodeBlocks(benchmark::State& state, uint32_t format, size_t blockBytes) {
  ve::RenderSurface surface;
  surface.format = format;
  surface.width = 512;
  surface.height = 512;
  // 512/4 = 128 blocks a side, so DXT1 (8-byte blocks) needs 131072 bytes and DXT5 (16-byte
  // blocks) needs 262144.
  surface.data = noise(128 * 128 * blockBytes);
  ve::RgbaImage image;
  std::string reason;
  for (auto _ : state) {
    if (!ve::decodeToRgba(surface, nullptr, false, image, reason)) state.SkipWithError(reason.c_str());
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 512 * 512);
  // Bytes processed counts the compressed input, while items count the output pixels.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(surface.data.size()));
}

void decodeDxt1_512(benchmark::State& state) { decodeBlocks(state, ve::PixelFormat::kDxt1, 8); }
void decodeDxt5_512(benchmark::State& state) { decodeBlocks(state, ve::PixelFormat::kDxt5, 16); }
BENCHMARK(decodeDxt1_512)->Unit(benchmark::kMicrosecond);
BENCHMARK(decodeDxt5_512)->Unit(benchmark::kMicrosecond);

}  // namespace

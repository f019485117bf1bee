/*
 * Checks the benchmark's path from frames to a file. sampleBenchFrame times each run frame that
 * ends after the 4 s mark, until the first frame that ends past 12 s. benchWarning then judges
 * whether those samples are enough, and formatBenchReport turns their sums into per-frame averages
 * and a p99. writeBenchReport puts the text on disk or says why it could not.
 */
#include "app/bench_report.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

TEST(BenchReport, SamplesTheEightSecondsAfterTheFourthAndThenStops) {
  BenchSamples samples;
  const BenchFrame frame{
      .tickMs = 1, .simMs = 0.5, .sceneMs = 2, .crowdMs = 3, .submitMs = 4, .gpuMs = 5, .draws = 7};
  EXPECT_TRUE(sampleBenchFrame(samples, 3.9, frame));
  EXPECT_TRUE(sampleBenchFrame(samples, 4.0, frame));
  // A frame ending exactly at 4.0 s still lies outside the window.
  EXPECT_TRUE(samples.frameMs.empty());
  EXPECT_TRUE(sampleBenchFrame(samples, 4.01, frame));
  EXPECT_TRUE(sampleBenchFrame(samples, 12.0, frame));
  EXPECT_FALSE(sampleBenchFrame(samples, 12.01, frame)) << "the last frame is sampled and ends the loop";
  // Only the frames ending at 4.01, 12.0 and 12.01 s count, so draws sum to 3 x 7 = 21 and GPU
  // time to 3 x 5 = 15 ms.
  EXPECT_EQ(samples.frameMs.size(), 3u);
  EXPECT_EQ(samples.drawSum, 21u);
  EXPECT_DOUBLE_EQ(samples.gpuSum, 15.0);
}

// A frame is timed from the end of the frame before to its own end, so one that straddles the
// whole window counts in full, and frames outside a run still mark where the next one starts.
TEST(BenchReport, EachSampleIsItsOwnFramesWholeTime) {
  BenchSamples samples;
  EXPECT_TRUE(sampleBenchFrame(samples, 1.0, {.inRun = false}));
  EXPECT_TRUE(sampleBenchFrame(samples, 3.75, {}));
  EXPECT_TRUE(sampleBenchFrame(samples, 4.0, {}));
  // The frame ending at 12.5 s started where the 4.0 s frame ended, giving 8500 ms, and it also
  // ends the sampling.
  EXPECT_FALSE(sampleBenchFrame(samples, 12.5, {}));
  EXPECT_EQ(samples.frameMs, std::vector<float>{8500.0f});
  EXPECT_EQ(benchWarning(samples),
            "bench: only 1 frames in the 8 s window, the longest 8500 ms: too few for steady figures");

  BenchSamples steady;
  // A frame outside a run still sets the start, so the frame ending at 4.25 s is 750 ms long.
  EXPECT_TRUE(sampleBenchFrame(steady, 3.5, {.inRun = false}));
  EXPECT_TRUE(sampleBenchFrame(steady, 4.25, {}));
  EXPECT_EQ(steady.frameMs, std::vector<float>{750.0f});
  // Quarter-second frames up to 12 s add enough samples that the warning comes back empty.
  for (double t = 4.5; t < 12.1; t += 0.25) sampleBenchFrame(steady, t, {});
  EXPECT_EQ(benchWarning(steady), "");
  EXPECT_EQ(benchWarning({}), "bench: no frame of a run was sampled, so no report is written");
}

TEST(BenchReport, WritesTheRunReport) {
  BenchSamples samples;
  samples.frameMs = {20.0f, 10.0f};
  samples.tickSum = 3.0;
  samples.simSum = 1.0;
  samples.sceneSum = 4.0;
  samples.crowdSum = 6.0;
  samples.submitSum = 0.5;
  samples.gpuSum = 8.0;
  samples.drawSum = 45;
  const BenchReportInfo info{.gpuName = "llvmpipe", .width = 1600, .height = 900, .workerThreads = 7};
  // Each sum is divided by the 2 frames: (20 + 10) / 2 = 15 ms, 1000 / 15 shown as 67 fps, submit
  // 0.5 / 2 = 0.25 ms, and 45 draws / 2 shown as 22.
  EXPECT_EQ(
      formatBenchReport(samples, info),
      "GPU: llvmpipe\nResolution 1600x900, vsync off, MSAA 4x, worker threads 7\n"
      "Load: 2 frames sampled over 8 s with 1000 enemies, 2000 projectiles, 2000 pickups kept topped up\n\n"
      "frame avg 15.000 ms (67 fps), p99 20.000 ms\n"
      "game tick 1.500 ms (sim 0.500 ms)\nscene 2.000 ms, crowd+projectiles+pickups 3.000 ms\n"
      "bgfx submit 0.250 ms, GPU 4.000 ms, draws 22\n");
  BenchReportInfo pit = info;
  pit.pitBout = true;
  EXPECT_NE(
      formatBenchReport(samples, pit)
          .find("Load: 2 frames sampled over 8 s of a Pit bout (AI clone, hazard ring, projectiles)\n\n"),
      std::string::npos);
}

TEST(BenchReport, ALongAdapterNameIsWrittenWhole) {
  BenchSamples samples;
  samples.frameMs = {10.0f};
  const std::string name(600, 'g');
  const BenchReportInfo info{.gpuName = name, .width = 1600, .height = 900, .workerThreads = 3};
  // The 59 is the newline after the name plus the 58 characters of the resolution line.
  EXPECT_EQ(formatBenchReport(samples, info).substr(0, 5 + name.size() + 59),
            "GPU: " + name + "\nResolution 1600x900, vsync off, MSAA 4x, worker threads 3\n");
}

TEST(BenchReport, TakesP99FromTheSortedSamples) {
  struct Case {
    size_t count;
    float p99;
  };
  // Each case fits the sorted sample at index 0.99 x count rounded down: 480 samples give index
  // 475 and value 476, 100 give index 99 and value 100, and one sample gives itself.
  for (const Case c : {Case{100, 100.0f}, Case{480, 476.0f}, Case{1, 1.0f}}) {
    BenchSamples samples;
    // The samples are pushed in descending order, so the p99 depends on formatBenchReport sorting
    // them.
    for (size_t i = c.count; i >= 1; --i) samples.frameMs.push_back(static_cast<float>(i));  // descending
    const std::string text = formatBenchReport(samples, {});
    char expected[64];
    std::snprintf(expected, sizeof(expected), "p99 %.3f ms\n", static_cast<double>(c.p99));
    EXPECT_NE(text.find(expected), std::string::npos) << c.count << "\n" << text;
  }
}

TEST(BenchReport, AReportThatCannotBeWrittenSaysWhy) {
  test::TempFolder folder;
  std::string error;
  EXPECT_TRUE(writeBenchReport(folder / "bench.txt", "report\n", error));
  EXPECT_EQ(folder.read("bench.txt"), "report\n");
  const auto missing = folder / "missing" / "bench.txt";
  EXPECT_FALSE(writeBenchReport(missing, "report\n", error));
  EXPECT_EQ(error, "cannot write the benchmark report " + missing.string() + ": No such file or directory");

  // Nobody reads the FIFO: the report fails at once instead of waiting for a reader.
  const auto fifo = folder / "bench.fifo";
  // Opening a FIFO for writing with no reader fails with ENXIO, the "No such device or address"
  // expected below.
  test::makeFifo(fifo);
  bool written = true;
  EXPECT_TRUE(
      test::returnsWithoutBlocking(fifo, [&] { written = writeBenchReport(fifo, "report\n", error); }));
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "cannot write the benchmark report " + fifo.string() + ": No such device or address");

  // A reader that takes nothing holds the shutdown for 10 s at most.
  const int reader = test::openFullStalledReader(fifo);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(test::returnsWhileUnread(reader, [&] { written = writeBenchReport(fifo, "report\n", error); }))
      << "the shutdown waited for the reader for ever";
  ::close(reader);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "cannot write the benchmark report " + fifo.string() +
                       ": the pipe took 0 of 7 bytes, then nothing more for 10 s");
}

}  // namespace
}  // namespace ve

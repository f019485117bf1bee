/*
 * Drives the benchmark over the frame loop: sample feeds each frame until the window closes, then
 * finish prints any too-few-frames warning and writes the report.
 */
#include "app/bench_sampler.hpp"

#include <cstdio>

namespace ve {

bool BenchSampler::sample(double secondsSinceLoopStart, const BenchFrame& frame) {
  if (!wanted() || closed_) return false;
  closed_ = !sampleBenchFrame(samples_, secondsSinceLoopStart, frame);
  return closed_;
}

bool BenchSampler::finish(const BenchReportInfo& info) const {
  if (!wanted()) return true;
  if (const std::string warning = benchWarning(samples_); !warning.empty())
    std::fprintf(stderr, "%s\n", warning.c_str());
  // A window with no frames writes no report yet still counts as success.
  if (samples_.frameMs.empty()) return true;
  std::string error;
  if (!writeBenchReport(path_, formatBenchReport(samples_, info), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace ve

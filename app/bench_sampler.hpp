#pragma once
// The benchmark mode over the frame loop: each frame's figures sampled while its window is open,
// the report written at the end.
#include <string>

#include "app/bench_report.hpp"

namespace ve {

class BenchSampler {
 public:
  // An empty path: no benchmark.
  explicit BenchSampler(std::string path) : path_(std::move(path)) {}

  bool wanted() const { return !path_.empty(); }
  // The sampling window has closed (never without a benchmark).
  bool closed() const { return closed_; }
  // Called at the end of every frame; true when the window closed with this frame.
  bool sample(double secondsSinceLoopStart, const BenchFrame& frame);
  // The warning for too few frames and the report; false when the report could not be written
  // (said on stderr).
  bool finish(const BenchReportInfo& info) const;

 private:
  std::string path_;
  BenchSamples samples_;
  bool closed_ = false;
};

}  // namespace ve

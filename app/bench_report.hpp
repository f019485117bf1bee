#pragma once
// The benchmark mode: frame statistics sampled from 4 s to 12 s after the loop starts, and the
// short text report written at exit.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ve {

// One frame's figures, all in milliseconds.
struct BenchFrame {
  bool inRun = true;  // only frames of a shown run are sampled
  double tickMs = 0.0;
  double simMs = 0.0;
  double sceneMs = 0.0;
  double crowdMs = 0.0;
  double submitMs = 0.0;
  double gpuMs = 0.0;
  uint32_t draws = 0;
};

struct BenchSamples {
  std::vector<float> frameMs;  // each frame's whole time, from the end of the frame before
  double lastFrameEnd = 0.0;   // seconds since the loop started
  double tickSum = 0.0;
  double simSum = 0.0;
  double sceneSum = 0.0;
  double crowdSum = 0.0;
  double submitSum = 0.0;
  double gpuSum = 0.0;
  uint64_t drawSum = 0;
};

inline constexpr double kBenchStartSeconds = 4.0;
inline constexpr double kBenchEndSeconds = 12.0;

// Called at the end of every frame. Samples a run's frame when more than 4 s have passed since the
// loop started; returns false once more than 12 s have passed in a run, when the window is closed.
bool sampleBenchFrame(BenchSamples& samples, double secondsSinceLoopStart, const BenchFrame& frame);

// A line for stderr when the window held too few frames for its figures to mean much; else empty.
std::string benchWarning(const BenchSamples& samples);

struct BenchReportInfo {
  std::string gpuName;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t workerThreads = 0;
  bool pitBout = false;
};

// The report text; samples must not be empty.
std::string formatBenchReport(const BenchSamples& samples, const BenchReportInfo& info);

// Writes the text; false with "cannot write the benchmark report <path>: <reason>" in error.
bool writeBenchReport(const std::filesystem::path& path, const std::string& text, std::string& error);

}  // namespace ve

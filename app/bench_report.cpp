#include "app/bench_report.hpp"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "platform/file_io.hpp"

namespace ve {
namespace {

// The load the bench run keeps topped up besides its 1000 enemies.
constexpr unsigned kBenchProjectiles = 2000;
constexpr unsigned kBenchPickups = 2000;
// Below this many frames in the window one slow frame decides the average.
constexpr size_t kBenchFewFrames = 10;

// Sized by a first pass, so a long adapter name is never cut off.
template <typename... Args>
void appendf(std::string& out, const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(length) + 1);
  std::snprintf(out.data() + start, static_cast<size_t>(length) + 1, format, args...);
  out.resize(start + static_cast<size_t>(length));
}

}  // namespace

bool sampleBenchFrame(BenchSamples& samples, double seconds, const BenchFrame& frame) {
  // Timed to this frame's end, so a frame that straddles the window's start or end counts in full.
  const double frameSeconds = seconds - samples.lastFrameEnd;
  samples.lastFrameEnd = seconds;
  if (!frame.inRun) return true;
  if (seconds > kBenchStartSeconds) {
    samples.frameMs.push_back(static_cast<float>(frameSeconds * 1000.0));
    samples.tickSum += frame.tickMs;
    samples.simSum += frame.simMs;
    samples.sceneSum += frame.sceneMs;
    samples.crowdSum += frame.crowdMs;
    samples.gpuSum += frame.gpuMs;
    samples.submitSum += frame.submitMs;
    samples.drawSum += frame.draws;
  }
  return !(seconds > kBenchEndSeconds);
}

std::string benchWarning(const BenchSamples& samples) {
  if (samples.frameMs.size() >= kBenchFewFrames) return {};
  if (samples.frameMs.empty()) return "bench: no frame of a run was sampled, so no report is written";
  std::string line;
  const float longest = *std::max_element(samples.frameMs.begin(), samples.frameMs.end());
  appendf(line, "bench: only %zu frames in the 8 s window, the longest %.0f ms: too few for steady figures",
          samples.frameMs.size(), static_cast<double>(longest));
  return line;
}

std::string formatBenchReport(const BenchSamples& samples, const BenchReportInfo& info) {
  std::vector<float> sorted = samples.frameMs;
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  if (n == 0) return {};
  const double avg = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(n);
  const size_t p99 = std::min(static_cast<size_t>(0.99 * static_cast<double>(n)), n - 1);
  const double count = static_cast<double>(n);
  std::string text;
  appendf(text, "GPU: %s\nResolution %dx%d, vsync off, MSAA 4x, worker threads %u\n", info.gpuName.c_str(),
          info.width, info.height, info.workerThreads);
  if (info.pitBout) {
    appendf(text, "Load: %zu frames sampled over 8 s of a Pit bout (AI clone, hazard ring, projectiles)\n\n",
            n);
  } else {
    appendf(
        text,
        "Load: %zu frames sampled over 8 s with 1000 enemies, %u projectiles, %u pickups kept topped up\n\n",
        n, kBenchProjectiles, kBenchPickups);
  }
  appendf(text, "frame avg %.3f ms (%.0f fps), p99 %.3f ms\n", avg, 1000.0 / avg,
          static_cast<double>(sorted[p99]));
  appendf(text, "game tick %.3f ms (sim %.3f ms)\nscene %.3f ms, crowd+projectiles+pickups %.3f ms\n",
          samples.tickSum / count, samples.simSum / count, samples.sceneSum / count,
          samples.crowdSum / count);
  appendf(text, "bgfx submit %.3f ms, GPU %.3f ms, draws %llu\n", samples.submitSum / count,
          samples.gpuSum / count, static_cast<unsigned long long>(samples.drawSum / n));
  return text;
}

bool writeBenchReport(const std::filesystem::path& path, const std::string& text, std::string& error) {
  std::string reason;
  // Written at shutdown: a reader that takes nothing must not hold the game's end.
  if (writeWholeFile(path, text, &reason, kReaderWaitSeconds)) return true;
  error = "cannot write the benchmark report " + path.string() + ": " + reason;
  return false;
}

}  // namespace ve

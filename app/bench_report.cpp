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
  if (seconds > kBenchStartSeconds) {
    samples.frameMs.push_back(frame.frameMs);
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
  if (writeWholeFile(path, text, &reason)) return true;
  error = "cannot write the benchmark report " + path.string() + ": " + reason;
  return false;
}

}  // namespace ve

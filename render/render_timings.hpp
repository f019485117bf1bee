#pragma once
// The graphics layer's frame statistics as the debug window and the bench read them.
#include <cstdint>
#include <string>

#include "platform/gfx.hpp"

namespace ve {

struct RenderTimings {
  double gpuMs = 0.0;
  double submitMs = 0.0;
  uint32_t draws = 0;
};

// Each time keeps its previous value while its timer frequency is 0 (no figure yet).
inline void readRenderTimings(const gfx::Stats& stats, RenderTimings& timings) {
  if (stats.gpuTimerFreq != 0)
    timings.gpuMs = static_cast<double>(stats.gpuTimeEnd - stats.gpuTimeBegin) * 1000.0 /
                    static_cast<double>(stats.gpuTimerFreq);
  if (stats.cpuTimerFreq != 0)
    timings.submitMs = static_cast<double>(stats.cpuTimeEnd - stats.cpuTimeBegin) * 1000.0 /
                       static_cast<double>(stats.cpuTimerFreq);
  timings.draws = stats.numDraw;
}

// The adapter's name for the debug window and the bench report: GL_RENDERER, or "unknown".
inline std::string gpuAdapterName() {
  const std::string& name = gfx::getCaps().rendererName;
  return name.empty() ? "unknown" : name;
}

}  // namespace ve

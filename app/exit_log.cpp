#include "app/exit_log.hpp"

#include <cstdio>

namespace ve {

void writeExitLog(const std::filesystem::path& path, const ExitRecord& record,
                  const std::vector<uint32_t>* imageIds) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return;
  std::fprintf(file, "%s inRun %d state %d time %.1f\n", record.reason.c_str(), record.inRun ? 1 : 0,
               record.runState, static_cast<double>(record.runSeconds));
  if (imageIds) {
    for (uint32_t id : *imageIds) std::fprintf(file, "%08X\n", id);
  }
  std::fclose(file);
}

}  // namespace ve

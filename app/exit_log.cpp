#include "app/exit_log.hpp"

#include <cstdio>

#include "platform/file_io.hpp"

namespace ve {

bool writeExitLog(const std::filesystem::path& path, const ExitRecord& record,
                  const std::vector<uint32_t>* imageIds, std::string* error) {
  std::string reason;
  std::FILE* file = openForWriting(path, &reason);
  if (!file) {
    if (error) *error = "exit log " + path.string() + " not written: " + reason;
    return false;
  }
  std::fprintf(file, "%s inRun %d state %d time %.1f\n", record.reason.c_str(), record.inRun ? 1 : 0,
               record.runState, static_cast<double>(record.runSeconds));
  if (imageIds) {
    for (uint32_t id : *imageIds) std::fprintf(file, "%08X\n", id);
  }
  const bool written = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !written) {
    if (error) *error = "exit log " + path.string() + " not written: write failed";
    return false;
  }
  return true;
}

}  // namespace ve

#include "app/exit_log.hpp"

#include "platform/bounded_text.hpp"
#include "platform/file_io.hpp"

namespace ve {

bool writeExitLog(const std::filesystem::path& path, const ExitRecord& record,
                  const std::vector<uint32_t>* imageIds, std::string* error) {
  std::string text =
      record.reason + boundedString<96>(" inRun %d state %d time %.1f\n", record.inRun ? 1 : 0,
                                        record.runState, static_cast<double>(record.runSeconds));
  if (imageIds) {
    for (uint32_t id : *imageIds) text += boundedString<16>("%08X\n", id);
  }
  // Written at shutdown: a reader that takes nothing must not hold the game's end.
  std::string reason;
  if (writeWholeFile(path, text, &reason, kReaderWaitSeconds)) return true;
  if (error) *error = "exit log " + path.string() + " not written: " + reason;
  return false;
}

}  // namespace ve

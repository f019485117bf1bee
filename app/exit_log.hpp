#pragma once
// The one-line record of why and where the program stopped, for scripts that drive the game.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ve {

struct ExitRecord {
  std::string reason = "loop";
  bool inRun = false;
  int runState = -1;  // -1 when no run was ever started
  float runSeconds = 0.0f;
};

// Writes "<reason> inRun <0|1> state <n> time <s.s>" and then, when given, one "%08X" line per
// loaded UI image id. A file that cannot be opened or written is left out; false then, with
// "exit log <path> not written: <reason>" in `error` when given, for the caller to report.
bool writeExitLog(const std::filesystem::path& path, const ExitRecord& record,
                  const std::vector<uint32_t>* imageIds, std::string* error = nullptr);

}  // namespace ve

#include "gamedata/data_folder.hpp"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/os.hpp"

namespace ve {

namespace fs = std::filesystem;

fs::path fallbackDataDir() {
#ifdef VE_DATA_FALLBACK_DIR
  return fs::path(VE_DATA_FALLBACK_DIR);
#else
  return fs::path("/usr/local/share/velmoras-stalwarts/data");
#endif
}

fs::path findDataDirFrom(const fs::path& executable) {
  fs::path candidate = executable.parent_path();
  // The executable's own folder and five above it.
  for (int i = 0; i < 6; ++i) {
    if (candidate.empty()) break;
    std::error_code ec;
    if (fs::exists(candidate / "data" / "biomes", ec) && !ec) return candidate / "data";
    candidate = candidate.parent_path();
  }
  return fallbackDataDir();
}

fs::path findDataDir() { return findDataDirFrom(executablePath()); }

Json readJsonFile(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  return Json::parse(in);
}

}  // namespace ve

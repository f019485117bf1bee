#include "dat/dat_set.hpp"

#include <unistd.h>

#include <system_error>
#include <utility>

#include "platform/file_io.hpp"
#include "platform/os.hpp"

namespace ve {

namespace {

bool isNonFolder(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

}  // namespace

std::filesystem::path defaultDatFolder() {
  if (auto folder = envVarNonEmpty("VE_DAT_DIR")) return *folder;
  return localDataFolder() / "Quorlan" / "Velmora's Edge";
}

DatSet::DatSet(std::filesystem::path datFolder) : folder(std::move(datFolder)) {
  openOne(kPortalDatName, portal);
  openOne(kCellDatName, cell);
  openOne(kHighresDatName, highres);
  openOne(kLocalDatName, local);
}

void DatSet::openOne(const char* name, std::unique_ptr<DatFile>& slot) {
  const std::filesystem::path path = folder / name;
  std::error_code ec;
  // Only a file that is plainly absent is "not found"; a folder that is a file, a link loop or
  // a folder that cannot be searched gets the system's reason from the open below.
  if (!std::filesystem::exists(path, ec) && !ec && !isNonFolder(folder)) {
    problems.push_back(std::string(name) + ": not found");
    return;
  }
  std::string error;
  // The system's reason, not just "cannot open", tells the player what to fix.
  const int fd = openRegularFile(path, &error);
  if (fd < 0) {
    problems.push_back(std::string(name) + ": cannot open " + path.string() + ": " + error);
    return;
  }
  ::close(fd);
  slot = DatFile::tryOpen(path, error);
  if (!slot) problems.push_back(std::string(name) + ": " + error);
}

}  // namespace ve

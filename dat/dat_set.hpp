#pragma once
// DatSet: the four legacy archives, opened together from one folder. A missing or broken archive
// leaves its slot null and a line in problems; nothing here throws for it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dat/dat_file.hpp"

namespace ve {

inline constexpr const char* kPortalDatName = "client_portal.dat";
inline constexpr const char* kCellDatName = "client_cell_1.dat";
inline constexpr const char* kHighresDatName = "client_highres.dat";
inline constexpr const char* kLocalDatName = "client_local_English.dat";

// VE_DAT_DIR when set and not empty, else the legacy game's install folder under the per-user
// data folder.
std::filesystem::path defaultDatFolder();

class DatSet {
 public:
  explicit DatSet(std::filesystem::path folder);

  // Opens folder / name into slot, or records name + ": not found" (nothing there), name +
  // ": cannot open " + path + ": " + the system's reason (also for a folder that is a file or a
  // link loop), or name + ": " + the archive's error.
  void openOne(const char* name, std::unique_ptr<DatFile>& slot);

  std::filesystem::path folder;
  // Declared in opening order, so they close in the reverse: local, highres, cell, portal.
  std::unique_ptr<DatFile> portal;
  std::unique_ptr<DatFile> cell;
  std::unique_ptr<DatFile> highres;
  std::unique_ptr<DatFile> local;
  std::vector<std::string> problems;
};

}  // namespace ve

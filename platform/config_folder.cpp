/*
 * Picks the per-user configuration folder from XDG_CONFIG_HOME, then .config under HOME, else an
 * empty path.
 */
#include "platform/config_folder.hpp"

#include "platform/os.hpp"

namespace ve {

std::filesystem::path userConfigFolder() {
  if (auto xdg = envVarNonEmpty("XDG_CONFIG_HOME")) return *xdg;
  if (auto home = envVarNonEmpty("HOME")) return std::filesystem::path(*home) / ".config";
  return {};
}

}  // namespace ve

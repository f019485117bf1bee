/*
 * Answers the platform queries on Linux: the executable path from the /proc/self/exe link, the
 * data folder from XDG_DATA_HOME or HOME, environment lookups, the system temporary folder with
 * /tmp as a fallback, and debugger text written to stderr.
 */
#include "platform/os.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace ve {

std::filesystem::path executablePath() {
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing.
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : path;
}

std::filesystem::path localDataFolder() {
  // An XDG_DATA_HOME that is set but empty counts as unset and falls through to HOME.
  if (auto xdg = envVarNonEmpty("XDG_DATA_HOME")) return *xdg;
  if (auto home = envVarNonEmpty("HOME")) return std::filesystem::path(*home) / ".local" / "share";
  return {};
}

std::optional<std::string> envVar(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> envVarNonEmpty(const char* name) {
  auto value = envVar(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::filesystem::path tempFolder() {
  std::error_code ec;
  auto path = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : path;
}

void debugOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace ve

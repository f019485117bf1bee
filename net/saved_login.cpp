#include "net/saved_login.hpp"

#include <system_error>

#include "net/json_text.hpp"
#include "net/token_seal.hpp"
#include "platform/file_io.hpp"
#include "platform/secure_clear.hpp"

namespace ve {

namespace fs = std::filesystem;
using Json = nlohmann::json;

fs::path savedLoginPath(const fs::path& folder) { return folder / "session.json"; }

bool writeSavedLogin(const fs::path& folder, std::string_view refreshToken, std::string_view server,
                     std::string_view username) {
  std::optional<std::string> sealed = sealToken(refreshToken);
  if (!sealed) return false;
  Json doc = Json::object();
  doc["refresh"] = *sealed;
  doc["server"] = server;
  doc["username"] = username;
  return writePrivateFileAtomic(savedLoginPath(folder), compactJson(doc));
}

std::string readSavedRefresh(const fs::path& folder, std::string_view server) {
  std::string text = readTextFile(savedLoginPath(folder));
  if (text.empty()) return {};
  Json doc = Json::parse(text, nullptr, false);
  secureClear(text);
  if (doc.is_discarded() || !doc.is_object()) return {};
  std::string saved;
  if (auto it = doc.find("server"); it != doc.end()) {
    if (!it->is_string()) return {};
    saved = it->get<std::string>();
  }
  if (saved != server) return {};
  auto it = doc.find("refresh");
  if (it == doc.end() || !it->is_string()) return {};
  std::string& value = it->get_ref<std::string&>();
  std::optional<std::string> opened = unsealToken(value);
  std::string token = opened ? std::move(*opened) : value;
  secureClear(value);
  return token;
}

void deleteSavedLogin(const fs::path& folder) {
  std::error_code ignored;
  fs::remove(savedLoginPath(folder), ignored);
}

}  // namespace ve

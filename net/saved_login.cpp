/*
 * Keeps one remembered login as a small JSON object in the save folder. Writing seals the refresh
 * token first and stores it with the server name and account name. Both readers go through
 * readSavedLoginFile, which refuses a file that cannot be read or parsed, is not an object, or
 * holds a non-text member. readSavedRefresh hands out the token only when the stored server
 * matches the one asked for, while savedLoginProblem reports why the file is unusable without
 * returning the token; both wipe the stored token value before returning.
 */
#include "net/saved_login.hpp"

#include <optional>

#include "gamedata/record_json.hpp"
#include "net/token_seal.hpp"
#include "platform/file_io.hpp"
#include "platform/secure_clear.hpp"

namespace ve {

namespace fs = std::filesystem;
using Json = nlohmann::json;

fs::path savedLoginPath(const fs::path& folder) { return folder / "session.json"; }

bool writeSavedLogin(const fs::path& folder, std::string_view refreshToken, std::string_view server,
                     std::string_view username, std::string* problem) {
  // Sealing comes before anything is built, so a token that cannot be sealed leaves any existing
  // file untouched and returns false with sealToken's reason.
  std::optional<std::string> sealed = sealToken(refreshToken, tokenKeyPath(), problem);
  if (!sealed) return false;
  Json doc = Json::object();
  doc["refresh"] = *sealed;
  doc["server"] = server;
  doc["username"] = username;
  return writePrivateFileAtomic(savedLoginPath(folder), compactJson(doc), problem);
}

namespace {

// The saved login as a JSON object; null when there is none or it is broken, with the reason
// in `problem` (left empty for a file that does not exist).
std::optional<Json> readSavedLoginFile(const fs::path& folder, std::string& problem) {
  const fs::path path = savedLoginPath(folder);
  // A missing file gives null with `problem` still empty, which savedLoginProblem passes on as "no
  // problem".
  if (nothingAt(path)) return std::nullopt;
  std::string text;
  if (!readWholeFile(path, text, &problem)) return std::nullopt;
  std::string refusal;
  Json doc = parseBoundedJsonOr(text, refusal);
  secureClear(text);
  if (doc.is_discarded()) {
    // The parser's own text would quote the token.
    problem = refusal.empty() ? "not valid JSON" : refusal;
    return std::nullopt;
  }
  if (!doc.is_object()) {
    problem = std::string("not a JSON object but ") + doc.type_name();
    return std::nullopt;
  }
  // Each key may be absent; only a present value of another type is refused, so callers still use
  // find before reading a member.
  for (const char* key : {"refresh", "server", "username"}) {
    auto it = doc.find(key);
    if (it != doc.end() && !it->is_string()) {
      problem = std::string("\"") + key + "\" must be text, but is " + it->type_name();
      return std::nullopt;
    }
  }
  return doc;
}

}  // namespace

std::string savedLoginProblem(const fs::path& folder) {
  std::string problem;
  if (std::optional<Json> doc = readSavedLoginFile(folder, problem)) {
    if (auto it = doc->find("refresh"); it != doc->end()) {
      // get_ref works in place, so the value wiped below is the string inside `doc` itself.
      std::string& value = it->get_ref<std::string&>();
      std::optional<std::string> opened = unsealToken(value);
      if (opened) secureClear(*opened);
      // Only a value with the sealed prefix that still fails to open is reported; an unprefixed
      // value counts as a plain token and yields no message.
      if (!opened && value.starts_with(kSealedPrefix))
        problem = "its token does not open with the key " + tokenKeyPath().string();
      secureClear(value);
    }
  }
  return problem;
}

std::string readSavedRefresh(const fs::path& folder, std::string_view server) {
  std::string problem;
  std::optional<Json> doc = readSavedLoginFile(folder, problem);
  if (!doc) return {};
  auto it = doc->find("refresh");
  std::string saved;
  if (auto s = doc->find("server"); s != doc->end()) saved = s->get<std::string>();
  // A file without "server" compares as empty text. Example: saved "alpha", asked "beta": the
  // stored value is wiped and empty is returned.
  if (saved != server || it == doc->end()) {
    if (it != doc->end()) secureClear(it->get_ref<std::string&>());
    return {};
  }
  std::string& value = it->get_ref<std::string&>();
  std::optional<std::string> opened = unsealToken(value);
  // A sealed value that does not open is no token in plain form: the service is not sent it.
  std::string token = opened ? std::move(*opened) : value.starts_with(kSealedPrefix) ? std::string() : value;
  secureClear(value);
  return token;
}

void deleteSavedLogin(const fs::path& folder) {
  std::error_code ignored;
  // The error_code overload keeps remove from throwing; a missing file only sets `ignored`.
  fs::remove(savedLoginPath(folder), ignored);
}

}  // namespace ve

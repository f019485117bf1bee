/*
 * Finds the data folder by walking up from the executable, lists the rule files it lacks, and
 * reads JSON files through one size-bounded reader. readJsonFileWithin raises a JsonFileError
 * whose kind says why a file failed. readJsonFile and readRuleFile both pass through readRuleText,
 * which turns that kind into a message for the player. ruleFileErrorText does the same for errors
 * raised while a loader converts values, adding the key path.
 */
#include "gamedata/data_folder.hpp"

#include <stdexcept>
#include <system_error>

#include "gamedata/bounded_json.hpp"
#include "platform/file_io.hpp"
#include "platform/os.hpp"

namespace ve {

namespace fs = std::filesystem;

fs::path fallbackDataDir() {
#ifdef VE_DATA_FALLBACK_DIR
  // A path given at build time replaces the built-in one.
  return fs::path(VE_DATA_FALLBACK_DIR);
#else
  return fs::path("/usr/local/share/velmoras-stalwarts/data");
#endif
}

DataDirSearch searchDataDir(const fs::path& executable) {
  DataDirSearch search;
  // The search starts in the folder that holds the executable.
  fs::path candidate = executable.parent_path();
  // The executable's own folder and five above it.
  for (int i = 0; i < 6; ++i) {
    if (candidate.empty()) break;
    std::error_code ec;
    // An error from the check counts as not found rather than throwing.
    if (fs::exists(candidate / "data" / "biomes", ec) && !ec) {
      search.dir = candidate / "data";
      return search;
    }
    // A "data" folder without "biomes" is recorded for messages, and the search goes on upward.
    if (fs::is_directory(candidate / "data", ec)) search.passedOver.push_back(candidate / "data");
    const fs::path parent = candidate.parent_path();
    if (parent == candidate) break;  // a root stays itself; looking again finds nothing new
    candidate = parent;
  }
  // Reached after six folders, an empty path or a root, with nothing found.
  search.dir = fallbackDataDir();
  search.fallback = true;
  return search;
}

fs::path findDataDirFrom(const fs::path& executable) { return searchDataDir(executable).dir; }

std::vector<std::string> missingRuleFiles(const fs::path& dataDir) {
  static const char* const kRuleFiles[] = {"biomes/grassland.json", "game.json",       "waves.json",
                                           "vem/creatures.json",    "vem/spells.json", "progression.json",
                                           "vem/items.json"};
  std::vector<std::string> missing;
  for (const char* file : kRuleFiles) {
    std::error_code ec;
    // Anything other than a regular file, or an entry that cannot be checked, counts as missing.
    if (!fs::is_regular_file(dataDir / file, ec)) missing.push_back(file);
  }
  return missing;
}

fs::path findDataDir() { return findDataDirFrom(executablePath()); }

Json readJsonFileWithin(const fs::path& path, size_t limit, bool objectOnly) {
  // Only a regular file: a FIFO in a file's place would block start-up.
  std::string text;
  std::string reason;
  if (!readWholeFile(path, text, &reason, limit)) {
    using Kind = JsonFileError::Kind;
    // TooLarge is told apart from other read failures only by the reason text matching
    // tooLargeReason(limit) exactly.
    throw JsonFileError(reason == tooLargeReason(limit) ? Kind::TooLarge : Kind::Unreadable, reason);
  }
  // Checked before parsing, so an empty file is reported as Empty rather than as a parse error.
  if (text.empty()) throw JsonFileError(JsonFileError::Kind::Empty, "the file is empty");
  Json doc;
  try {
    doc = parseBoundedJson(text);
  } catch (const JsonLimitError& e) {
    // Only the bounded reader's refusal is wrapped; the library's parse error passes through
    // unchanged.
    throw JsonFileError(JsonFileError::Kind::Refused, e.what());
  }
  if (objectOnly && !doc.is_object()) {
    // type_name gives the JSON kind, for example "array".
    throw JsonFileError(JsonFileError::Kind::NotObject,
                        std::string("the file holds ") + doc.type_name() + ", not a JSON object");
  }
  return doc;
}

namespace {

Json readRuleText(const fs::path& path, const std::string& shownName, bool objectOnly) {
  try {
    return readJsonFileWithin(path, kRuleFileBytes, objectOnly);
  } catch (const JsonFileError& e) {
    using Kind = JsonFileError::Kind;
    // A file that is simply not there keeps the plain text; anything else says what is there.
    if (e.kind() == Kind::Unreadable) {
      // A file that is simply absent gives only "cannot open <name>"; otherwise the system's
      // reason is appended.
      throw std::runtime_error("cannot open " + (shownName.empty() ? path.string() : shownName) +
                               (nothingAt(path) ? "" : std::string(": ") + e.what()));
    }
    // Empty and non-object files get the restore advice; oversized or refused files do not.
    const bool notRules = e.kind() == Kind::Empty || e.kind() == Kind::NotObject;
    // These messages use the file's own name, not shownName.
    throw std::runtime_error(path.filename().string() + ": " + e.what() +
                             (notRules ? "; restore it from the game's own data folder" : ""));
  }
}

}  // namespace

Json readJsonFile(const fs::path& path, const std::string& shownName) {
  return readRuleText(path, shownName, false);
}

Json readRuleFile(const fs::path& path, const std::string& shownName) {
  return readRuleText(path, shownName, true);
}

std::string ruleFileErrorText(const std::exception& e, const std::string& fileName, const Json& doc) {
  // A key error is named with the file and its key path resolved against doc; any other exception
  // keeps its own text.
  if (const auto* keyError = dynamic_cast<const JsonKeyError*>(&e)) return fileName + ": " + keyError->pathText(doc);
  return e.what();
}

}  // namespace ve

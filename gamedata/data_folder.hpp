#pragma once
// The data folder that holds the rule files, and reading one rule file as JSON.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/json_read.hpp"

namespace ve {

// The "data" folder beside the executable or up to five folders above it, the first
// that holds "biomes"; else the fallback folder chosen at build time. Never fails.
std::filesystem::path findDataDir();
// The same search starting from a given executable path.
std::filesystem::path findDataDirFrom(const std::filesystem::path& executable);

struct DataDirSearch {
  std::filesystem::path dir;
  bool fallback = false;  // nothing found: `dir` is the fallback folder
  // "data" folders the search passed over because they lack "biomes", nearest first.
  std::vector<std::filesystem::path> passedOver;
};
DataDirSearch searchDataDir(const std::filesystem::path& executable);

// The rule files read at start-up that `dataDir` lacks, as paths relative to it.
std::vector<std::string> missingRuleFiles(const std::filesystem::path& dataDir);
// The folder used when the search finds nothing.
std::filesystem::path fallbackDataDir();

// The most a rule file may hold: the shipped ones are a few KiB.
inline constexpr size_t kRuleFileBytes = size_t{4} << 20;

// Why a JSON file (a rule or settings file) could not be read, without the file's name: what is
// there instead of a file ("is a FIFO (named pipe), not a file", the system's error), "is larger
// than 4 MiB, ...", "the file is empty", the bounded reader's refusal ("nested deeper than 64
// levels") or "the file holds array, not a JSON object".
class JsonFileError : public std::runtime_error {
 public:
  enum class Kind : uint8_t { Unreadable, TooLarge, Empty, Refused, NotObject };

  JsonFileError(Kind kind, const std::string& reason) : std::runtime_error(reason), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// The one reader of JSON files: a regular file of at most `limit` bytes (its size checked before
// it is read), read through the bounded reader, whose root must be an object when `objectOnly`.
// Throws JsonFileError, and the JSON library's parse error for a text that is not JSON.
Json readJsonFileWithin(const std::filesystem::path& path, size_t limit, bool objectOnly = true);

// What to do about a refused value of a settings file (server.json, service.json) or of game.json's
// "pit" and "colosseum" blocks, said after the text that names it; and about such a file that does
// not read.
inline constexpr std::string_view kSettingsValueAdvice =
    "; correct the value, or remove the key to use its default";
inline constexpr std::string_view kSettingsFileAdvice =
    "; write it as a JSON object of settings, or remove it to use the defaults";

// A rule file through readJsonFileWithin: throws std::runtime_error "cannot open " + path (and
// why, when something other than nothing is there; `shownName` replaces the path when given),
// "<file>: " + the reason for a file too large or past the reader's bounds, and the JSON
// library's parse error when it is not JSON.
Json readJsonFile(const std::filesystem::path& path, const std::string& shownName = {});

// The same for a rule file, whose root must be an object: anything else throws
// "<file>: the file holds <type>, not a JSON object; restore it from the game's own data folder".
Json readRuleFile(const std::filesystem::path& path, const std::string& shownName = {});

// A loader's error text for an exception raised while reading `fileName`, whose document is
// `doc` when it was read: a value that did not convert is named with the file and its whole key
// path in front ("game.json: \"camera.lobby.distance\": ..."), any other exception keeps its own
// text.
std::string ruleFileErrorText(const std::exception& e, const std::string& fileName, const Json& doc = Json());

}  // namespace ve

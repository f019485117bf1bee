/*
 * Reads, reloads and writes back the camera block of game.json. Reading copies the keys present
 * over whatever the settings already hold. Reloading parses the whole file, checks the camera
 * ranges, and only then swaps the new settings into the live config. Saving edits the raw text
 * instead of a parsed tree: it formats the block with a fixed layout, finds the top-level "camera"
 * key with a scanner that steps over strings and nested containers, replaces that object or
 * inserts a new one, parses the result as a check, and only then replaces the file.
 */
#include "gamedata/camera_settings.hpp"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "gamedata/bounded_json.hpp"
#include "gamedata/data_folder.hpp"
#include "gamedata/file_write.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/rule_ranges.hpp"
#include "platform/file_io.hpp"

namespace ve {

namespace fs = std::filesystem;

namespace {

const char* boolText(bool b) { return b ? "true" : "false"; }

bool isJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Index just past the string whose opening quote is at `open`, or npos when it never closes.
size_t skipString(const std::string& text, size_t open) {
  // A backslash skips the next character, so an escaped quote does not end the string.
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string::npos;
}

// Position of the opening quote of the first "camera" key of the outermost object.
// Strings and nested containers are stepped over, so a "camera" text elsewhere is not
// taken for the key.
std::optional<size_t> findTopLevelCameraKey(const std::string& text) {
  // A stack of open brackets; a single '{' on it means the scan is inside the outermost object.
  std::vector<char> open;  // containers entered so far
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '"') {
      size_t end = skipString(text, i);
      if (end == std::string::npos) return std::nullopt;
      // Only an exact "camera" string at the top level followed, after blanks, by a colon is the
      // key; the same text used as a value is passed over.
      if (open.size() == 1 && open[0] == '{' && text.compare(i, end - i, "\"camera\"") == 0) {
        size_t j = end;
        while (j < text.size() && isJsonBlank(text[j])) ++j;
        if (j < text.size() && text[j] == ':') return i;
      }
      i = end;
      continue;
    }
    if (c == '{' || c == '[') open.push_back(c);
    // A closer with an empty stack is ignored rather than treated as an error.
    if ((c == '}' || c == ']') && !open.empty()) open.pop_back();
    ++i;
  }
  return std::nullopt;
}

// Replaces the camera object whose key starts at `key`; braces inside strings do not count.
void replaceCameraObject(std::string& text, size_t key, const std::string& block) {
  size_t i = skipString(text, key);
  while (i < text.size() && (isJsonBlank(text[i]) || text[i] == ':')) ++i;
  if (i >= text.size() || text[i] != '{') throw std::runtime_error("malformed camera block");
  const size_t first = i;
  // Depth counting from the opening brace finds its matching close, so nested objects such as
  // lobby fall inside the replaced range.
  int depth = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      i = skipString(text, i);
      // An unterminated string ends the scan and falls through to the throw below.
      if (i == std::string::npos) break;
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0) {
      // Replaces from the opening brace through its matching close; the key and colon stay as they
      // were.
      text.replace(first, i - first + 1, block);
      return;
    }
    ++i;
  }
  throw std::runtime_error("unterminated camera block");
}

void insertCameraObject(std::string& text, const std::string& block) {
  size_t brace = text.find('{');
  if (brace == std::string::npos) throw std::runtime_error("game.json has no object");
  // Uses CRLF when the file contains any CRLF, else LF, to match the file's line endings.
  const char* lineBreak = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  // The new member goes right after the first brace, and the trailing comma separates it from the
  // member that follows.
  text.insert(brace + 1, std::string(lineBreak) + "  \"camera\": " + block + ",");
}

}  // namespace

// Absent keys leave their fields untouched, so the caller's values survive; the lobby keys follow
// the same rule.
void readCameraSettings(const Json& camera, CameraSettings& s) {
  readIfPresent(camera, "distance", s.distance);
  readIfPresent(camera, "pitch", s.pitch);
  readIfPresent(camera, "minDistance", s.minDistance);
  readIfPresent(camera, "maxDistance", s.maxDistance);
  readIfPresent(camera, "minPitch", s.minPitch);
  readIfPresent(camera, "maxPitch", s.maxPitch);
  readIfPresent(camera, "orbitSensitivity", s.orbitSensitivity);
  readIfPresent(camera, "zoomStep", s.zoomStep);
  readIfPresent(camera, "followSmoothing", s.followSmoothing);
  readIfPresent(camera, "fov", s.fov);
  readIfPresent(camera, "allowZoom", s.allowZoom);
  readIfPresent(camera, "allowOrbit", s.allowOrbit);
  readIfPresent(camera, "mouseLook", s.mouseLook);
  readIfPresent(camera, "insideCull", s.insideCull);
  readIfPresent(camera, "insideCullMargin", s.insideCullMargin);
  if (const Json* lobby = findKey(camera, "lobby")) {
    readIfPresent(*lobby, "distance", s.lobby.distance);
    readIfPresent(*lobby, "pitch", s.lobby.pitch);
    readIfPresent(*lobby, "minDistance", s.lobby.minDistance);
    readIfPresent(*lobby, "maxDistance", s.lobby.maxDistance);
    readIfPresent(*lobby, "minPitch", s.lobby.minPitch);
    readIfPresent(*lobby, "maxPitch", s.lobby.maxPitch);
  }
}

bool reloadCameraSettings(const fs::path& dataDir, GameConfig& config, std::string* error) {
  Json doc;
  try {
    // doc lives outside the try, so the error text can refer to what was read.
    doc = readRuleFile(dataDir / "game.json");
    CameraSettings fresh;
    if (const Json* camera = findKey(doc, "camera")) readCameraSettings(*camera, fresh);
    // The range check runs before the assignment, so on any failure config.camera keeps its old
    // value.
    checkRuleRanges(doc, RuleFile::Camera, "game.json");
    config.camera = fresh;
    return true;
  } catch (const std::exception& e) {
    if (error) *error = ruleFileErrorText(e, "game.json", doc);
    return false;
  }
}

std::string formatCameraBlock(const CameraSettings& s) {
  char buffer[1536];
  const auto& l = s.lobby;
  // The member indentation suits a key one level deep; the closing brace carries two spaces
  // because the key's own indentation already precedes the opening brace.
  int n =
      std::snprintf(buffer, sizeof buffer,
                    "{\n"
                    "    \"distance\": %.2f,\n"
                    "    \"pitch\": %.1f,\n"
                    "    \"minDistance\": %.2f,\n"
                    "    \"maxDistance\": %.2f,\n"
                    "    \"minPitch\": %.1f,\n"
                    "    \"maxPitch\": %.1f,\n"
                    "    \"orbitSensitivity\": %.4f,\n"
                    "    \"zoomStep\": %.3f,\n"
                    "    \"followSmoothing\": %.3f,\n"
                    "    \"fov\": %.1f,\n"
                    "    \"allowZoom\": %s,\n"
                    "    \"allowOrbit\": %s,\n"
                    "    \"mouseLook\": %s,\n"
                    "    \"insideCull\": %s,\n"
                    "    \"insideCullMargin\": %.2f,\n"
                    "    \"lobby\": { \"distance\": %.1f, \"pitch\": %.1f, \"minDistance\": %.1f, "
                    "\"maxDistance\": %.1f, \"minPitch\": %.1f, \"maxPitch\": %.1f }\n"
                    "  }",
                    s.distance, s.pitch, s.minDistance, s.maxDistance, s.minPitch, s.maxPitch,
                    s.orbitSensitivity, s.zoomStep, s.followSmoothing, s.fov, boolText(s.allowZoom),
                    boolText(s.allowOrbit), boolText(s.mouseLook), boolText(s.insideCull), s.insideCullMargin,
                    l.distance, l.pitch, l.minDistance, l.maxDistance, l.minPitch, l.maxPitch);
  // A negative snprintf result gives an empty block, which the parse check in saveCameraToGameJson
  // then refuses.
  if (n < 0) return {};
  // Output longer than the buffer is cut to sizeof buffer - 1 characters, the part snprintf
  // actually wrote.
  return std::string(buffer,
                     static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

bool saveCameraToGameJson(const fs::path& dataDir, const CameraSettings& settings, std::string* error) {
  const fs::path path = dataDir / "game.json";
  try {
    std::string text;
    std::string reason;
    // The read is capped at kRuleFileBytes; a missing file gets no reason appended.
    if (!readWholeFile(path, text, &reason, kRuleFileBytes))
      throw std::runtime_error("cannot open " + path.string() + (nothingAt(path) ? "" : ": " + reason));
    const std::string block = formatCameraBlock(settings);
    if (auto key = findTopLevelCameraKey(text)) {
      replaceCameraObject(text, *key, block);
    } else {
      insertCameraObject(text, block);
    }
    try {
      // An edit that breaks the JSON is refused here, before the file is touched.
      Json check = parseBoundedJson(text);
      (void)check;
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("refusing to write invalid JSON: ") + e.what());
    }
    return replaceFileContents(path, text, error);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace ve

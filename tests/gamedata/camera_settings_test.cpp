/*
 * Checks how camera settings are written as a fixed-layout JSON block, read back from parsed JSON,
 * spliced into game.json on disk and reloaded into a GameConfig. Each save test writes game.json
 * into a TempFolder, calls saveCameraToGameJson and compares the whole file text, so both the new
 * block and every byte around it are pinned. Failure cases also check that the file text is
 * unchanged and that no game.json.tmp is left behind. The reload tests check that reloading starts
 * from defaults and that a failed reload leaves the live camera block as it was.
 */
#include "gamedata/camera_settings.hpp"

#include <gtest/gtest.h>

#include "gamedata/game_config.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Exact text expected for a default CameraSettings. The closing brace is indented two spaces and
// there is no trailing newline, because the block sits as a member value inside the top-level
// object. Each field keeps its own number of decimals: distance two, pitch one, orbitSensitivity
// four, zoomStep three.
const char* const kDefaultBlock =
    "{\n"
    "    \"distance\": 17.00,\n"
    "    \"pitch\": 43.0,\n"
    "    \"minDistance\": 5.00,\n"
    "    \"maxDistance\": 60.00,\n"
    "    \"minPitch\": 5.0,\n"
    "    \"maxPitch\": 86.0,\n"
    "    \"orbitSensitivity\": 0.0080,\n"
    "    \"zoomStep\": 0.900,\n"
    "    \"followSmoothing\": 0.000,\n"
    "    \"fov\": 55.0,\n"
    "    \"allowZoom\": true,\n"
    "    \"allowOrbit\": true,\n"
    "    \"mouseLook\": true,\n"
    "    \"insideCull\": true,\n"
    "    \"insideCullMargin\": 0.75,\n"
    "    \"lobby\": { \"distance\": 8.0, \"pitch\": 24.0, \"minDistance\": 2.5, \"maxDistance\": 18.0, "
    "\"minPitch\": 2.0, \"maxPitch\": 70.0 }\n"
    "  }";

TEST(FormatCameraBlock, WritesTheFixedLayout) {
  EXPECT_EQ(formatCameraBlock(CameraSettings{}), kDefaultBlock);
  CameraSettings s;
  s.allowOrbit = false;
  s.orbitSensitivity = 0.01234f;
  std::string text = formatCameraBlock(s);
  EXPECT_NE(text.find("\"allowOrbit\": false,\n"), std::string::npos);
  // 0.01234 printed with four decimals comes out as 0.0123.
  EXPECT_NE(text.find("\"orbitSensitivity\": 0.0123,\n"), std::string::npos);
}

TEST(ReadCameraSettings, ReadsPresentKeysAndTheLobby) {
  CameraSettings s;
  // Only the keys present change: the lobby object sets pitch to 30, and lobby.distance keeps its
  // default of 8.0.
  readCameraSettings(Json::parse(R"({"fov": 70, "mouseLook": false, "lobby": {"pitch": 30}})"), s);
  EXPECT_EQ(s.fov, 70.0f);
  EXPECT_FALSE(s.mouseLook);
  EXPECT_EQ(s.lobby.pitch, 30.0f);
  EXPECT_EQ(s.lobby.distance, 8.0f);
  // A lobby value that is not an object is skipped, so the pitch of 30 from the previous read
  // survives.
  readCameraSettings(Json::parse(R"({"lobby": 5})"), s);  // a lobby that is not an object
  EXPECT_EQ(s.lobby.pitch, 30.0f);
}

TEST(SaveCamera, ReplacesOnlyTheCameraObjectInACrlfFile) {
  TempFolder temp;
  // The old object holds a closing brace inside a string, and the prefix has a "camera" string
  // value and a nested "camera" key. The save must replace only the top-level camera member and
  // skip braces inside strings. The new block keeps its own \n line breaks even though the rest of
  // the file uses CRLF.
  const std::string object =
      "{\r\n    \"fov\": 60,\r\n    \"note\": \"}\",\r\n    \"lobby\": { \"pitch\": 20 }\r\n  }";
  const std::string prefix =
      "{\r\n  \"title\": \"camera\",\r\n  \"nested\": {\"camera\": {}},\r\n  \"camera\": ";
  const std::string suffix = ",\r\n  \"runSeconds\": 900\r\n}\r\n";
  temp.write("game.json", prefix + object + suffix);
  std::string error;
  ASSERT_TRUE(saveCameraToGameJson(temp.path(), CameraSettings{}, &error)) << error;
  EXPECT_EQ(temp.read("game.json"), prefix + kDefaultBlock + suffix);
  EXPECT_FALSE(fs::exists(temp.path() / "game.json.tmp"));
}

// With no camera key, the block goes in as the first member, right after the opening brace. It
// uses the file's line break, CRLF here, and falls back to \n in the second case, where the file
// has no line break at all.
TEST(SaveCamera, InsertsAMissingCameraKeyBehindTheFileLineBreak) {
  TempFolder temp;
  temp.write("game.json", "{\r\n  \"camera_note\": \"camera\"\r\n}\r\n");
  ASSERT_TRUE(saveCameraToGameJson(temp.path(), CameraSettings{}));
  EXPECT_EQ(temp.read("game.json"), std::string("{\r\n  \"camera\": ") + kDefaultBlock +
                                        ",\r\n  \"camera_note\": \"camera\"\r\n}\r\n");
  temp.write("game.json", "{\"a\": 1}");
  ASSERT_TRUE(saveCameraToGameJson(temp.path(), CameraSettings{}));
  EXPECT_EQ(temp.read("game.json"), std::string("{\n  \"camera\": ") + kDefaultBlock + ",\"a\": 1}");
}

// The last case has text after the object. It fails with a parse error on the result, so the save
// is refused rather than the file being rewritten. A folder with no game.json fails with "cannot
// open" plus the full path.
TEST(SaveCamera, FailuresLeaveTheFileAlone) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"camera": 5, "x": {}})", "malformed camera block"},
      {R"({"camera": {"a": {"b": 1})", "unterminated camera block"},
      {"", "game.json has no object"},
      {"[1, 2]", "game.json has no object"},
      {R"({"camera": {}} trailing)", "refusing to write invalid JSON: [json.exception.parse_error.101]"},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    temp.write("game.json", c.text);
    std::string error;
    EXPECT_FALSE(saveCameraToGameJson(temp.path(), CameraSettings{}, &error)) << c.text;
    // Only the start of the message is compared, because parse error messages go on with position
    // details.
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.text;
    EXPECT_EQ(temp.read("game.json"), c.text);
    EXPECT_FALSE(fs::exists(temp.path() / "game.json.tmp"));
  }
  TempFolder empty;
  std::string error;
  EXPECT_FALSE(saveCameraToGameJson(empty.path(), CameraSettings{}, &error));
  EXPECT_EQ(error, "cannot open " + (empty.path() / "game.json").string());
}

// Each value reloads rounded to the decimals it was written with. For example, fov 61.26 becomes
// 61.3, orbitSensitivity 0.012345 becomes 0.0123, and lobby maxPitch 65.44 becomes 65.4.
TEST(SaveCamera, SavedValuesReloadRoundedToTheirPrecision) {
  TempFolder temp;
  temp.write("game.json", "{\n  \"camera\": {\"fov\": 40},\n  \"x\": 1\n}\n");
  CameraSettings s;
  s.fov = 61.26f;
  s.orbitSensitivity = 0.012345f;
  s.insideCull = false;
  s.lobby.maxPitch = 65.44f;
  ASSERT_TRUE(saveCameraToGameJson(temp.path(), s));
  GameConfig config;
  std::string error;
  ASSERT_TRUE(reloadCameraSettings(temp.path(), config, &error)) << error;
  EXPECT_FLOAT_EQ(config.camera.fov, 61.3f);
  EXPECT_FLOAT_EQ(config.camera.orbitSensitivity, 0.0123f);
  EXPECT_FALSE(config.camera.insideCull);
  EXPECT_FLOAT_EQ(config.camera.lobby.maxPitch, 65.4f);
}

// Reloading starts from a default camera, so fov goes from 90 back to 55 when the file no longer
// names it. A type error or unparseable text keeps pitch at 50, and an empty object resets pitch
// to the default of 43.
TEST(ReloadCamera, StartsFromDefaultsAndKeepsTheLiveBlockOnFailure) {
  TempFolder temp;
  GameConfig config;
  config.camera.fov = 90.0f;
  config.camera.pitch = 10.0f;
  temp.write("game.json", R"({"camera": {"pitch": 50}})");
  ASSERT_TRUE(reloadCameraSettings(temp.path(), config));
  EXPECT_EQ(config.camera.fov, 55.0f);  // removed from the file: back to its default
  EXPECT_EQ(config.camera.pitch, 50.0f);

  temp.write("game.json", R"({"camera": {"pitch": "steep"}})");
  std::string error;
  EXPECT_FALSE(reloadCameraSettings(temp.path(), config, &error));
  EXPECT_EQ(error, "game.json: \"camera.pitch\": [json.exception.type_error.302] type must be number, but is string");
  EXPECT_EQ(config.camera.pitch, 50.0f);

  temp.write("game.json", "{ not json");
  EXPECT_FALSE(reloadCameraSettings(temp.path(), config, &error));
  EXPECT_EQ(config.camera.pitch, 50.0f);

  temp.write("game.json", "{}");
  ASSERT_TRUE(reloadCameraSettings(temp.path(), config));
  EXPECT_EQ(config.camera.pitch, 43.0f);
}

}  // namespace
}  // namespace ve

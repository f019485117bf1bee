#pragma once
// Launch options: the command line turned into one plain record before anything else runs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ve {

// Longer delays, and ones that are not finite, fall back to the default.
inline constexpr float kMaxShotDelay = 3600.0f;
inline constexpr size_t kMaxProfileNameLength = 64;
// A run longer than a day, or one that is not finite, scales every clock of the run past use;
// such a --run-minutes keeps the default length.
inline constexpr float kMaxRunMinutes = 1440.0f;

// Negative pit, chestPick, look[0], hairColor, shirtColor, skin, skipTo, killBossAfter and
// endAfter mean "not given"; camDist counts only above 0 and camPitch only above -999.
struct LaunchOptions {
  std::string datDir;
  uint64_t seed = 0;
  float runMinutes = 15.0f;
  float timeScale = 1.0f;
  bool god = false;
  bool autopick = false;
  bool vsync = true;
  bool autoMove = false;
  bool stand = false;
  bool debug = false;
  bool quick = false;
  bool demoLoot = false;
  bool start = false;
  float grantXp = 0.0f;
  int32_t pit = -1;
  int32_t difficulty = 1;
  int32_t chestPick = -1;
  bool seekLifestone = false;
  bool seekChest = false;
  bool jumpDemo = false;
  bool camInTree = false;
  bool noInsideCull = false;
  bool offline = false;
  std::string serverHost;
  std::string serverLan;
  std::string serverUrl;
  std::string profile;
  std::string menu;
  std::string challenge;
  std::string className;
  int32_t creationPage = 0;
  bool hidden = false;
  bool noLan = false;
  bool lobby = false;
  std::array<int32_t, 4> look{-1, -1, -1, -1};
  float skin = -1.0f;
  float hairShade = -1.0f;
  int32_t hairColor = -1;
  int32_t shirtColor = -1;
  int32_t width = 1600;
  int32_t height = 900;
  std::string screenshot;
  std::string bench;
  std::string hubTab;
  std::string character;
  float shotDelay = 5.0f;
  float skipTo = -1.0f;
  float killBossAfter = -1.0f;
  float endAfter = -1.0f;
  float camDist = -1.0f;
  float camPitch = -1000.0f;
  // --screenshot was given, with or without a path: an empty one means no screenshot mode, and
  // the player is told so.
  bool screenshotGiven = false;
  // --size was given: without it the window's size is the default, named as such when it is cut.
  bool sizeGiven = false;
  // The text of a --run-minutes that was refused (not finite, or above kMaxRunMinutes); empty when none.
  std::string refusedRunMinutes;
};

// The value after argv[i] when there is one (and i moves past it), else "".
std::string nextArg(int argc, char** argv, int& i);

// Options are matched whole and case-sensitively; anything else is skipped. Never fails.
LaunchOptions parseArgs(int argc, char** argv);

// The fixed implications the entry applies right after parsing: bench, screenshot, then a
// seed from the steady clock (nanoseconds) when none was given.
void applyLaunchImplications(LaunchOptions& options, uint64_t clockNanoseconds);

// A profile names a folder inside the save folder: letters, digits, '-' and '_' only, so it can
// never lead outside it.
bool isPlainProfileName(const std::string& name);

// No server connection and no legacy save import.
bool isDevMode(const LaunchOptions& options);

// One line for stderr per option that this start cannot honour, saying why: options of another
// start mode, a hub tab that does not exist, a class no heritage offers (`classNames` holds every
// class template name of the archives). Call after the implications.
std::vector<std::string> launchOptionWarnings(const LaunchOptions& options,
                                              const std::vector<std::string>& classNames);

}  // namespace ve

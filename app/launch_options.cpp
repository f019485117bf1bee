/*
 * Parses argv into a LaunchOptions record, then derives implied settings and warnings from it.
 * parseArgs matches each option by exact name and takes the next argument as its value where one
 * is needed. Numbers pass through strtol/atof helpers that saturate or fall back to defaults
 * instead of overflowing. applyLaunchImplications runs between parsing and launchOptionWarnings,
 * since bench and screenshot modes set flags and a missing seed is drawn from the clock.
 */
#include "app/launch_options.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/saturating_cast.hpp"

namespace ve {
namespace {

// atoi's result without its undefined behaviour on overflow: out-of-range values saturate.
int32_t toInt(const std::string& text) { return saturatingCast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

// "%dx%d" as sscanf matches it (leading fields only), but saturating instead of overflowing.
void readSize(const std::string& text, int32_t& width, int32_t& height) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const long w = std::strtol(begin, &end, 10);
  // With no digits at the start, width and height keep their defaults.
  if (end == begin) return;
  width = saturatingCast<int32_t>(w);
  // Only a lowercase 'x' separates the fields; "1280" alone sets the width and keeps the height.
  if (*end != 'x') return;
  begin = end + 1;
  const long h = std::strtol(begin, &end, 10);
  if (end != begin) height = saturatingCast<int32_t>(h);
}

float toFloat(const std::string& text) { return static_cast<float>(std::atof(text.c_str())); }

// NaN never compares above the loop's clock, so such a delay would never take the shot.
float toShotDelay(const std::string& text) {
  const float delay = toFloat(text);
  // A NaN or infinite delay fails isfinite, and a longer one exceeds kMaxShotDelay; both take the
  // default of 5 s.
  if (!std::isfinite(delay) || delay > kMaxShotDelay) return LaunchOptions{}.shotDelay;
  return delay;
}

void readRunMinutes(const std::string& text, LaunchOptions& o) {
  const float minutes = toFloat(text);
  // A later valid --run-minutes clears the refusal of an earlier one, so only the last one given
  // counts.
  if (std::isfinite(minutes) && minutes <= kMaxRunMinutes) {
    o.runMinutes = minutes;
    o.refusedRunMinutes.clear();
  } else {
    o.runMinutes = LaunchOptions{}.runMinutes;
    o.refusedRunMinutes = text;
  }
}

}  // namespace

std::string nextArg(int argc, char** argv, int& i) {
  // A value option at the end of argv gets an empty string, and i stays where it is.
  if (i + 1 >= argc) return {};
  return argv[++i];
}

LaunchOptions parseArgs(int argc, char** argv) {
  LaunchOptions o;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    auto is = [a](const char* name) { return std::strcmp(a, name) == 0; };
    // value() advances i past the argument it consumes, so the loop does not read that argument as
    // an option.
    auto value = [&] { return nextArg(argc, argv, i); };

    // Unknown arguments fall through every branch and are skipped; a repeated option overwrites
    // its earlier value.
    if (is("--dat")) o.datDir = value();
    else if (is("--seed")) o.seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (is("--run-minutes")) readRunMinutes(value(), o);
    else if (is("--time-scale")) o.timeScale = toFloat(value());
    else if (is("--god")) o.god = true;
    else if (is("--autopick")) o.autopick = true;
    else if (is("--novsync")) o.vsync = false;
    else if (is("--move")) o.autoMove = true;
    else if (is("--stand")) o.stand = true;
    else if (is("--debug")) o.debug = true;
    else if (is("--quick")) o.quick = true;
    else if (is("--demo-loot")) o.demoLoot = true;
    else if (is("--start")) o.start = true;
    else if (is("--grant-xp")) o.grantXp = toFloat(value());
    else if (is("--pit")) o.pit = toInt(value());
    else if (is("--difficulty")) o.difficulty = toInt(value());
    else if (is("--seek-lifestone")) o.seekLifestone = true;
    else if (is("--seek-chest")) o.seekChest = true;
    else if (is("--class")) o.className = value();
    else if (is("--chest-pick")) o.chestPick = toInt(value());
    else if (is("--jump-demo")) o.jumpDemo = true;
    else if (is("--cam-in-tree")) o.camInTree = true;
    else if (is("--no-inside-cull")) o.noInsideCull = true;
    else if (is("--offline")) o.offline = true;
    else if (is("--server-host")) o.serverHost = value();
    else if (is("--server-lan")) o.serverLan = value();
    else if (is("--server-url")) o.serverUrl = value();
    else if (is("--profile")) o.profile = value();
    else if (is("--menu")) o.menu = value();
    else if (is("--hidden")) o.hidden = true;
    else if (is("--lobby")) o.lobby = true;
    else if (is("--challenge")) {
      o.challenge = value();
      o.lobby = true;
    } else if (is("--skin")) o.skin = toFloat(value());
    else if (is("--shirt-color")) o.shirtColor = toInt(value());
    else if (is("--hair-color")) std::sscanf(value().c_str(), "%d,%f", &o.hairColor, &o.hairShade);
    else if (is("--no-lan")) o.noLan = true;
    else if (is("--look"))
      std::sscanf(value().c_str(), "%d,%d,%d,%d", &o.look[0], &o.look[1], &o.look[2], &o.look[3]);
    else if (is("--creation-page")) o.creationPage = toInt(value());
    else if (is("--hub-tab")) o.hubTab = value();
    else if (is("--character")) o.character = value();
    else if (is("--screenshot")) {
      o.screenshot = value();
      // screenshotGiven is set even when the value is empty, so the empty path can be reported.
      o.screenshotGiven = true;
    } else if (is("--shot-delay")) o.shotDelay = toShotDelay(value());
    else if (is("--skip-to")) o.skipTo = toFloat(value());
    else if (is("--kill-boss-after")) o.killBossAfter = toFloat(value());
    else if (is("--end-after")) o.endAfter = toFloat(value());
    else if (is("--bench")) o.bench = value();
    else if (is("--cam-dist")) o.camDist = toFloat(value());
    else if (is("--cam-pitch")) o.camPitch = toFloat(value());
    else if (is("--size")) {
      readSize(value(), o.width, o.height);
      o.sizeGiven = true;
    }
  }
  return o;
}

void applyLaunchImplications(LaunchOptions& o, uint64_t clockNanoseconds) {
  if (!o.bench.empty()) {
    o.god = true;
    o.autopick = true;
    o.vsync = false;
    o.autoMove = true;
    // A bench turns on god mode, autopick and auto-move and turns off vsync; it is quick only when
    // no pit was named.
    o.quick = o.pit < 0;
  }
  // A screenshot makes the player move unless --stand keeps them still.
  if (!o.screenshot.empty() && !o.stand) o.autoMove = true;
  // A missing seed comes from the clock, reduced below one million: 12345678901 ns gives 678901.
  if (o.seed == 0) o.seed = clockNanoseconds % 1000000;
}

bool isPlainProfileName(const std::string& name) {
  // Empty names and names longer than kMaxProfileNameLength (64) are refused before any character
  // is checked.
  if (name.empty() || name.size() > kMaxProfileNameLength) return false;
  for (char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

bool isDevMode(const LaunchOptions& o) {
  // Any one of these is enough; pit 0 counts, since -1 means not given.
  return o.quick || !o.bench.empty() || o.offline || o.start || o.pit >= 0 || o.demoLoot;
}

std::vector<std::string> launchOptionWarnings(const LaunchOptions& o,
                                              const std::vector<std::string>& classNames) {
  std::vector<std::string> lines;
  if (!o.refusedRunMinutes.empty()) {
    // snprintf truncates rather than overflows if the text were longer than the buffer.
    char text[96];
    std::snprintf(text, sizeof text, "is not a run length (at most %g minutes): runs take the default %g minutes",
                  static_cast<double>(kMaxRunMinutes), static_cast<double>(LaunchOptions{}.runMinutes));
    lines.push_back("--run-minutes " + o.refusedRunMinutes + " " + text);
  }
  // --grant-xp needs --start and is refused under --quick, which a bench also sets when no pit is
  // named.
  if (o.grantXp > 0.0f && (!o.start || o.quick)) {
    lines.push_back(
        "--grant-xp works only with --start, and not with --quick or --bench: no experience is granted");
  }
  // Online, logging in always opens character select.
  const bool online = !isDevMode(o);
  if (online && !o.hubTab.empty())
    lines.push_back("--hub-tab works offline only: logging in opens character select");
  if (online && !o.menu.empty())
    lines.push_back("--menu works offline only: logging in opens character select");
  static const char* const kHubTabs[] = {"create", "skills", "items", "pit", "shop"};
  // The tab name is checked in every mode, so an online start with an unknown tab gets two lines.
  if (!o.hubTab.empty() && std::none_of(std::begin(kHubTabs), std::end(kHubTabs),
                                        [&](const char* tab) { return o.hubTab == tab; })) {
    lines.push_back("--hub-tab \"" + o.hubTab +
                    "\" is not one of create, skills, items, pit, shop: the hub opens on its first tab");
  }
  if (!o.className.empty() &&
      std::find(classNames.begin(), classNames.end(), o.className) == classNames.end()) {
    std::string known;
    for (const std::string& name : classNames) {
      // A class name repeated across heritages is listed once. Searching for the quoted name keeps
      // a name that sits inside another, such as "Mage" in "Battlemage", from counting as already
      // listed.
      if (known.find("\"" + name + "\"") != std::string::npos) continue;
      known += (known.empty() ? "" : ", ") + ("\"" + name + "\"");
    }
    lines.push_back("--class \"" + o.className + "\": no heritage offers that class (" +
                    (known.empty() ? std::string("the archives hold no classes") : "classes: " + known) +
                    "); characters the game makes itself get no class");
  }
  return lines;
}

}  // namespace ve

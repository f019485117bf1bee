// The include graph against the folders' READMEs: a file includes only its own folder and the
// folders its README's "May include:" sentence names; under ui/, each subfolder's README rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;

// The first part of a quoted include's path must be one of these for the include to be checked at
// all; library headers and other quoted includes are ignored. kGameFolders is the subset checked
// against the real source tree, leaving out tools and tests.
const std::set<std::string> kProjectFolders = {"platform", "dat",    "gamedata", "run",   "render",
                                               "net",      "ui",     "app",      "tools", "tests"};
const std::vector<std::string> kGameFolders = {"platform", "dat", "gamedata", "run", "render", "net", "ui", "app"};

// A missing file reads as an empty string, which mayInclude answers with nothing, so a folder
// without a README is reported as lacking the sentence (the "net" case below).
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// The project folders ("run", "ui/kit") named in the "May include:" sentence, up to its full stop;
// the other items (libraries, remarks in brackets) are no folders. Nothing when there is no sentence.
std::optional<std::set<std::string>> mayInclude(std::string readme) {
  // Newlines become spaces so a sentence wrapped over lines reads as one, and a final
  // "platform.\n" becomes "platform. ", which the ". " search finds.
  std::replace(readme.begin(), readme.end(), '\n', ' ');
  const auto start = readme.find("May include:");
  if (start == std::string::npos) return std::nullopt;
  auto end = readme.find(". ", start);
  // Without a ". " the stop may still be a '.' that ends the whole text; "May include: platform,
  // run\n" has neither and gives nothing.
  if (end == std::string::npos && !readme.empty() && readme.back() == '.') end = readme.size() - 1;
  if (end == std::string::npos) return std::nullopt;
  std::set<std::string> folders;
  std::string item;
  // 12 is the length of "May include:"; the added comma flushes the last item, and the end index
  // drops the full stop itself.
  for (const char c : readme.substr(start + 12, end - start - 12) + ",") {
    if (c != ',' && c != ';' && c != '(' && c != ')') {
      item += c;
      continue;
    }
    item = trimmed(item);
    // Brackets split items just like commas, so "everything (platform, run, ui)" yields three
    // folders, while "table record types only", "within ui/" and "nlohmann::json" fail the space
    // or first-part test. An empty item stops at the first test, before back() is reached.
    if (kProjectFolders.count(item.substr(0, item.find('/'))) && item.find(' ') == std::string::npos &&
        item.back() != '/')
      folders.insert(item);
    item.clear();
  }
  return folders;
}

// The project folder an include line names ("ui/kit" for a ui/ subfolder seen from another one);
// nothing for other lines and includes.
std::optional<std::string> includedFolder(const std::string& line, const std::string& own) {
  const std::string text = trimmed(line);
  // Leading blanks and blanks between '#' and "include" are allowed, so "  #  include" counts.
  if (text.empty() || text[0] != '#' || trimmed(text.substr(1)).rfind("include", 0) != 0) return std::nullopt;
  const auto open = text.find('"');
  const auto slash = text.find('/', open);
  // Only quoted includes whose first slash lies inside the quotes; "x.hpp" and angle-bracket
  // includes give nothing.
  if (open == std::string::npos || slash == std::string::npos || slash > text.find('"', open + 1))
    return std::nullopt;
  std::string folder = text.substr(open + 1, slash - open - 1);
  if (!kProjectFolders.count(folder)) return std::nullopt;
  const auto next = text.find('/', slash + 1);
  // Inside a subfolder (own "ui/kit") a same-top include is narrowed to two parts, "ui/run/r.hpp"
  // giving "ui/run"; "ui/x.hpp" stays "ui" because its second slash lies past the closing quote.
  if (own.rfind(folder + "/", 0) == 0 && next < text.find('"', open + 1))
    folder = text.substr(open + 1, next - open - 1);
  return folder;
}

// One line per README without a rule and per forbidden include ("ui/run/hud.cpp:12 includes app/").
std::vector<std::string> includeProblems(const fs::path& root, const std::vector<std::string>& folders) {
  std::vector<std::string> problems;
  for (const std::string& top : folders) {
    const auto rules = mayInclude(readFile(root / top / "README.md"));
    // A top folder without a rule is reported once and none of its files are read.
    if (!rules) {
      problems.push_back(top + "/README.md: no \"May include:\" sentence ending in a full stop");
      continue;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const auto extension = entry.path().extension();
      if (entry.is_regular_file() && (extension == ".hpp" || extension == ".cpp")) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps report lines stable and puts each subfolder's
    // files next to each other.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const fs::path relative = fs::relative(file, root);
      std::string own = top;
      std::set<std::string> allowed = *rules;
      const fs::path subReadme = root / top / *std::next(relative.begin()) / "README.md";
      // Only a file at least two levels down whose first subfolder has a README takes that
      // README's rules, and they replace the top folder's rules rather than adding to them.
      if (std::distance(relative.begin(), relative.end()) > 2 && fs::exists(subReadme)) {
        own = top + "/" + std::next(relative.begin())->string();
        const std::string text = readFile(subReadme);
        const auto subRules = mayInclude(text);
        const bool namesSubfolders = subRules && std::any_of(subRules->begin(), subRules->end(), [&](const auto& f) {
                                       return f.rfind(top + "/", 0) == 0;
                                     });
        if (!subRules || (!namesSubfolders && text.find("Nothing else of " + top + "/") == std::string::npos)) {
          problems.push_back(own + "/README.md: no \"May include:\" sentence naming its " + top +
                             "/ subfolders or saying \"Nothing else of " + top + "/\"");
          // A bad subfolder README is reported once per file in it and those files' includes are
          // not checked; the identical lines are adjacent after sorting, so the erase below leaves
          // one.
          continue;
        }
        allowed = *subRules;
      }
      std::ifstream in(file);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        const auto folder = includedFolder(line, own);
        // Includes of the file's own folder, top or subfolder, are always allowed.
        if (folder && *folder != own && !allowed.count(*folder))
          problems.push_back(relative.string() + ":" + std::to_string(number) + " includes " + *folder + "/");
      }
    }
  }
  problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
  return problems;
}

TEST(IncludeRulesTest, ReadsTheFoldersOfTheMayIncludeSentence) {
  struct Case {
    std::string readme;
    std::optional<std::set<std::string>> folders;
  };
  const std::vector<Case> cases = {
      {"# x\n\nMay include: platform, dat (table record types only), nlohmann::json.\n", {{"platform", "dat"}}},
      {"May include: everything (platform, run, ui).", {{"platform", "run", "ui"}}},
      {"May include: platform, net, Dear ImGui (and, within ui/, what the table\nallows). Never app/.\n",
       {{"platform", "net"}}},
      {"May include: gamedata, Dear ImGui;\nui/kit, ui/pit (the board). Nothing else of ui/.\n",
       {{"gamedata", "ui/kit", "ui/pit"}}},
      {"May include: the standard library, SDL3.\n", {std::set<std::string>{}}},
      {"May include: platform, run\n", std::nullopt},
      {"# x\n\nIncludes platform.\n", std::nullopt},
  };
  // These cases show that text after the stop ("Never app/.") is ignored and that semicolons split
  // items like commas.
  for (const Case& c : cases) EXPECT_EQ(mayInclude(c.readme), c.folders) << c.readme;
}

TEST(IncludeRulesTest, EveryGameFileIncludesOnlyWhatItsReadmeAllows) {
  // VE_SOURCE_DIR is the root of the checked source tree.
  for (const std::string& problem : includeProblems(VE_SOURCE_DIR, kGameFolders)) ADD_FAILURE() << problem;
}

TEST(IncludeRulesTest, ReportsForbiddenIncludesAndReadmesWithoutARule) {
  const test::TempFolder root;
  root.write("run/README.md", "# run\n\nMay include: platform.\n");
  root.write("run/step.cpp",
             "#include \"run/step.hpp\"\n#include <vector>\n#include \"platform/os.hpp\"\n#include \"ui/kit/k.hpp\"\n");
  root.write("ui/README.md", "May include: platform, run (and, within ui/, what the table\nallows). Never app/.\n");
  root.write("ui/kit/README.md", "May include: platform. Nothing else of ui/.\n");
  root.write("ui/kit/k.hpp", "#pragma once\n#include \"ui/run/r.hpp\"\n  #  include \"run/step.hpp\"\n");
  root.write("ui/run/README.md", "May include: run; ui/kit.\n");
  root.write("ui/run/r.cpp", "#include \"ui/kit/k.hpp\"\n#include \"ui/run/r.hpp\"\n#include \"run/step.hpp\"\n");
  root.write("ui/hub/README.md", "May include: platform.\n");
  root.write("ui/hub/h.cpp", "#include \"app/shell.hpp\"\n");
  const std::vector<std::string> expected = {
      "run/step.cpp:4 includes ui/",
      "ui/hub/README.md: no \"May include:\" sentence naming its ui/ subfolders or saying \"Nothing else of ui/\"",
      "ui/kit/k.hpp:2 includes ui/run/",
      "ui/kit/k.hpp:3 includes run/",
      "net/README.md: no \"May include:\" sentence ending in a full stop",
  };
  EXPECT_EQ(includeProblems(root.path(), {"run", "ui", "net"}), expected);
}

}  // namespace
}  // namespace ve

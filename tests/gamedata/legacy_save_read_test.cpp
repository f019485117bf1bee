#include "gamedata/legacy_save_read.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gamedata/save_db.hpp"
#include "tests/gamedata/legacy_save_fixture.hpp"
#include "tests/support/big_files.hpp"
#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

using test::LegacySave;
using test::TempFolder;

struct Read {
  bool ok = false;
  LegacyImport import;
  std::vector<CharacterRecord> characters;
  std::string error;
  std::string stderrText;
};

// Reads `save` with a fresh temporary root, which must be empty again afterwards.
Read readThroughCopy(const std::filesystem::path& save, std::stop_token stop = {}) {
  TempFolder tempRoot;
  Read r;
  r.import.characters.resize(3);  // whatever the import held before is dropped
  r.import.tooLarge = {"earlier"};
  testing::internal::CaptureStderr();
  r.ok = readLegacyCharacters(save, tempRoot.path(), r.import, r.error, std::move(stop));
  r.stderrText = testing::internal::GetCapturedStderr();
  r.characters = r.import.characters;
  EXPECT_EQ(r.import.texts.size(), r.characters.size());
  EXPECT_TRUE(std::filesystem::is_empty(tempRoot.path())) << "the working copy was left behind";
  return r;
}

// The line a save that was not read leaves on stderr.
std::string notReadLine(const std::filesystem::path& save, const std::string& reason) {
  return "legacy save " + save.string() + " not read: " + reason +
         "; its characters cannot be imported (the file is left as it is: move it away to stop this "
         "message)\n";
}

// Every file of a folder with its bytes, to show that reading changed nothing.
std::map<std::string, std::string> snapshotFolder(const TempFolder& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    files[entry.path().filename().string()] = folder.read(entry.path().filename());
  }
  return files;
}

TEST(LegacySaveRead, ReadsAnOldSaveWithoutTouchingIt) {
  TempFolder saves;
  {
    LegacySave save(saves / "save.db", 2);
    save.exec(
        "INSERT INTO characters (id, name, heritage, template, spec_tokens) VALUES (2, 'Ann', 'Sho', "
        "'Soldier', 1);"
        "INSERT INTO characters (id, name, heritage, template) VALUES (1, 'Bo', 'Sho', 'Soldier');");
  }
  const auto before = snapshotFolder(saves);
  Read r = readThroughCopy(saves / "save.db");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.stderrText, "");
  ASSERT_EQ(r.characters.size(), 2u);
  EXPECT_EQ(r.characters[0].name, "Bo");
  EXPECT_EQ(r.characters[1].name, "Ann");
  EXPECT_EQ(r.characters[1].specTokens, 1);
  EXPECT_EQ(r.characters[1].pitRating, 1000.0f);
  EXPECT_EQ(snapshotFolder(saves), before);
  EXPECT_EQ(test::queryText(saves / "save.db", "SELECT value FROM meta"), "2");
}

TEST(LegacySaveRead, ACharactersTableLackingAColumnIsNamedUnreadable) {
  // Saves at version 4 whose characters table lacks what the read asks for: before, their characters
  // read as none, all "left out: one import takes at most 200 characters".
  const std::pair<const char*, const char*> cases[] = {
      {"ALTER TABLE characters DROP COLUMN pyreals", "no such column: pyreals"},
      {"ALTER TABLE characters RENAME COLUMN name TO title", "no such column: name"},
  };
  for (const auto& [change, reason] : cases) {
    SCOPED_TRACE(change);
    TempFolder saves;
    {
      LegacySave save(saves / "save.db", 4);
      save.addCharacters(3);
      save.exec(change);
    }
    Read r = readThroughCopy(saves / "save.db");
    EXPECT_FALSE(r.ok) << r.characters.size() << " of " << r.import.saveCount << " read";
    EXPECT_EQ(r.error, std::string("its characters cannot be read: ") + reason);
    EXPECT_EQ(r.stderrText, notReadLine(saves / "save.db", r.error));
    EXPECT_TRUE(r.characters.empty());
  }
}

TEST(LegacySaveRead, ChangesStillInTheWriteAheadLogAreRead) {
  TempFolder saves;
  LegacySave save(saves / "save.db", 4);
  save.keepChangesInLog();
  save.exec("INSERT INTO characters (name, heritage, template) VALUES ('Logged', 'Sho', 'Soldier')");
  ASSERT_TRUE(std::filesystem::exists(saves / "save.db-wal"));
  Read r = readThroughCopy(saves / "save.db");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.characters.size(), 1u);
  EXPECT_EQ(r.characters[0].name, "Logged");
}

TEST(LegacySaveRead, NoSaveOrAMarkerIsNotAnError) {
  TempFolder saves;
  Read r = readThroughCopy(saves / "save.db");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.stderrText, "");
  EXPECT_TRUE(r.characters.empty());

  { LegacySave save(saves / "save.db", 4); }
  saves.write(kLegacyImportMarker, "imported");
  r = readThroughCopy(saves / "save.db");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.stderrText, "");
}

TEST(LegacySaveRead, UnreadableSavesGiveNothingAndSayWhy) {
  TempFolder saves;
  saves.write("garbage.db", std::string(2048, 'g'));
  { LegacySave newer(saves / "newer.db", 4, "5"); }
  struct Case {
    const char* file;
    std::string reason;
  };
  const Case cases[] = {{"garbage.db", "integrity check failed"},
                        {"newer.db", "save file is from a newer version"}};
  for (const Case& c : cases) {
    const auto before = snapshotFolder(saves);
    Read r = readThroughCopy(saves / c.file);
    EXPECT_FALSE(r.ok) << c.file;
    EXPECT_TRUE(r.characters.empty());
    EXPECT_EQ(r.error, c.reason);
    EXPECT_EQ(r.stderrText, notReadLine(saves / c.file, c.reason));
    EXPECT_EQ(snapshotFolder(saves), before) << "the save was renamed or changed";
  }
}

TEST(LegacySaveRead, ASaveOrLogPastTheSizeLimitIsNotCopied) {
  TempFolder saves;
  saves.write("save.db", "");
  std::filesystem::resize_file(saves / "save.db", kMaxLegacySaveBytes + 1);  // sparse: no disk used
  Read r = readThroughCopy(saves / "save.db");
  EXPECT_FALSE(r.ok);
  const std::string reason =
      "cannot read " + (saves / "save.db").string() + ": larger than 64 MiB, too large for a save";
  EXPECT_EQ(r.error, reason);
  EXPECT_EQ(r.stderrText, notReadLine(saves / "save.db", reason));

  TempFolder logged;
  { LegacySave save(logged / "save.db", 4); }
  logged.write("save.db-wal", "");
  std::filesystem::resize_file(logged / "save.db-wal", kMaxLegacySaveBytes + 1);
  r = readThroughCopy(logged / "save.db");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "cannot read " + (logged / "save.db-wal").string() +
                         ": larger than 64 MiB, too large for a save");
}

TEST(LegacySaveRead, ASaveThatCannotBeLookedAtIsNamed) {
  TempFolder saves;
  std::filesystem::create_symlink("loop", saves / "loop");
  Read r = readThroughCopy(saves / "loop" / "save.db");
  EXPECT_FALSE(r.ok);
  const std::string reason =
      "cannot read " + (saves / "loop" / "save.db").string() + ": Too many levels of symbolic links";
  EXPECT_EQ(r.error, reason);
  EXPECT_EQ(r.stderrText, notReadLine(saves / "loop" / "save.db", reason));
}

TEST(LegacySaveRead, EmptyFileIsAnEmptySave) {
  TempFolder saves;
  saves.write("save.db", "");
  Read r = readThroughCopy(saves / "save.db");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.characters.empty());
  EXPECT_EQ(saves.read("save.db"), "");
}

TEST(LegacySaveRead, NoWorkingCopyMeansNothingIsOpened) {
  TempFolder saves;
  { LegacySave save(saves / "save.db", 4); }
  LegacyImport import;
  import.characters.resize(2);
  std::string error;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(readLegacyCharacters(saves / "save.db", saves / "missing", import, error));
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(import.characters.empty());
  EXPECT_EQ(error,
            "cannot create a folder in " + (saves / "missing").string() + ": No such file or directory");
  EXPECT_EQ(printed, notReadLine(saves / "save.db", error));
}

TEST(LegacySaveRead, AFifoInPlaceOfTheSaveOrItsLogIsRefusedWithoutBlocking) {
  TempFolder saves;
  test::makeFifo(saves / "save.db");
  Read r;
  EXPECT_TRUE(
      test::returnsWithoutBlocking(saves / "save.db", [&] { r = readThroughCopy(saves / "save.db"); }));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "cannot read " + (saves / "save.db").string() + ": is a FIFO (named pipe), not a file");

  TempFolder logged;
  { LegacySave save(logged / "save.db", 4); }
  test::makeFifo(logged / "save.db-wal");
  EXPECT_TRUE(
      test::returnsWithoutBlocking(logged / "save.db-wal", [&] { r = readThroughCopy(logged / "save.db"); }));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "cannot read " + (logged / "save.db-wal").string() + ": is a FIFO (named pipe), not a file");
}

TEST(LegacySaveRead, OneImportTakesItsBoundsAndNamesWhoIsLeftOut) {
  TempFolder saves;
  const int rowsAtBound = static_cast<int>(kMaxImportRowsPerList);
  {
    LegacySave save(saves / "save.db", 4);
    save.addCharacters(static_cast<int>(kMaxImportCharacters) + 5);
    save.addRows("skills", 2, rowsAtBound + 1);
    save.addRows("skills", 3, rowsAtBound);
    save.addRows("collection", 4, rowsAtBound + 1);
    save.addRows("item_levels", 5, rowsAtBound + 1);
    save.addRows("collection", 6, rowsAtBound);
    save.addRows("item_levels", 6, rowsAtBound);
    save.exec("UPDATE characters SET last_build = printf('%.*c', " +
              std::to_string(kMaxImportCharacterBytes + 1) + ", 'x') WHERE id = 7;");
  }
  Read r = readThroughCopy(saves / "save.db");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.stderrText, "");
  EXPECT_EQ(r.import.saveCount, kMaxImportCharacters + 5);
  EXPECT_EQ(r.import.tooLarge, (std::vector<std::string>{"C2", "C4", "C5", "C7"}));
  ASSERT_EQ(r.characters.size(), kMaxImportCharacters - 4);
  EXPECT_EQ(r.import.leftOutForRoom(), 5u);
  EXPECT_EQ(r.characters.front().name, "C1");
  EXPECT_EQ(r.characters.back().name, "C" + std::to_string(kMaxImportCharacters));
  // Lists at the bound go whole.
  EXPECT_EQ(r.characters[1].name, "C3");
  EXPECT_EQ(r.characters[1].skills.size(), kMaxImportRowsPerList);
  EXPECT_EQ(r.characters[2].name, "C6");
  EXPECT_EQ(r.characters[2].collection.size(), kMaxImportRowsPerList);
  EXPECT_EQ(r.characters[2].itemLevels.size(), kMaxImportRowsPerList);
  size_t bytes = 0;
  for (const std::string& text : r.import.texts) bytes += text.size();
  EXPECT_EQ(r.import.textBytes, bytes);
}

TEST(LegacySaveRead, ALeftOutNameKeepsOnlyItsCut) {
  // 200 names as long as any value of a save once kept 50 MB for a note of 64 bytes each; a
  // character across the cut was once kept in half.
  const std::string rest(kSaveValueBytes, 'n');
  const std::string n63(kLeftOutNameBytes - 1, 'n');
  const std::string n62(kLeftOutNameBytes - 2, 'n');
  const struct {
    std::string name;
    std::string kept;
  } cases[] = {
      {rest, std::string(kLeftOutNameBytes, 'n')},
      {n63 + "\xC3\xA9" + rest, n63},               // a character of two bytes across the cut
      {n62 + "\xC3\xA9" + rest, n62 + "\xC3\xA9"},  // one that ends on it
      {n62 + "\xE2\x82\xAC" + rest, n62},           // three bytes, two before the cut
      {"Bran", "Bran"},
  };
  for (const auto& c : cases) {
    for (const bool partial : {true, false}) {
      CharacterRecord character;
      character.name = c.name;
      if (!partial) character.lastBuild = readKeptBuild(rest);  // too large for its text
      LegacyImport import;
      ASSERT_TRUE(import.add(character, partial));
      ASSERT_EQ(import.tooLarge.size(), 1u) << partial;
      EXPECT_EQ(import.tooLarge[0], c.kept) << c.kept;
      EXPECT_LT(import.tooLarge[0].capacity(), 4 * kLeftOutNameBytes) << partial;
    }
  }
}

TEST(LegacySaveRead, TheImportStopsAtItsBodyBound) {
  // Characters whose texts are each just under the per-character bound, by their last build.
  const size_t buildBytes = kMaxImportCharacterBytes - 1024;
  const size_t fit = kMaxImportBytes / (buildBytes + 1024);
  std::vector<CharacterRecord> characters(fit + 3);
  for (size_t i = 0; i < characters.size(); ++i) {
    characters[i].name = "N" + std::to_string(i);
    characters[i].lastBuild = readKeptBuild(std::string(buildBytes, 'b'));
  }
  const LegacyImport import = legacyImportOf(characters);
  EXPECT_TRUE(import.full);
  EXPECT_TRUE(import.tooLarge.empty());
  EXPECT_GE(import.characters.size(), fit - 1);
  EXPECT_LT(import.characters.size(), characters.size());
  // The body, "{"characters":[" + texts joined by commas + "]}", stays within the bound.
  EXPECT_LE(import.textBytes + import.texts.size() + 17, kMaxImportBytes);
  const size_t next = import.texts.front().size();
  EXPECT_GT(import.textBytes + next + import.texts.size() + 1 + 17, kMaxImportBytes) << "room for one more";
  EXPECT_EQ(import.leftOutForRoom(), characters.size() - import.characters.size());
}

TEST(LegacySaveRead, AHugeSaveIsReadWithinBoundedMemory) {
  // 400,000 plain characters (22 MB), and one character with 300,000 skills (8.6 MB): the whole
  // read once held every row and built the import from all of them.
  TempFolder many;
  {
    LegacySave save(many / "save.db", 4);
    save.addCharacters(400000);
  }
  TempFolder skilled;
  {
    LegacySave save(skilled / "save.db", 4);
    save.addCharacters(1);
    save.addRows("skills", 1, 300000);
  }
  struct Case {
    const TempFolder& folder;
    size_t offered;
  };
  for (const Case& c : {Case{many, kMaxImportCharacters}, Case{skilled, 0}}) {
    const size_t growth = test::peakGrowthBytes([&] {
      TempFolder temp;
      LegacyImport import;
      std::string error;
      if (!readLegacyCharacters(c.folder / "save.db", temp.path(), import, error))
        throw std::runtime_error(error);
      if (import.characters.size() != c.offered || import.characters.size() + import.tooLarge.size() == 0)
        throw std::runtime_error("not the characters expected");
    });
    EXPECT_LT(growth, size_t{48} << 20) << c.folder.path();
  }
}

TEST(LegacySaveRead, AStoppedReadEndsWithNothingAndNoTrace) {
  TempFolder saves;
  {
    LegacySave save(saves / "save.db", 4);
    save.addCharacters(3);
  }
  std::stop_source stop;
  stop.request_stop();
  Read r = readThroughCopy(saves / "save.db", stop.get_token());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.stderrText, "");
  EXPECT_TRUE(r.characters.empty());
  EXPECT_TRUE(r.import.tooLarge.empty());
}

// The disk the unlinked files a process has open under `root` take, each counted once: SQLite's
// temporary files, which it unlinks as it opens them, so only their open descriptors show them
// (the working copy, which is named, is not one of them).
uint64_t temporaryFileBytesUnder(pid_t pid, const std::string& root) {
  uint64_t total = 0;
  std::set<std::pair<dev_t, ino_t>> counted;
  std::error_code ec;
  std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code linkError;
    const std::string target = std::filesystem::read_symlink(it->path(), linkError).string();
    const std::string unlinked = " (deleted)";
    if (linkError || target.rfind(root, 0) != 0 || target.size() < unlinked.size() ||
        target.compare(target.size() - unlinked.size(), unlinked.size(), unlinked) != 0)
      continue;
    struct stat info {};
    if (::stat(it->path().c_str(), &info) != 0 || !counted.insert({info.st_dev, info.st_ino}).second)
      continue;
    total += static_cast<uint64_t>(info.st_blocks) * 512;
  }
  return total;
}

// One read of a save in a child process of its own, with SQLite's temporary files in the read's
// temporary root, and what it cost.
struct ChildRead {
  bool ended = false;           // by itself, within the limit
  size_t peakGrowthBytes = 0;   // the child's peak resident memory above the parent's at the fork
  uint64_t peakTempBytes = 0;   // the most disk SQLite's temporary files under the root took at once
  int64_t sqlitePeakBytes = 0;  // the most memory SQLite held at once, as it counts it
  std::string outcome;          // "offered N, left out M", or the read's error
  std::string stderrText;
};

ChildRead readInChild(const std::filesystem::path& save, const std::filesystem::path& tempRoot,
                      std::chrono::seconds limit) {
  TempFolder report;
  ChildRead r;
  const size_t before = test::residentBytesNow();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    const int err = ::open((report / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err >= 0) ::dup2(err, STDERR_FILENO);
    sqlite3_temp_directory = sqlite3_mprintf("%s", tempRoot.c_str());
    sqlite3_memory_highwater(1);  // the parent's own peak is not the read's
    try {
      LegacyImport import;
      std::string error;
      const bool ok = readLegacyCharacters(save, tempRoot, import, error);
      std::ofstream(report / "outcome") << (ok ? "offered " + std::to_string(import.characters.size()) +
                                                     ", left out " + std::to_string(import.tooLarge.size())
                                               : error);
      std::ofstream(report / "sqlite-peak") << sqlite3_memory_highwater(0);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  int status = 0;
  struct rusage usage {};
  for (;;) {
    r.peakTempBytes = std::max(r.peakTempBytes, temporaryFileBytesUnder(child, tempRoot.string()));
    const pid_t done = ::wait4(child, &status, WNOHANG, &usage);
    if (done == child) {
      r.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      break;
    }
    if (std::chrono::steady_clock::now() > giveUp) {
      ::kill(child, SIGKILL);
      ::wait4(child, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const size_t peak = static_cast<size_t>(usage.ru_maxrss) * 1024;  // Linux reports KiB
  r.peakGrowthBytes = peak > before ? peak - before : 0;
  r.outcome = report.read("outcome");
  r.sqlitePeakBytes = std::atoll(report.read("sqlite-peak").c_str());
  r.stderrText = report.read("stderr");
  return r;
}

TEST(LegacySaveRead, SavesMadeAgainstTheGameEndTheirReadSoonWithinBoundedMemoryAndDisk) {
  // Each once ran until memory or the disk ran out (or for hours, or minutes of one call that no
  // stop ends) at every start, telling nobody.
  const std::string notATable = "\"characters\" is a view where a save keeps a table";
  const std::string generated = "it holds a generated column, which no save of the game has";
  // Under the sanitizer, which holds freed memory a while, the 32 MiB SQLite may take while it loads
  // a schema come to some 230 MB of the process's (once some 850 MB).
  const size_t wideGrowth = size_t{384} << 20;
  const struct {
    test::HostileSave kind;
    const char* what;
    std::string outcome;  // why the save is not read
    size_t growth = size_t{64} << 20;
  } cases[] = {
      {test::HostileSave::HugeTextView, "a view with a huge text", notATable},
      {test::HostileSave::EndlessView, "a view over an endless count", notATable},
      {test::HostileSave::Trigger, "a trigger", "it holds a trigger, which no save of the game has"},
      {test::HostileSave::CostlyRows, "rows that take long to read", workBudgetText({})},
      {test::HostileSave::ComputedHugeName, "a name computed past any text's bound", generated},
      {test::HostileSave::CostlyName, "a name whose computing takes tens of seconds", generated},
      {test::HostileSave::CostlyCheck, "a CHECK whose test takes tens of seconds a row",
       "it holds a CHECK constraint, which no save of the game has"},
      {test::HostileSave::WideSchema, "a schema of hundreds of MB", workBudgetText({}), wideGrowth},
  };
  for (const auto& c : cases) {
    TempFolder saves;
    test::writeHostileSave(saves / "save.db", c.kind);
    TempFolder temp;
    // Generous: a read ends within seconds of processor time; these ran for hours or until killed.
    const ChildRead r = readInChild(saves / "save.db", temp.path(), std::chrono::seconds(180));
    EXPECT_TRUE(r.ended) << c.what << ": the read did not end\n" << r.stderrText;
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    EXPECT_EQ(r.stderrText, notReadLine(saves / "save.db", c.outcome)) << c.what;
    EXPECT_LT(r.peakGrowthBytes, c.growth) << c.what;
    // The budget's 32 MiB, and what one interval between its checks lets past.
    EXPECT_GT(r.sqlitePeakBytes, 0) << c.what;
    EXPECT_LT(r.sqlitePeakBytes, int64_t{40} << 20) << c.what;
    EXPECT_LT(r.peakTempBytes, uint64_t{16} << 20) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << c.what << ": the working copy was left behind";
  }
}

// A process id that no longer runs: a child that has exited and been reaped.
pid_t endedPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(LegacySaveRead, StaleWorkingCopiesOfEndedRunsAreRemovedAndNothingElse) {
  TempFolder temp;
  const std::string dead = std::to_string(endedPid());
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  auto makeFolder = [&](const std::string& name, bool aged) {
    temp.write(name + "/velmoras_legacy_read.db", "copy");
    if (aged) std::filesystem::last_write_time(temp / name, old);
    return temp / name;
  };
  const auto stale = makeFolder("velmoras_legacy_" + dead + "_a1B2c3", true);
  const std::vector<std::filesystem::path> kept = {
      makeFolder("velmoras_legacy_1_a1B2c3", true),  // its process still runs
      makeFolder("velmoras_legacy_" + std::to_string(::getpid()) + "_a1B2c3", true),  // this run's own
      makeFolder("velmoras_legacy_" + dead + "_zzzzzz", false),                       // newer than this run
      makeFolder("velmoras_legacy_a1B2c3", true),                                     // not a name of ours
      makeFolder("other_" + dead + "_a1B2c3", true),
      temp.write("velmoras_legacy_" + dead + "_f1le00", "a file, not a folder"),
  };
  std::filesystem::create_directory_symlink(kept[0], temp / ("velmoras_legacy_" + dead + "_l1nk00"));

  const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  EXPECT_EQ(removeStaleLegacyCopies(temp.path(), before), 1u);
  EXPECT_FALSE(std::filesystem::exists(stale));
  for (const auto& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_TRUE(std::filesystem::exists(temp / ("velmoras_legacy_" + dead + "_l1nk00")));
  EXPECT_EQ(removeStaleLegacyCopies(temp / "missing", before), 0u);
}

}  // namespace
}  // namespace ve

#include "gamedata/legacy_save_read.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "gamedata/character_json.hpp"
#include "gamedata/save_db.hpp"
#include "platform/bounded_text.hpp"
#include "platform/file_io.hpp"

namespace ve {

// A value longer than one character's whole text could never be imported.
static_assert(static_cast<size_t>(kSaveValueBytes) == kMaxImportCharacterBytes);

namespace {

// A folder only this user can enter, created under a unique name and removed with all its
// files when the read is over.
class PrivateFolder {
 public:
  explicit PrivateFolder(const std::filesystem::path& root) {
    // The pid in the name tells a later start whether the folder's owner is still running.
    std::string pattern = (root / (kLegacyWorkPrefix + std::to_string(::getpid()) + "_XXXXXX")).string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string systemMessage(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

std::string tooLargeMessage(const std::filesystem::path& path) {
  return "cannot read " + path.string() + ": larger than " + std::to_string(kMaxLegacySaveBytes >> 20) +
         " MiB, too large for a save";
}

// Copies `from` into a new file `to` that must not exist yet, readable by the owner only.
bool copyPrivately(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error,
                   const std::stop_token& stop) {
  // Only a regular file: a FIFO in the save's place would block start-up.
  std::string reason;
  const int in = openRegularFile(from, &reason);
  if (in < 0) {
    error = "cannot read " + from.string() + ": " + reason;
    return false;
  }
  // A save of characters is small; a huge (perhaps sparse) file would be copied in full at every start.
  struct stat info {};
  if (::fstat(in, &info) != 0 || static_cast<uint64_t>(info.st_size) > kMaxLegacySaveBytes) {
    error = tooLargeMessage(from);
    ::close(in);
    return false;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (out < 0) {
    error = systemMessage("cannot create", to);
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  uint64_t copied = 0;
  for (;;) {
    if (stop.stop_requested()) {
      ok = false;
      break;
    }
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    // The file may still be growing.
    if (got > 0 && (copied += static_cast<uint64_t>(got)) > kMaxLegacySaveBytes) {
      error = tooLargeMessage(from);
      ok = false;
      break;
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      error = systemMessage("cannot read", from);
      ok = false;
      break;
    }
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(out, buffer + written, static_cast<size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        error = systemMessage("cannot write", to);
        ok = false;
        break;
      }
      written += put;
    }
    if (!ok) break;
  }
  ::close(in);
  if (::close(out) != 0 && ok) {
    error = systemMessage("cannot write", to);
    ok = false;
  }
  return ok;
}

// The pid in a working folder's name "velmoras_legacy_<pid>_XXXXXX"; 0 when the name is not ours.
pid_t ownerPid(const std::string& name) {
  const std::string prefix = kLegacyWorkPrefix;
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  // "<pid>_" and mkdtemp's six letters and digits follow the prefix.
  const size_t underscore = name.rfind('_');
  if (underscore <= prefix.size() || name.size() - underscore != 7 || underscore - prefix.size() > 9)
    return 0;
  pid_t pid = 0;
  for (size_t i = prefix.size(); i < underscore; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

bool fail(const std::filesystem::path& saveFile, std::string& error, const std::string& reason) {
  error = reason;
  std::fprintf(stderr,
               "legacy save %s not read: %s; its characters cannot be imported (the file is left as it "
               "is: move it away to stop this message)\n",
               saveFile.c_str(), reason.c_str());
  return false;
}

// The bytes of a record's texts: its JSON text is at least as long (escapes and replaced bytes
// only lengthen), so a record past the bound is known without writing it.
size_t rawTextBytes(const CharacterRecord& r) {
  return r.name.size() + r.heritage.size() + r.className.size() + r.lastBuild.text().size();
}

}  // namespace

bool LegacyImport::add(CharacterRecord character, bool partial) {
  if (full) return false;
  if (characters.size() + tooLarge.size() >= kMaxImportCharacters) {
    full = true;
    return false;
  }
  std::string text;
  if (!partial && rawTextBytes(character) <= kMaxImportCharacterBytes)
    text = characterRecordToJson(character);
  if (text.empty() || text.size() > kMaxImportCharacterBytes) {
    // A copy of the cut part only: the name's own buffer may be as long as any value of the save.
    // One byte past the cut tells whether a character runs across it.
    tooLarge.push_back(cutToBytes(character.name.substr(0, kLeftOutNameBytes + 1), kLeftOutNameBytes));
    return true;
  }
  // The body adds a comma per character and its frame, {"characters":[]}.
  if (textBytes + text.size() + texts.size() + 17 > kMaxImportBytes) {
    full = true;
    return false;
  }
  textBytes += text.size();
  texts.push_back(std::move(text));
  characters.push_back(std::move(character));
  return true;
}

uint64_t LegacyImport::leftOutForRoom() const {
  const uint64_t taken = characters.size() + tooLarge.size();
  return saveCount > taken ? saveCount - taken : 0;
}

LegacyImport legacyImportOf(std::vector<CharacterRecord> characters) {
  LegacyImport import;
  import.saveCount = characters.size();
  for (CharacterRecord& character : characters)
    if (!import.add(std::move(character), false)) break;
  return import;
}

size_t removeStaleLegacyCopies(const std::filesystem::path& tempRoot,
                               std::filesystem::file_time_type before) {
  size_t removed = 0;
  std::error_code ec;
  std::filesystem::directory_iterator it(tempRoot, ec);
  if (ec) return 0;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    const pid_t pid = ownerPid(name);
    if (pid <= 0 || pid == ::getpid()) continue;
    // Only a real folder of this user, older than this run, whose process has gone.
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
      continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code timeError;
    const auto written = std::filesystem::last_write_time(entry.path(), timeError);
    if (timeError || !(written < before)) continue;
    std::error_code ignored;
    if (std::filesystem::remove_all(entry.path(), ignored) > 0 && !ignored) ++removed;
  }
  return removed;
}

bool readLegacyCharacters(const std::filesystem::path& saveFile, const std::filesystem::path& tempRoot,
                          LegacyImport& import, std::string& error, std::stop_token stop) {
  import = {};
  error.clear();
  std::error_code ec;
  if (!std::filesystem::exists(saveFile, ec)) {
    // Not there is no problem; a save whose folder cannot be looked into is one.
    if (ec) return fail(saveFile, error, "cannot read " + saveFile.string() + ": " + ec.message());
    return false;
  }
  if (std::filesystem::exists(saveFile.parent_path() / kLegacyImportMarker, ec)) return false;

  // An abandoned read says nothing: the game is ending.
  auto stopped = [&] {
    if (!stop.stop_requested()) return false;
    import = {};
    error.clear();
    return true;
  };
  // A step that failed because of the stop says nothing.
  auto failUnlessStopped = [&](const std::string& reason) {
    return stopped() ? false : fail(saveFile, error, reason);
  };
  PrivateFolder folder(tempRoot);
  if (folder.path().empty())
    return fail(saveFile, error, systemMessage("cannot create a folder in", tempRoot));
  const std::filesystem::path copy = folder.path() / "velmoras_legacy_read.db";
  if (!copyPrivately(saveFile, copy, error, stop)) return failUnlessStopped(error);
  // Recent changes of a save that was not closed cleanly live in its write-ahead log.
  std::filesystem::path wal = saveFile;
  wal += "-wal";
  if (std::filesystem::exists(wal, ec)) {
    std::filesystem::path copyWal = copy;
    copyWal += "-wal";
    if (!copyPrivately(wal, copyWal, error, stop)) return failUnlessStopped(error);
  }

  // The connection ends its statements and its loop once the stop is asked. A read that ran out of
  // its budget says so even when a stop came meanwhile, so a stopped read that says nothing was
  // ended by the stop.
  SaveDb db;
  db.stopWhen(stop);
  std::string reason;
  if (!db.tryOpen(copy, &reason))
    return db.outOfBudget() ? fail(saveFile, error, reason) : failUnlessStopped(reason);
  import.saveCount = db.characterCount();
  const bool read = db.forEachCharacter(
      {.characters = kMaxImportCharacters, .rowsPerList = kMaxImportRowsPerList},
      [&](CharacterRecord& character, bool partial) { return import.add(std::move(character), partial); },
      &reason);
  if (db.outOfBudget()) {
    import = {};
    return fail(saveFile, error, db.budgetText());
  }
  if (!read) {
    import = {};
    return failUnlessStopped(reason);
  }
  return !stopped();
}

}  // namespace ve

/*
 * Builds the start-up error texts and makes any byte string fit to print on a terminal.
 * printableText walks the input one UTF-8 sequence at a time through utf8Length, copying whole
 * valid sequences and escaping everything else byte by byte. Some builders run file names and
 * command-line text through it themselves, and the rest leave that to their callers. The
 * archive-folder hints share folderHint, and portalHint chooses between a broken-archive text and
 * that folder text by what stands at the archive's path.
 */
#include "app/startup_messages.hpp"

#include <cstdint>
#include <cstdio>
#include <system_error>
#include <vector>

#include "app/launch_options.hpp"
#include "platform/os.hpp"

namespace ve {

namespace fs = std::filesystem;

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a valid one
// (overlong forms, surrogates and values above U+10FFFF included).
size_t utf8Length(std::string_view text, size_t i) {
  // Bytes are read as unsigned so that values from 0x80 up compare as large numbers; callers pass
  // i < text.size(), so byte(i) stays in range.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  // Sequence length, the least value it may encode, and the lead byte's bits of the value.
  struct Form {
    unsigned char mask, lead;
    size_t length;
    uint32_t min;
  };
  // The three masks test separate top-bit patterns, so at most one form matches, and continuation
  // bytes match none and leave length at 0. For lead 0xC3, 0xC3 & 0xE0 is 0xC0, so length becomes
  // 2 and code starts as 0xC3 & 0x1F = 3.
  static constexpr Form kForms[] = {{0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
  size_t length = 0;
  uint32_t min = 0;
  uint32_t code = 0;
  for (const Form& form : kForms) {
    if ((lead & form.mask) == form.lead) {
      length = form.length;
      min = form.min;
      code = lead & static_cast<unsigned char>(~form.mask);
    }
  }
  if (length == 0) return 0;
  // A sequence cut short by the end of the text is invalid, and this check also keeps the
  // continuation reads below in bounds.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // The least value rejects overlong forms: 0xC0 0x80 builds code 0, which is below 0x80, so the
  // function returns 0.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void appendEscaped(std::string& out, unsigned char byte) {
  char hex[5];
  // "\xNN" is four characters plus the terminator, so it fills hex exactly for any byte.
  std::snprintf(hex, sizeof hex, "\\x%02X", byte);
  out += hex;
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // An invalid byte moves i on by only one, so each stray byte after a bad lead is judged on its
  // own: 0xFF then 0x41 gives "\xFF" then "A".
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A length of 2 means utf8Length has already checked that text[i + 1] exists, so the C1 test
    // below reads within the text.
    const size_t length = utf8Length(text, i);
    // C1 controls (U+0080..U+009F, "\xC2\x80".."\xC2\x9F") drive terminals as much as C0 ones.
    const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    const bool control = (length == 1 && (byte < 0x20 || byte == 0x7F) && byte != '\n' && byte != '\t') || c1;
    if (length == 0 || control) {
      appendEscaped(out, byte);
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::string ruleFileMessage(const fs::path& dataDir, const fs::path& failedFile, const std::string& error) {
  if (failedFile.empty()) return error;
  // rfind from position 0 is a starts-with test; an open failure already names the full path, so
  // it is returned unchanged.
  if (error.rfind("cannot open " + failedFile.string(), 0) == 0) return error;
  // With dataDir /x/data and failedFile /x/data/biomes/grassland.json, shown is
  // "data/biomes/grassland.json", so "grassland.json: bad value" becomes
  // "data/biomes/grassland.json: bad value".
  const std::string shown = (dataDir.filename() / failedFile.lexically_relative(dataDir)).string();
  const std::string ownPrefix = failedFile.filename().string() + ": ";
  if (error.rfind(ownPrefix, 0) == 0) return shown + ": " + error.substr(ownPrefix.size());
  return shown + ": " + error;
}

std::string ruleFileHint(const fs::path& dataDir, const fs::path& failedFile) {
  // This is the same shortened name that ruleFileMessage builds, so the hint and the message name
  // the file alike.
  const std::string shown = (dataDir.filename() / failedFile.lexically_relative(dataDir)).string();
  return "The game starts once every rule file loads: correct what is named above in " + shown +
         ", or put back the copy that came with the game.\n";
}

std::string portalMessage(const DatSet& datSet) {
  const std::string prefix = std::string(kPortalDatName) + ": ";
  // Problems are checked in order, and the first line about the portal archive decides: an exact
  // "not found" line gives the short form, and any other line with the prefix is returned whole.
  for (const std::string& problem : datSet.problems) {
    if (problem == prefix + "not found") return std::string(kPortalDatName) + " not found";
    if (problem.rfind(prefix, 0) == 0) return problem;
  }
  // This text is used when no problem line names the archive.
  return std::string(kPortalDatName) + " cannot be opened";
}

DatFolderSource datFolderSource(bool datOptionGiven) {
  // --dat wins over VE_DAT_DIR, and an empty VE_DAT_DIR counts as unset.
  if (datOptionGiven) return DatFolderSource::Option;
  return envVarNonEmpty("VE_DAT_DIR") ? DatFolderSource::Environment : DatFolderSource::Default;
}

std::string profileNameMessage(const std::string& name) {
  // The refused name goes through printableText because it comes straight from the command line.
  return "--profile takes a plain name of letters, digits, '-' and '_' (at most " +
         std::to_string(kMaxProfileNameLength) + "), not \"" + printableText(name) + "\"";
}

namespace {

std::string folderHint(const fs::path& folder, DatFolderSource source, const char* note) {
  // The source note follows the folder and comes before the caller's note, for example "(given
  // with --dat), which is not a folder".
  const char* from = source == DatFolderSource::Option        ? " (given with --dat)"
                     : source == DatFolderSource::Environment ? " (from VE_DAT_DIR)"
                                                              : " (the legacy game's default folder)";
  return "looked for the archives in " + folder.string() + from + note +
         "\n"
         "give the folder of the legacy game's four archives with --dat <folder> or VE_DAT_DIR, or start "
         "tools/play.sh to play on a generated sample set\n";
}

}  // namespace

std::string datFolderHint(const fs::path& folder, DatFolderSource source) {
  return folderHint(folder, source, "");
}

std::string portalHint(const DatSet& datSet, DatFolderSource source) {
  const fs::path path = datSet.folder / kPortalDatName;
  std::error_code ec;
  // Something in the archive's place (a damaged file, a folder, a FIFO, a link loop): the folder
  // was the right one.
  const fs::file_type type = fs::symlink_status(path, ec).type();
  // symlink_status does not follow links, so a dangling link or a link loop still counts as
  // something there. With the error_code overload, a failed lookup gives none unless the path is
  // missing, and both cases fall through to the folder hint.
  if (type != fs::file_type::not_found && type != fs::file_type::none) {
    return path.string() +
           " is there but cannot be read as an archive\n"
           "copy it again from the legacy game's installation, or give another folder of the four archives "
           "with --dat <folder> or VE_DAT_DIR\n";
  }
  // A folder path that does not exist gets no note; only something that exists and is not a
  // directory does.
  const bool notAFolder = fs::exists(datSet.folder, ec) && !fs::is_directory(datSet.folder, ec);
  return folderHint(datSet.folder, source, notAFolder ? ", which is not a folder" : "");
}

namespace {

// SDL's error text can be empty, and this keeps the message from ending in a bare colon.
std::string sdlReason(const std::string& reason) { return reason.empty() ? "no reason given" : reason; }

}  // namespace

std::string videoStartMessage(const std::string& reason) {
  // SDL picks the first video driver that starts; the offscreen one draws without a display.
  return "cannot start the video: " + sdlReason(reason) +
         "\nthe game needs a display: start it in a desktop session (DISPLAY or WAYLAND_DISPLAY set); to run "
         "without a display (screenshots, benchmarks), set SDL_VIDEO_DRIVER=offscreen with DISPLAY unset\n";
}

std::string windowMessage(const std::string& reason) {
  return "cannot open the game's window: " + sdlReason(reason) +
         "\nthe window needs OpenGL 3.3 from the graphics driver (Mesa's software one will do; without a "
         "display, SDL_VIDEO_DRIVER=offscreen draws through EGL)\n";
}

std::string terrainTextureMessage(const std::string& error) {
  return "terrain textures not loaded: " + error + "; the ground is drawn grey (a damaged " +
         std::string(kPortalDatName) + " can be copied again from the legacy game's installation)";
}

std::string dataDirReport(const DataDirSearch& search) {
  std::string report;
  for (const fs::path& folder : search.passedOver) {
    std::string missing;
    // The names of the missing rule files are joined with ", ".
    for (const std::string& file : missingRuleFiles(folder)) missing += (missing.empty() ? "" : ", ") + file;
    report += "data folder " + folder.string() + " passed over: it lacks " + missing + "\n";
  }
  // The closing line is added when a folder was passed over or the search fell back, so a complete
  // folder found at once yields an empty report.
  if (!report.empty() || search.fallback)
    report += "reading the rule files from " + search.dir.string() + "\n";
  return report;
}

}  // namespace ve

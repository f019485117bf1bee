/*
 * Checks the text the game prints when start-up fails. It covers the escaping that makes any
 * string printable, the messages and hints for a rule file that will not load, and those for a
 * portal archive that is missing or unreadable. It also covers the archive-folder hint and where
 * that folder came from, the report of a data folder that was passed over, and a refused profile
 * name. Each test builds its input directly or in a temporary folder and compares the whole
 * resulting text, so any change of wording must be matched here.
 */
#include "app/startup_messages.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/archive_writer.hpp"
#include "tests/support/fifo.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;

TEST(StartupMessages, PrintableTextEscapesWhatIsNotUtf8AndControlCharacters) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Valid UTF-8, newline and tab pass through unchanged. Every byte of an invalid sequence, and
  // every other control character, becomes a backslash-x escape with two upper-case hex digits.
  // The C1 cases show that a control which is valid UTF-8 still has each of its bytes escaped.
  const Case cases[] = {
      {"plain text\nnext\tline", "plain text\nnext\tline"},
      {"Velmora\xE2\x80\x99s caf\xC3\xA9 \xF0\x9F\x97\xA1",
       "Velmora\xE2\x80\x99s caf\xC3\xA9 \xF0\x9F\x97\xA1"},
      {"last read: '\xFF\xFE'", "last read: '\\xFF\\xFE'"},
      {"\x1B[2J\r", "\\x1B[2J\\x0D"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\xC3", "\\xC3"},                             // cut short
      {"\xC0\xAF", "\\xC0\\xAF"},                    // overlong slash
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\x7F", "\\x7F"},
      {"\xC2\x9B[2J \xC2\x85", "\\xC2\\x9B[2J \\xC2\\x85"},  // C1 controls: CSI, NEL
      {"\xC2\xA0\xC2\xBF", "\xC2\xA0\xC2\xBF"},              // the letters just past them
  };
  // Streaming the expected text names which case failed.
  for (const Case& c : cases) EXPECT_EQ(printableText(c.in), c.out) << c.out;
}

TEST(StartupMessages, ARuleFileErrorNamesTheFileFromTheDataFolderDown) {
  const fs::path data = "/opt/game/data";
  struct Case {
    fs::path file;
    std::string error;
    std::string message;
  };
  // The error is prefixed with the file's path from the data folder's own name down. A leading
  // bare file name, as in the waves.json and grassland.json cases, is replaced rather than
  // repeated. An error already naming the full path, or a file with an empty path, is left as it
  // is.
  const Case cases[] = {
      {data / "game.json", "[json.exception.type_error.302] type must be number, but is string",
       "data/game.json: [json.exception.type_error.302] type must be number, but is string"},
      {data / "vem" / "creatures.json", "[json.exception.out_of_range.403] key 'creatures' not found",
       "data/vem/creatures.json: [json.exception.out_of_range.403] key 'creatures' not found"},
      {data / "waves.json", "waves.json: \"group\" of wave 0 must be at least 1",
       "data/waves.json: \"group\" of wave 0 must be at least 1"},
      {data / "biomes" / "grassland.json", "grassland.json: heightmap \"baseOctaves\" must be at most 16",
       "data/biomes/grassland.json: heightmap \"baseOctaves\" must be at most 16"},
      {data / "waves.json", "cannot open /opt/game/data/waves.json", "cannot open /opt/game/data/waves.json"},
      {data / "progression.json", "cannot open progression.json",
       "data/progression.json: cannot open progression.json"},
      {fs::path(), "unknown", "unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(ruleFileMessage(data, c.file, c.error), c.message) << c.file;
  // The whole key path of a refused value, and what to do after it.
  EXPECT_EQ(ruleFileMessage(data, data / "waves.json",
                            "waves.json: \"waves[2].mix.charger\": [json.exception.type_error.302] type must be "
                            "number, but is string"),
            "data/waves.json: \"waves[2].mix.charger\": [json.exception.type_error.302] type must be number, but is "
            "string");
  // The hint uses the same relative path as the messages and ends with a newline.
  EXPECT_EQ(ruleFileHint(data, data / "vem" / "spells.json"),
            "The game starts once every rule file loads: correct what is named above in data/vem/spells.json, or "
            "put back the copy that came with the game.\n");
}

TEST(StartupMessages, ThePortalMessageSaysNotFoundOnlyWhenItIsNotThere) {
  test::TempFolder folder;
  // An empty folder gives the bare not-found message. Something present at that name but
  // unopenable gives the full path and the reason instead.
  EXPECT_EQ(portalMessage(DatSet(folder.path())), "client_portal.dat not found");

  fs::create_directory(folder / "client_portal.dat");
  EXPECT_EQ(portalMessage(DatSet(folder.path())),
            "client_portal.dat: cannot open " + (folder / "client_portal.dat").string() + ": is a folder");

  // Opening a FIFO for reading blocks until a writer appears. returnsWithoutBlocking proves the
  // message is produced without that wait.
  test::TempFolder withFifo;
  test::makeFifo(withFifo / "client_portal.dat");
  std::string message;
  EXPECT_TRUE(test::returnsWithoutBlocking(withFifo / "client_portal.dat",
                                           [&] { message = portalMessage(DatSet(withFifo.path())); }));
  EXPECT_EQ(message, "client_portal.dat: cannot open " + (withFifo / "client_portal.dat").string() +
                         ": is a FIFO (named pipe), not a file");

  test::TempFolder broken;
  // Sixty-four bytes of filler open as a file but are too short for a DAT header, so the message
  // comes from the archive check, not from the open.
  broken.write("client_portal.dat", std::string(64, 'x'));
  EXPECT_EQ(portalMessage(DatSet(broken.path())), "client_portal.dat: file too small for a DAT header");
}

TEST(StartupMessages, TheDatFolderHintSaysWhereItLookedAndWhatToDo) {
  // The hint names the folder, says where the folder came from, and always ends with the same
  // advice line.
  const std::string hint = datFolderHint("/x/archives", DatFolderSource::Environment);
  EXPECT_EQ(hint,
            "looked for the archives in /x/archives (from VE_DAT_DIR)\n"
            "give the folder of the legacy game's four archives with --dat <folder> or VE_DAT_DIR, or start "
            "tools/play.sh to play on a generated sample set\n");
  EXPECT_NE(datFolderHint("/y", DatFolderSource::Option).find("/y (given with --dat)\n"), std::string::npos);
  EXPECT_NE(datFolderHint("/z", DatFolderSource::Default).find("/z (the legacy game's default folder)\n"),
            std::string::npos);
  // datFolderSource(true) gives Option, the source whose hint reads "given with --dat".
  EXPECT_EQ(datFolderSource(true), DatFolderSource::Option);
}

TEST(StartupMessages, TheHintFollowsWhatIsWrongWithThePortalArchive) {
  const std::string copyAgain =
      "copy it again from the legacy game's installation, or give another folder of the four archives with "
      "--dat <folder> or VE_DAT_DIR\n";
  test::TempFolder broken;
  broken.write("client_portal.dat", std::string(64, 'x'));
  EXPECT_EQ(
      portalHint(DatSet(broken.path()), DatFolderSource::Option),
      (broken / "client_portal.dat").string() + " is there but cannot be read as an archive\n" + copyAgain);

  // With no archive present, the portal hint is exactly the folder hint.
  test::TempFolder empty;
  EXPECT_EQ(portalHint(DatSet(empty.path()), DatFolderSource::Option),
            datFolderHint(empty.path(), DatFolderSource::Option));

  // The archive path here is a regular file, so opening the portal inside it fails with the
  // system's "Not a directory".
  const auto file = empty.write("archives.txt", "x");
  const DatSet inFile(file);
  EXPECT_EQ(portalMessage(inFile),
            "client_portal.dat: cannot open " + (file / "client_portal.dat").string() + ": Not a directory");
  // rfind from position 0 acts as a prefix test: the hint must start by saying the path is not a
  // folder.
  EXPECT_EQ(portalHint(inFile, DatFolderSource::Environment)
                .rfind("looked for the archives in " + file.string() +
                           " (from VE_DAT_DIR), which is not a folder\n",
                       0),
            0u)
      << portalHint(inFile, DatFolderSource::Environment);

  test::TempFolder looped;
  // A link naming itself makes the open fail as a loop of symbolic links.
  fs::create_symlink("client_portal.dat", looped / "client_portal.dat");
  EXPECT_EQ(portalMessage(DatSet(looped.path())), "client_portal.dat: cannot open " +
                                                      (looped / "client_portal.dat").string() +
                                                      ": is a loop of symbolic links");
}

// The temporary data folder holds only game.json, so the report lists all six other rule files in
// a fixed order, then names the folder actually read.
TEST(StartupMessages, ADataFolderPassedOverIsReported) {
  test::TempFolder temp;
  temp.write("data/game.json", "{}");
  DataDirSearch search;
  search.dir = "/fallback/data";
  search.fallback = true;
  search.passedOver = {temp / "data"};
  EXPECT_EQ(dataDirReport(search),
            "data folder " + (temp / "data").string() +
                " passed over: it lacks biomes/grassland.json, waves.json, vem/creatures.json, "
                "vem/spells.json, progression.json, vem/items.json\n"
                "reading the rule files from /fallback/data\n");
  // With no fallback and nothing passed over, the report is empty.
  EXPECT_EQ(dataDirReport({.dir = temp / "data", .fallback = false, .passedOver = {}}), "");
}

TEST(StartupMessages, AProfileRefusalQuotesTheNamePrintably) {
  // The refused name is quoted through printableText, so its invalid byte appears as an escape.
  EXPECT_EQ(profileNameMessage("../\xFF"),
            "--profile takes a plain name of letters, digits, '-' and '_' (at most 64), not \"../\\xFF\"");
}

}  // namespace
}  // namespace ve

/*
 * Drives the shell's character screens through its menus. Offline play creates and deletes
 * characters against in-memory creation tables. Online play creates, deletes and imports legacy
 * characters through a ServerApi logged into a loopback test service. An old save is read on a
 * background thread. SetUp points the shell at a temporary save folder and the tables and binds
 * the hub callbacks. connect replaces the ServerApi, so it binds them again. Online tests queue
 * work through menus calls, then settle pumps the api until the hub's pending count is back to
 * zero before roster, toast and creation state are checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/shell.hpp"
#include "gamedata/character_json.hpp"
#include "gamedata/legacy_save_read.hpp"
#include "net/server_api.hpp"
#include "net/server_config.hpp"
#include "tests/gamedata/legacy_save_fixture.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/game_characters.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"
#include "tests/ui/char_gen_fixture.hpp"

namespace ve {
namespace {

using nlohmann::json;

// A shell over in-memory tables; `connect` adds a logged-in client of the loopback service.
class ShellCharactersTest : public ::testing::Test {
 protected:
  // Runs before each test. Because api is still empty when bindHub runs here, serverApi starts
  // null and every test is offline until it calls connect.
  void SetUp() override {
    shell.context.objects.saveFolder = folder.path();
    shell.context.objects.charScreens = &tables.data;
    bindHub();
    // The creation state is reset from the tables before the Creation screen is shown, so each
    // test starts from fresh choices on that screen.
    shell.menus.creation().reset(tables.data);
    shell.menus.showScreen(Screen::Creation);
  }

  void bindHub() {
    // The hub callbacks call the menus directly, so a test can press "import" or "dismiss" through
    // hubData() the way the hub UI would.
    shell.menus.hubData().importLegacy = [this] { shell.menus.importLegacyCharacters(); };
    shell.menus.hubData().dismissImport = [this] { shell.menus.dismissLegacyImport(); };
    // The shell keeps only a raw pointer. connect replaces the unique_ptr, so it must call bindHub
    // again, or the shell would keep the earlier pointer.
    shell.context.objects.serverApi = api.get();
  }

  // Options let a test change how the service answers, for example by installing a makeCharacter
  // function.
  void connect(test::TestServiceOptions options = {}) {
    service = std::make_unique<test::TestService>(std::move(options));
    service->addAccount("ayla", "secret-words");
    const ServerConfig config = test::configFor(*service);
    // The api shares the shell's save folder, and its transport comes from the test helper bound
    // to this service.
    api = std::make_unique<ServerApi>(config, folder.path(), test::trustingTransport(config, *service));
    std::string password = "secret-words";
    bool loggedIn = false;
    // The login counts only when the reply is ok with status 200. The lambda captures by
    // reference, which holds because pumpUntil finishes before connect returns.
    api->login("ayla", password, false, [&](const ApiReply& reply) { loggedIn = reply.ok && reply.status == 200; });
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return loggedIn; }));
    // Rebinding points the shell at the logged-in api.
    bindHub();
  }

  // Pumps until no character request is in flight.
  void settle() {
    // Fails the test if pumpUntil gives up before the pending count reaches zero.
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return shell.menus.hub().pending == 0; }));
  }

  void name(const char* text) {
    // At most size-1 bytes are copied, so strncpy never writes the final byte. A shorter name is
    // zero-padded, so after "Ayla Stone" the name "Ayla" leaves no tail behind.
    std::strncpy(shell.menus.creation().name, text, sizeof shell.menus.creation().name - 1);
  }

  test::CharGenTables tables{2};
  test::TempFolder folder;
  std::unique_ptr<test::TestService> service;
  std::unique_ptr<ServerApi> api;
  // Members are destroyed in reverse order. The shell is declared last, so it goes before the api
  // and tables it points at.
  Shell shell;
};

// With serverApi null, the record is built locally. Ids here run 1, 2, and the selection follows
// each new entry.
TEST_F(ShellCharactersTest, OfflineCreateAppendsSelectsAndShowsSelect) {
  name("Ayla");
  shell.menus.creation().templateIndex = 2;
  shell.menus.createCharacter();
  ASSERT_EQ(shell.menus.roster().size(), 1u);
  EXPECT_EQ(shell.menus.roster()[0].name, "Ayla");
  EXPECT_EQ(shell.menus.roster()[0].className, "Soldier");
  EXPECT_EQ(shell.menus.roster()[0].id, 1);
  EXPECT_EQ(shell.menus.hub().selected, 0);
  EXPECT_EQ(shell.menus.screen(), Screen::Select);
  // The second character is made from the same menus without a reset in between. It gets id 2 and
  // moves the selection to index 1.
  name("Bran");
  shell.menus.createCharacter();
  EXPECT_EQ(shell.menus.roster()[1].id, 2);
  EXPECT_EQ(shell.menus.hub().selected, 1);
}

TEST_F(ShellCharactersTest, AHeritageWithoutClassTemplatesMakesNoCharacter) {
  // Heritage 1 loses every class template, so no character can be built from it.
  tables.heritages[1].templates.clear();
  name("Ayla");
  shell.menus.creation().heritageIndex = 1;
  // A tab other than the first is set so the test can show the choices survive the refusal.
  shell.menus.creation().tab = 5;
  shell.menus.createCharacter();
  EXPECT_TRUE(shell.menus.roster().empty());
  EXPECT_EQ(shell.menus.creation().message, "This heritage has no profession. Please choose another heritage.");
  EXPECT_EQ(shell.menus.screen(), Screen::Creation);
  EXPECT_EQ(shell.menus.creation().tab, 5) << "the choices stay";
}

TEST_F(ShellCharactersTest, OfflineDeleteTable) {
  for (const char* who : {"Ayla", "Bran", "Cato"}) {
    name(who);
    shell.menus.createCharacter();
  }
  // With three entries, both -1 and 3 are outside the roster, so neither deletion removes
  // anything.
  shell.menus.selectCharacter(-1);
  shell.menus.deleteCharacter();
  EXPECT_EQ(shell.menus.roster().size(), 3u) << "no selection: nothing";
  shell.menus.selectCharacter(3);
  shell.menus.deleteCharacter();
  EXPECT_EQ(shell.menus.roster().size(), 3u) << "a stale index: nothing";

  // Deleting index 0 leaves Bran and Cato, and the selection falls back to index 0.
  shell.menus.selectCharacter(0);
  shell.menus.deleteCharacter();
  ASSERT_EQ(shell.menus.roster().size(), 2u);
  EXPECT_EQ(shell.menus.roster()[0].name, "Bran");
  EXPECT_EQ(shell.menus.hub().selected, 0) << "one of several: the first is selected";

  // A new character never takes an id still in the roster.
  name("Dana");
  // The remaining ids are 2 and 3. The test checks only that Dana's id differs from both, not its
  // value.
  shell.menus.createCharacter();
  EXPECT_NE(shell.menus.roster()[2].id, shell.menus.roster()[0].id);
  EXPECT_NE(shell.menus.roster()[2].id, shell.menus.roster()[1].id);

  // The roster is replaced by a copy of its first entry, so the deletion removes the only
  // character.
  shell.menus.useRoster({shell.menus.roster()[0]});
  shell.menus.selectCharacter(0);
  shell.menus.deleteCharacter();
  EXPECT_TRUE(shell.menus.roster().empty());
  EXPECT_EQ(shell.menus.hub().selected, -1) << "the only one: no selection";
}

TEST_F(ShellCharactersTest, OnlineCreatePostsTheRequestAndResetsOnAcceptance) {
  // From here createCharacter posts to the service instead of building locally.
  connect();
  name("Ayla Stone");
  shell.menus.creation().heritageIndex = 1;
  shell.menus.creation().genderIndex = 1;
  shell.menus.creation().appearance.hair = 3;
  shell.menus.creation().tab = 5;
  shell.menus.createCharacter();
  // Right after the call, one request is in flight and the roster is still unchanged.
  EXPECT_EQ(shell.menus.hub().pending, 1);
  EXPECT_TRUE(shell.menus.roster().empty()) << "nothing before the answer";
  settle();

  ASSERT_EQ(shell.menus.roster().size(), 1u);
  EXPECT_EQ(shell.menus.roster()[0].name, "Ayla Stone");
  EXPECT_EQ(shell.menus.hub().selected, 0);
  EXPECT_EQ(shell.menus.hub().toast, "Welcome to Kyrnol, Ayla Stone.");
  EXPECT_FLOAT_EQ(shell.menus.hub().toastSeconds, 5.0f);
  EXPECT_EQ(shell.menus.screen(), Screen::Select);
  // Once the service accepts, the creation tab and name are reset, unlike the refused case in the
  // test below.
  EXPECT_EQ(shell.menus.creation().tab, 0) << "accepted: the creation state starts afresh";
  EXPECT_EQ(shell.menus.creation().nameText(), "");

  // The recorded requests are copied so the search can run over a stable list.
  const std::vector<test::RecordedRequest> requests = service->requests();
  const auto sent = std::find_if(requests.begin(), requests.end(), [](const test::RecordedRequest& r) {
    return r.method == "POST" && r.target == "/v1/characters";
  });
  ASSERT_NE(sent, requests.end());
  const json body = json::parse(sent->body);
  EXPECT_EQ(body.at("name"), "Ayla Stone");
  // Heritage and class go out as names looked up in the tables, not as indexes. Gender and
  // appearance values go as set.
  EXPECT_EQ(body.at("heritage"), "Heritage 1");
  EXPECT_EQ(body.at("class"), "War Mage");
  EXPECT_EQ(body.at("gender"), 1);
  EXPECT_EQ(body.at("appearance").at("hair"), 3);
  // The header shows the request went out with the login's authorisation.
  EXPECT_TRUE(sent->hasHeader("Authorization"));
}

// The service applies the same creation rules as offline play: one choice, one character.
TEST_F(ShellCharactersTest, OnlineCreateGivesTheOfflineCharacter) {
  // connect has not run yet, so this first character is made offline.
  name("Ayla");
  shell.menus.creation().heritageIndex = 1;
  shell.menus.creation().templateIndex = 1;
  shell.menus.creation().genderIndex = 1;
  shell.menus.creation().appearance.hair = 3;
  shell.menus.creation().appearance.skinShade = 0.25f;
  const CharGenState choice = shell.menus.creation();
  shell.menus.createCharacter();
  ASSERT_EQ(shell.menus.roster().size(), 1u);
  CharacterRecord offline = shell.menus.roster()[0];

  test::TestServiceOptions byTheRules;
  // The service builds characters with the game's own maker over the same tables as the shell.
  byTheRules.makeCharacter = test::gameCharacterMaker(tables.heritages, tables.skills, tables.rules);
  connect(std::move(byTheRules));
  // The roster is emptied so that index 0 can only be the character the service returned.
  shell.menus.useRoster({});
  shell.menus.creation() = choice;
  shell.menus.createCharacter();
  settle();
  ASSERT_EQ(shell.menus.roster().size(), 1u) << shell.menus.creation().message;
  // The ids come from different sources. Copying the service's id makes the JSON comparison cover
  // every other serialised field.
  offline.id = shell.menus.roster()[0].id;
  EXPECT_EQ(characterRecordToJson(shell.menus.roster()[0]), characterRecordToJson(offline));
  EXPECT_EQ(shell.menus.roster()[0].className, "War Mage");
  EXPECT_EQ(shell.menus.roster()[0].attributeUnlocked, (std::array<uint8_t, 6>{1, 1, 0, 0, 0, 1}));
}

TEST_F(ShellCharactersTest, RefusedCreateShowsTheMessageOnTheSummary) {
  connect();
  struct Case {
    int status;
    const char* body;
    const char* message;
  };
  // The 409 case takes its message from the body's "error" field. The 201 case has a body that is
  // not a character, so it gets the generic refusal message.
  const Case cases[] = {{409, R"({"error":"That name is taken"})", "That name is taken"},
                        {201, "not a character", "The server refused the character"}};
  for (const Case& c : cases) {
    // Each case forces its own reply. The roster stays empty, so every pass starts from the same
    // state.
    service->forceReply("POST", "/v1/characters", c.status, c.body);
    name("Ayla");
    shell.menus.creation().tab = 5;
    shell.menus.createCharacter();
    settle();
    EXPECT_EQ(shell.menus.creation().message, c.message);
    EXPECT_EQ(shell.menus.creation().tab, 5) << "the choices stay";
    EXPECT_EQ(shell.menus.creation().nameText(), "Ayla");
    EXPECT_EQ(shell.menus.screen(), Screen::Creation);
    EXPECT_TRUE(shell.menus.roster().empty());
  }
}

TEST_F(ShellCharactersTest, OnlineDeleteAsksTheServiceAndReloadsTheRoster) {
  connect();
  for (const char* who : {"Ayla", "Bran"}) {
    name(who);
    shell.menus.createCharacter();
    settle();
  }
  ASSERT_EQ(shell.menus.roster().size(), 2u);
  // The id is kept so the service's store can be checked after the roster changes.
  const int64_t doomed = shell.menus.roster()[0].id;
  shell.menus.selectCharacter(0);
  shell.menus.deleteCharacter();
  EXPECT_EQ(shell.menus.roster().size(), 2u) << "untouched until the answer";
  settle();
  EXPECT_EQ(shell.menus.hub().toast, "Character deleted");
  EXPECT_FLOAT_EQ(shell.menus.hub().toastSeconds, 5.0f);
  // An empty string means the service no longer holds that character.
  EXPECT_EQ(service->characterJson(doomed), "");
  // The delete reply starts a roster fetch, which raises pending again. A second settle waits for
  // it.
  settle();  // the roster fetch
  ASSERT_EQ(shell.menus.roster().size(), 1u);
  EXPECT_EQ(shell.menus.roster()[0].name, "Bran");

  // The forced 500 reply carries an "error" text, which the toast quotes after "Delete failed: ".
  service->forceReply("DELETE", "/v1/characters/" + std::to_string(shell.menus.roster()[0].id), 500,
                      R"({"error":"disk full"})");
  shell.menus.selectCharacter(0);
  shell.menus.deleteCharacter();
  settle();
  EXPECT_EQ(shell.menus.hub().toast, "Delete failed: disk full");
  // The roster is fetched again after the failure, and it still holds the one character.
  settle();
  EXPECT_EQ(shell.menus.roster().size(), 1u);

  // This baseline shows that the invalid selections below add no request and leave pending at
  // zero.
  const size_t before = service->requests().size();
  shell.menus.selectCharacter(-1);
  shell.menus.deleteCharacter();
  shell.menus.selectCharacter(7);
  shell.menus.deleteCharacter();
  EXPECT_EQ(shell.menus.hub().pending, 0);
  EXPECT_EQ(service->requests().size(), before) << "no selection, stale index: no request";
}

TEST_F(ShellCharactersTest, ImportWithRefusedNamesWritesTheMarker) {
  connect();
  name("Ayla");
  shell.menus.createCharacter();
  settle();
  // There are three default records. "Ayla" clashes with the character just created, so the
  // service refuses it.
  std::vector<CharacterRecord> old(3);
  old[0].name = "Old Hand";
  old[1].name = "Ayla";  // taken
  old[2].name = "Veteran";
  shell.menus.offerLegacyImport(makeLegacyOffer(legacyImportOf(std::move(old))));
  // The test sets by hand the count the hub shows for the offer.
  shell.menus.hubData().oldSaveCount = 3;
  // The import starts through the callback bound in bindHub, just as the hub button would start
  // it.
  shell.menus.hubData().importLegacy();
  EXPECT_EQ(shell.menus.hub().pending, 1);
  settle();
  // The toast counts the imported and refused characters and names each refusal with its reason.
  // It stays up for 8 seconds, against 5 for the other toasts.
  EXPECT_EQ(shell.menus.hub().toast, "Imported 2 characters, 1 refused (Ayla: name taken)");
  EXPECT_FLOAT_EQ(shell.menus.hub().toastSeconds, 8.0f);
  EXPECT_EQ(shell.menus.hubData().oldSaveCount, 0);

  // The marker sits in the save folder. Its first line names the account and the server's display
  // name, and JSON follows with the imported list and a final newline.
  std::ifstream marker(folder.path() / kLegacyImportMarker, std::ios::binary);
  ASSERT_TRUE(marker.good());
  std::stringstream text;
  text << marker.rdbuf();
  const std::string expectedHead = "imported into ayla on " + serverDisplayName(api->config()) + "\n";
  EXPECT_EQ(text.str().substr(0, expectedHead.size()), expectedHead);
  const json recorded = json::parse(text.str().substr(expectedHead.size()));
  EXPECT_EQ(recorded.at("imported").size(), 2u);
  EXPECT_EQ(text.str().back(), '\n');

  // The fetch after the import brings the one existing character plus the two imported ones, which
  // makes 3.
  settle();  // the roster fetch brings the imported characters
  EXPECT_EQ(shell.menus.roster().size(), 3u);
}

TEST_F(ShellCharactersTest, FailedImportKeepsTheOffer) {
  connect();
  std::vector<CharacterRecord> old(1);
  old[0].name = "Old Hand";
  shell.menus.offerLegacyImport(makeLegacyOffer(legacyImportOf(std::move(old))));
  shell.menus.hubData().oldSaveCount = 1;
  // A 503 reply with an error text fails the import. The offer count stays at 1 and no marker is
  // written.
  service->forceReply("POST", "/v1/import", 503, R"({"error":"try later"})");
  shell.menus.importLegacyCharacters();
  settle();
  EXPECT_EQ(shell.menus.hub().toast, "Import failed: try later");
  EXPECT_EQ(shell.menus.hubData().oldSaveCount, 1);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / kLegacyImportMarker));

  // The second attempt gets a 200 reply naming one imported id, and that clears the offer.
  service->forceReply("POST", "/v1/import", 200, R"({"imported":[9]})");
  shell.menus.importLegacyCharacters();
  settle();
  EXPECT_EQ(shell.menus.hub().toast, "Import finished");
  EXPECT_EQ(shell.menus.hubData().oldSaveCount, 0) << "answered: the offer goes";
  EXPECT_FALSE(std::filesystem::exists(folder.path() / kLegacyImportMarker)) << "not read: no marker";
}

// Reads the old save as start-up does and waits, a frame at a time, until the read has ended;
// what it printed.
std::string readOldSave(Shell& shell, const std::filesystem::path& save,
                        const std::filesystem::path& tempRoot) {
  // Standard error is captured so the test can compare what the read printed.
  testing::internal::CaptureStderr();
  // readLegacySave returns at once, and the loop polls every 10 ms until readingLegacySave reports
  // the read has ended.
  shell.menus.readLegacySave(save, tempRoot);
  while (shell.menus.readingLegacySave()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return testing::internal::GetCapturedStderr();
}

// An old save of `characters` plain characters; character `tooLarge` has one row too many in `table`.
void writeOldSave(const std::filesystem::path& file, int characters, const std::string& table,
                  int64_t tooLarge) {
  test::LegacySave save(file, 4);
  save.addCharacters(characters);
  // The chosen character gets kMaxImportRowsPerList + 1 rows in the table, one past the limit.
  save.addRows(table, tooLarge, static_cast<int>(kMaxImportRowsPerList) + 1);
}

TEST_F(ShellCharactersTest, TheOldSaveIsReadBesideTheFramesAndOfferedOnceRead) {
  test::TempFolder saves;
  // This writes three characters; C2 has too many skills.
  writeOldSave(saves / "save.db", 3, "skills", 2);
  test::TempFolder temp;
  const std::string printed = readOldSave(shell, saves / "save.db", temp.path());
  const std::string note =
      "Left out as too large (more than 2048 skills, items or item levels, or 256 KiB): C2.";
  EXPECT_EQ(printed, "legacy save " + (saves / "save.db").string() + ": " + note + "\n");
  // The read has finished, but the offer reaches the hub only when a frame calls pumpServer.
  EXPECT_EQ(shell.menus.hubData().oldSaveCount, 0) << "offered by a frame, not by the reading thread";
  EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << "the working copy was left behind";

  // pumpServer hands over the offer: C1 and C3, with C2 named in the note.
  shell.menus.pumpServer();
  EXPECT_EQ(shell.menus.hubData().oldSaveCount, 2);
  EXPECT_EQ(shell.menus.hubData().importNote, note);
  ASSERT_EQ(shell.menus.legacyCharacters().size(), 2u);
  EXPECT_EQ(shell.menus.legacyCharacters()[1].name, "C3");

  // The read happened offline. Connecting afterwards lets the same offer be imported, sending C1
  // first.
  connect();
  shell.menus.hubData().importLegacy();
  settle();
  EXPECT_EQ(shell.menus.hub().toast, "Imported 2 characters");
  json sent;
  for (const auto& request : service->requests())
    if (request.method == "POST" && request.target == "/v1/import") sent = json::parse(request.body);
  ASSERT_EQ(sent.at("characters").size(), 2u);
  EXPECT_EQ(sent["characters"][0].at("name"), "C1");
}

TEST_F(ShellCharactersTest, AnOldSaveThatCannotBeReadIsToldOnTheHubByItsPath) {
  test::TempFolder saves;
  // The save's characters entry is a view rather than a table, so the read fails with the reason
  // quoted below.
  test::writeHostileSave(saves / "save.db", test::HostileSave::EndlessView);
  test::TempFolder temp;
  const std::string printed = readOldSave(shell, saves / "save.db", temp.path());
  const std::string reason = "\"characters\" is a view where a save keeps a table";
  EXPECT_NE(printed.find("legacy save " + (saves / "save.db").string() + " not read: " + reason),
            std::string::npos)
      << printed;
  // After pumpServer, a failed read offers no characters, and the hub note carries the path and
  // the reason.
  shell.menus.pumpServer();
  EXPECT_EQ(shell.menus.hubData().oldSaveCount, 0);
  EXPECT_EQ(shell.menus.hubData().importNote, "The old save " + (saves / "save.db").string() +
                                                  " could not be read (" + reason +
                                                  "). The file is left as it is.");
  // Dismissing clears the failure note as well.
  shell.menus.hubData().dismissImport();
  EXPECT_EQ(shell.menus.hubData().importNote, "");
}

TEST_F(ShellCharactersTest, AnEndWhileTheOldSaveIsReadStopsTheReadAndLeavesNothing) {
  // A save whose read goes on until its budget is spent: only the end can stop it sooner, and a
  // read that ran out says so, stop or not.
  test::TempFolder saves;
  test::writeHostileSave(saves / "save.db", test::HostileSave::CostlyRows);
  test::TempFolder temp;
  bool underWay = false;
  testing::internal::CaptureStderr();
  {
    // This shell lives only in the inner scope, so its destruction is the end that the test times
    // against the read.
    Shell ending;
    ending.menus.readLegacySave(saves / "save.db", temp.path());
    // Under way in SQLite, past the copy (whose own loop would take the stop).
    while (!test::readInSqlite(temp.path()) && ending.menus.readingLegacySave())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // This is recorded before the scope ends, so the assertion shows the read was still running
    // inside SQLite when the shell went.
    underWay = ending.menus.readingLegacySave() && test::readInSqlite(temp.path());
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(underWay) << printed;
  EXPECT_EQ(printed, "") << "the read was not stopped";
  EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << "the working copy was left behind";
}

TEST_F(ShellCharactersTest, TheNoteOfWhatWasLeftOutGoesWithTheOffer) {
  // A save whose only character is too large offers none, and the note alone says so.
  test::TempFolder saves;
  // The only character has one row too many in "collection", so nothing is offered and only the
  // note is left.
  writeOldSave(saves / "save.db", 1, "collection", 1);
  test::TempFolder temp;
  readOldSave(shell, saves / "save.db", temp.path());
  shell.menus.pumpServer();
  EXPECT_EQ(shell.menus.hubData().oldSaveCount, 0);
  EXPECT_NE(shell.menus.hubData().importNote, "");
  shell.menus.hubData().dismissImport();
  EXPECT_EQ(shell.menus.hubData().importNote, "") << "dismissed with the offer";

  // After an import the marker keeps the rest from coming back: nothing is left to tell.
  connect();
  std::vector<CharacterRecord> old(1);
  old[0].name = "Old Hand";
  LegacyOffer offer = makeLegacyOffer(legacyImportOf(std::move(old)));
  // An offer made by hand carries its own left-out note.
  offer.leftOut = "Left out as too large: Bran.";
  shell.menus.offerLegacyImport(std::move(offer));
  // An import that succeeds clears both the count and that note.
  shell.menus.hubData().importLegacy();
  settle();
  EXPECT_EQ(shell.menus.hub().toast, "Imported 1 character");
  EXPECT_EQ(shell.menus.hubData().oldSaveCount, 0);
  EXPECT_EQ(shell.menus.hubData().importNote, "");
}

TEST_F(ShellCharactersTest, ImportAndDismissOffline) {
  // There is no connect, so serverApi is null.
  shell.menus.offerLegacyImport(makeLegacyOffer(legacyImportOf(std::vector<CharacterRecord>(1))));
  shell.menus.hubData().oldSaveCount = 1;
  // Offline, the import sends nothing. Pending stays at 0 and the offer count stays at 1.
  shell.menus.importLegacyCharacters();
  EXPECT_EQ(shell.menus.hub().pending, 0);
  EXPECT_EQ(shell.menus.hubData().oldSaveCount, 1);
  // Dismissing drops the offer without writing any marker.
  shell.menus.hubData().dismissImport();
  EXPECT_EQ(shell.menus.hubData().oldSaveCount, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / kLegacyImportMarker));
}

}  // namespace
}  // namespace ve

// The hub's requests and reply handlers against the loopback game service.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gamedata/clone_snapshot_json.hpp"
#include "tests/ui/hub_fixture.hpp"

namespace ve {
namespace {

using Json = nlohmann::json;

class HubRequestsTest : public ::testing::Test, public test::HubFixture {
 protected:
  void SetUp() override { goOnline(); }
};

TEST_F(HubRequestsTest, ResyncReplacesTheRosterAndKeepsTheSelectionById) {
  const CharacterRecord a = serviceCharacter("Ann");
  const CharacterRecord b = serviceCharacter("Bea");
  roster = {b, a};  // Bea selected at index 0, in another order than the service's
  hub.selected = 0;
  hub.resync(data);
  EXPECT_EQ(hub.pending, 1);
  settle();
  EXPECT_EQ(targets(), std::vector<std::string>{"GET /v1/characters"});
  ASSERT_EQ(roster.size(), 2u);
  EXPECT_EQ(roster[0].name, "Ann");
  EXPECT_EQ(hub.selected, 1);
  EXPECT_TRUE(hub.rosterLoaded);

  // A reply that drops the selected character selects the first.
  service->forceReply("GET", "/v1/characters", 200,
                      Json{{"characters", Json::array({Json::parse(characterRecordToJson(a))})}}.dump());
  hub.resync(data);
  settle();
  ASSERT_EQ(roster.size(), 1u);
  EXPECT_EQ(hub.selected, 0);
}

TEST_F(HubRequestsTest, ResyncSkipsMalformedEntriesAndReportsBadReplies) {
  const CharacterRecord a = serviceCharacter("Ann");
  service->forceReply("GET", "/v1/characters", 200,
                      R"({"characters":[{"name":5},)" + characterRecordToJson(a) + R"(,"junk"]})");
  hub.resync(data);
  settle();
  ASSERT_EQ(roster.size(), 1u);
  EXPECT_EQ(roster[0].name, "Ann");
  EXPECT_TRUE(hub.toast.empty());

  struct Case {
    int status;
    const char* body;
    size_t rosterAfter;
    std::string toast;
  } cases[] = {
      {200, "not json", 1, "Could not read the character list from the server"},
      {200, R"({"other":[]})", 1, "Could not read the character list from the server"},
      {500, R"({"error":"db down"})", 1, "Could not load characters: db down"},
      {200, R"({"characters":null})", 0, ""},
  };
  for (const Case& c : cases) {
    hub.toast.clear();
    service->forceReply("GET", "/v1/characters", c.status, c.body);
    hub.resync(data);
    settle();
    EXPECT_EQ(roster.size(), c.rosterAfter) << c.body;
    EXPECT_EQ(hub.toast, c.toast) << c.body;
    if (!c.toast.empty()) {
      EXPECT_FLOAT_EQ(hub.toastSeconds, 4.0f);
    }
  }
  EXPECT_EQ(hub.selected, -1);
}

// A roster reply that holds characters none of which reads is no roster: it was shown as an
// empty one without a word (and opened the create form). The roster shown before stays, and the
// roster panel says why in place of "No characters yet.".
TEST_F(HubRequestsTest, ARosterReplyWithNoCharacterThatReadsKeepsTheRosterAndSaysSo) {
  const CharacterRecord ann = serviceCharacter("Ann");
  // A "characters" that is no list (null gives an empty roster) is no roster either.
  const char* unreadable[] = {
      R"({"characters":[{"name":5}]})", R"({"characters":[7,"junk",null]})", "not json",
      R"({"characters":"junk"})",       R"({"characters":{"a":1}})",         R"({"characters":5})",
      R"({"characters":true})"};
  for (const char* body : unreadable) {
    SCOPED_TRACE(body);
    for (const bool shown : {true, false}) {
      roster.clear();
      hub.rosterLoaded = false;
      hub.selected = -1;
      hub.mode = HubMode::Sheet;
      if (shown) {
        hub.resync(data);
        settle();
        ASSERT_EQ(roster.size(), 1u);
      }
      hub.toast.clear();
      service->forceReply("GET", "/v1/characters", 200, body);
      hub.resync(data);
      settle();
      ASSERT_EQ(roster.size(), shown ? 1u : 0u);
      if (shown) {
        EXPECT_EQ(roster[0].name, "Ann");
      }
      EXPECT_EQ(hub.toast, "Could not read the character list from the server");
      EXPECT_EQ(hub.rosterLoaded, shown) << "an unread reply is no roster";
      hub.toastSeconds = 0.0f;  // what the roster panel says, not the toast
      drawFrame();
      EXPECT_EQ(hub.mode, HubMode::Sheet)
          << "the create form is not for a player whose characters did not read";
      const std::string drawn = text();
      EXPECT_NE(drawn.find("Couldnotreadthecharacterlistfromtheserver"), std::string::npos) << drawn;
      EXPECT_EQ(drawn.find("Nocharactersyet."), std::string::npos) << drawn;
    }
  }
  // The next roster that reads replaces it, and the roster panel no longer warns.
  hub.resync(data);
  settle();
  ASSERT_EQ(roster.size(), 1u);
  hub.toastSeconds = 0.0f;
  drawFrame();
  EXPECT_EQ(text().find("Couldnotreadthecharacterlist"), std::string::npos) << text();
}

TEST_F(HubRequestsTest, PitListPathAndReply) {
  CharacterRecord c;
  c.id = 12;
  CloneSnapshot foe;
  foe.id = "a9:1";
  foe.playerId = "a9";
  foe.name = "Foe";
  foe.level = 4;
  service->forceReply("GET", "/v1/clones", 200, R"({"clones":[)" + cloneSnapshotToJson(foe) + R"(,{"bad":1},7]})");
  hub.requestPitList(data, c);
  EXPECT_EQ(hub.pending, 0);  // not counted
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return hub.pitListReceived(); }));
  EXPECT_EQ(targets(), std::vector<std::string>{"GET /v1/clones?limit=80&full=1&exclude=a" +
                                                std::to_string(accountId) + ":12"});
  const size_t kept = hub.pitList().size();
  ASSERT_EQ(kept, 1u);
  EXPECT_EQ(hub.pitList()[0].name, "Foe");

  // A failure changes nothing and says nothing. Asked for as a character newly shown, the list is
  // not received until a reply brings one.
  CharacterRecord shown = c;
  shown.id = 13;
  service->forceReply("GET", "/v1/clones", 500, "{}");
  hub.updatePitRefresh(data, shown, 0.0f, false);
  EXPECT_EQ(hub.pitListCharacterId(), shown.id);
  bool idle = false;
  api->enqueue("GET", "/v1/health", "", [&](const ApiReply&) { idle = true; }, false);
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return idle; }));
  EXPECT_FALSE(hub.pitListReceived());
  EXPECT_EQ(hub.pitList().size(), kept);
  EXPECT_TRUE(hub.toast.empty());
}

TEST_F(HubRequestsTest, ActionBodiesAndTheAcceptedRecord) {
  roster = {serviceCharacter("Ann")};
  hub.selected = 0;
  CharacterRecord& c = roster[0];
  ASSERT_TRUE(hub.unlockAttribute(data, c, 2));
  EXPECT_EQ(roster[0].attributeTokens, 0);  // local at once
  EXPECT_FALSE(hub.unlockAttribute(data, roster[0], 3)) << "no token left locally";
  settle();
  const auto requests = service->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/v1/characters/" + std::to_string(c.id) + "/action");
  EXPECT_EQ(Json::parse(requests[0].body), (Json{{"op", "unlockAttribute"}, {"attribute", 2}}));
  EXPECT_EQ(hub.toast, "Coordination unlocked");
  EXPECT_EQ(roster[0].attributeUnlocked[2], 1);

  // Unequip: no toast on success.
  hub.toast.clear();
  roster[0].equipped[8] = 103;
  ASSERT_TRUE(hub.unequipSlot(data, roster[0], 8));
  settle();
  EXPECT_TRUE(hub.toast.empty());
  EXPECT_EQ(Json::parse(service->requests().back().body), (Json{{"op", "unequip"}, {"slot", 8}}));
}

TEST_F(HubRequestsTest, RefusalAppliesTheServicesRecordShowsTheTextAndRefetches) {
  roster = {serviceCharacter("Ann")};
  hub.selected = 0;
  // The service's record says 500 pyreals; locally the buy spends more.
  CharacterRecord serviceSide = roster[0];
  serviceSide.pyreals = 42;
  service->forceReply(
      "POST", "/v1/characters/" + std::to_string(roster[0].id) + "/action", 409,
      Json{{"error", "not enough pyreals"}, {"character", Json::parse(characterRecordToJson(serviceSide))}}.dump());
  roster[0].pyreals = 5000;
  ASSERT_TRUE(hub.buyItem(data, roster[0], rules.items[1]));
  EXPECT_EQ(roster[0].pyreals, 5000 - rules.items[1].price(rules));
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return hub.toast == "not enough pyreals"; }));
  EXPECT_EQ(roster[0].pyreals, 42);  // the refusal's record, applied at once
  settle();
  EXPECT_EQ(targets().back(), "GET /v1/characters");  // refetched
  EXPECT_EQ(roster[0].pyreals, 500);  // the refetch brought the service's own record
}

TEST_F(HubRequestsTest, RefusalWithoutARecordAndAnUnreadableSuccess) {
  roster = {serviceCharacter("Ann")};
  hub.selected = 0;
  const std::string path = "/v1/characters/" + std::to_string(roster[0].id) + "/action";
  service->forceReply("POST", path, 409, "not json");
  hub.act(data, roster[0], "equip", "wcid", 100, "Wand equipped");
  settle();
  EXPECT_EQ(hub.toast, "server error 409");

  service->forceReply("POST", path, 200, "not a character");
  roster[0].equipped[0] = 102;  // the local change
  hub.act(data, roster[0], "equip", "wcid", 102, "Staff equipped");
  settle();
  EXPECT_EQ(hub.toast, "Staff equipped");
  EXPECT_EQ(roster[0].equipped[0], 102u);
}

TEST(HubUnreachableTest, AnUnansweredActionSaysTheChangeWasNotSaved) {
  test::HubFixture f;
  test::TempFolder folder;
  ServerApi api(ServerConfig{}, folder.path(), test::refusingTransport());
  f.apiInUse = &api;
  CharacterRecord c;
  c.id = 4;
  f.roster = {c};
  f.hub.act(f.data, f.roster[0], "buy", "wcid", 100, "Bought Wand");
  ASSERT_TRUE(test::pumpUntil(api, [&] { return f.hub.toast == "Server unavailable: the change was not saved"; }));
  // The refetch fails as well and its own text replaces the first.
  ASSERT_TRUE(test::pumpUntil(api, [&] { return f.hub.pending == 0; }));
  EXPECT_EQ(f.hub.toast.rfind("Could not load characters: cannot reach ", 0), 0u) << f.hub.toast;
  EXPECT_EQ(f.roster.size(), 1u);
}

TEST_F(HubRequestsTest, CreateOnlineAndRefused) {
  std::snprintf(hub.createName, sizeof(hub.createName), "Ann");
  hub.mode = HubMode::Create;
  hub.tab = HubTab::Pit;
  hub.submitCreate(data);
  EXPECT_EQ(hub.pending, 1);
  settle();
  const auto requests = service->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(Json::parse(requests[0].body),
            (Json{{"name", "Ann"}, {"heritage", "Aluvian"}, {"class", "War Mage"}, {"gender", 0}}));
  ASSERT_EQ(roster.size(), 1u);
  EXPECT_EQ(hub.selected, 0);
  EXPECT_EQ(hub.mode, HubMode::Sheet);
  EXPECT_EQ(hub.tab, HubTab::Attributes);
  EXPECT_EQ(hub.toast, "Welcome to Kyrnol, Ann.");

  hub.mode = HubMode::Create;
  service->forceReply("POST", "/v1/characters", 409, R"({"error":"name taken"})");
  hub.submitCreate(data);
  settle();
  EXPECT_EQ(hub.toast, "name taken");
  EXPECT_EQ(hub.mode, HubMode::Create);
  EXPECT_EQ(roster.size(), 1u);

  service->forceReply("POST", "/v1/characters", 201, "{}");
  hub.submitCreate(data);
  settle();
  EXPECT_EQ(hub.toast, "Could not create the character");
}

TEST_F(HubRequestsTest, CreateRefusesANameTheCreationScreenWouldRefuse) {
  std::snprintf(hub.createName, sizeof(hub.createName), "Ann9");
  hub.mode = HubMode::Create;
  hub.submitCreate(data);
  EXPECT_EQ(hub.pending, 0);
  EXPECT_EQ(hub.toast, "Sorry, but that name is not permitted. Please choose another.");
  EXPECT_TRUE(service->requests().empty());
}

TEST(HubOfflineCreateTest, IdsAreOneAboveTheLargest) {
  test::HubFixture f;
  std::snprintf(f.hub.createName, sizeof(f.hub.createName), "Cy");
  CharacterRecord a, b;
  a.id = 1;
  b.id = 3;  // after a deletion: the roster size + 1 would be 3
  f.roster = {a, b};
  f.hub.mode = HubMode::Create;
  f.hub.submitCreate(f.data);
  ASSERT_EQ(f.roster.size(), 3u);
  EXPECT_EQ(f.roster[2].id, 4);
  EXPECT_EQ(f.roster[2].name, "Cy");
  EXPECT_EQ(f.roster[2].className, "War Mage");
  EXPECT_EQ(f.hub.selected, 2);
  EXPECT_EQ(f.hub.toast, "Welcome to Kyrnol, Cy.");
  EXPECT_EQ(f.roster[0].id, 1);
  EXPECT_EQ(f.roster[1].id, 3);

  std::vector<CharacterRecord> negative(1);
  negative[0].id = -5;
  EXPECT_EQ(nextOfflineCharacterId(negative), 1);
  EXPECT_EQ(nextOfflineCharacterId({}), 1);
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// A change the service does not take, whose roster refetch then fails as well, is not left on the
// sheet as if it were done: the record the service last confirmed comes back.
TEST_F(HubRequestsTest, AChangeNotTakenFallsBackToTheConfirmedRecordWhenTheRefetchFailsToo) {
  struct Case {
    const char* what;
    int status;
    const char* body;
  };
  const Case cases[] = {
      {"refused without a record", 409, R"({"error":"no attribute tokens"})"},
      {"refused", 400, R"({"error":"bad attribute"})"},
      {"the service's own trouble", 500, ""},
      {"a redirect", 307, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    roster = {serviceCharacter("Ann")};
    hub.selected = 0;
    const CharacterRecord confirmed = roster[0];
    ASSERT_EQ(confirmed.attributeTokens, 1);
    service->forceReply("POST", "/v1/characters/" + std::to_string(confirmed.id) + "/action", c.status,
                        c.body);
    service->forceReply("GET", "/v1/characters", 503, R"({"error":"maintenance"})");
    ASSERT_TRUE(hub.unlockAttribute(data, roster[0], 2));
    EXPECT_EQ(roster[0].attributeUnlocked[2], 1);  // shown at once
    settle();
    EXPECT_EQ(hub.toast, "Could not load characters: maintenance");
    EXPECT_EQ(roster[0].attributeUnlocked[2], 0);
    EXPECT_EQ(roster[0].attributeTokens, 1);
    EXPECT_EQ(characterRecordToJson(roster[0]), characterRecordToJson(confirmed));
    EXPECT_TRUE(hub.confirmed().empty());
  }
}

// Two changes in flight: the service takes the first and refuses the second. The sheet ends with
// the record the service sent for the first, never with the second's local change.
TEST_F(HubRequestsTest, ALaterChangeNotTakenFallsBackToWhatTheServiceSentForTheEarlierOne) {
  roster = {serviceCharacter("Ann")};
  hub.selected = 0;
  roster[0].collection = {100, 102};
  const std::string path = "/v1/characters/" + std::to_string(roster[0].id) + "/action";
  CharacterRecord taken = roster[0];
  taken.attributeUnlocked[2] = 1;
  taken.attributeTokens = 0;
  taken.pyreals = 7;
  service->forceReply("POST", path, 200, characterRecordToJson(taken));
  service->forceReply("POST", path, 500, "");
  service->forceReply("GET", "/v1/characters", 503, "");
  ASSERT_TRUE(hub.unlockAttribute(data, roster[0], 2));
  ASSERT_TRUE(hub.equipItem(data, roster[0], rules.items[2]));
  EXPECT_EQ(roster[0].equipped[0], 102u);
  EXPECT_EQ(hub.confirmed().at(roster[0].id).inFlight, 2);
  settle();
  EXPECT_EQ(characterRecordToJson(roster[0]), characterRecordToJson(taken));
  EXPECT_TRUE(hub.confirmed().empty());
}

}  // namespace
}  // namespace ve

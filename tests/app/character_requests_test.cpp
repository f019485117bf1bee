/*
 * Checks how character creation and legacy import requests are built, what text an import offer
 * shows about characters left behind, and how the service's reply to an import becomes a toast, an
 * answered flag and a marker text. Request bodies are checked as parsed JSON and also as raw text,
 * because the body must be compact with its keys in sorted order. The `answer` helper makes
 * replies either as a failure with no status or by passing an `HttpResult` through
 * `answeredReply`, so every outcome case is read under the same reply bounds as real traffic.
 */
#include "app/character_requests.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gamedata/character_json.hpp"
#include "net/server_api.hpp"

namespace ve {
namespace {

using nlohmann::json;

TEST(CharacterRequests, CreateRequestCarriesTheCharacterAppearanceForm) {
  CreateCharacterRequest request;
  request.name = "Ayla";
  request.heritage = "Vale Folk";
  request.className = "War Mage";
  request.gender = 1;
  request.appearance.hair = 3;
  // A negative index and a fractional shade are included so the round trip at the end shows they
  // survive encoding unchanged.
  request.appearance.headgear = -1;
  request.appearance.skinShade = 0.25f;
  const ServiceRequest sent = characterCreateRequest(request);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, "/v1/characters");
  EXPECT_TRUE(sent.auth);
  const std::string& text = sent.body;
  const json body = json::parse(text);
  EXPECT_EQ(body.at("name"), "Ayla");
  EXPECT_EQ(body.at("heritage"), "Vale Folk");
  EXPECT_EQ(body.at("class"), "War Mage");
  EXPECT_EQ(body.at("gender"), 1);
  // Five members: the four checked above plus `appearance`. Any extra member fails here.
  EXPECT_EQ(body.size(), 5u);
  // `rfind(prefix, 0) == 0` is a starts-with test. The text must open directly with the
  // `appearance` key, which sorts first, with no whitespace before it.
  EXPECT_EQ(text.rfind("{\"appearance\":", 0), 0u) << "compact, keys in lexicographic order";
  // The parsed `json` object keeps its keys sorted whatever the text said, so only positions in
  // the raw text show the order: class < gender < heritage < name.
  EXPECT_LT(text.find("\"class\":"), text.find("\"gender\":"));
  EXPECT_LT(text.find("\"heritage\":"), text.find("\"name\":"));
  // Exactly the appearance object of the character's own JSON form.
  CharacterRecord look;
  // Only the appearance is set, because only the `appearance` member of the record's JSON is
  // compared.
  look.appearance = request.appearance;
  EXPECT_EQ(body.at("appearance"), json::parse(characterRecordToJson(look)).at("appearance"));
  Appearance back;
  // Parsing back and comparing with the original shows the encoding loses nothing, beyond merely
  // matching the record encoder.
  ASSERT_TRUE(parseAppearanceJson(body.at("appearance").dump(), back));
  EXPECT_EQ(back, request.appearance);
}

TEST(CharacterRequests, ImportRequestListsEveryCharacterInOrder) {
  std::vector<CharacterRecord> characters(2);
  characters[0].name = "Old One";
  characters[1].name = "Old Two";
  // Only the second character has pyreals, so a swapped order or a dropped field would show in the
  // loop below.
  characters[1].pyreals = 40;
  const ServiceRequest sent = legacyImportRequest(legacyImportOf(characters));
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, "/v1/import");
  EXPECT_TRUE(sent.auth);
  const json body = json::parse(sent.body);
  ASSERT_EQ(body.at("characters").size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    CharacterRecord back;
    ASSERT_TRUE(parseCharacterRecord(body["characters"][i].dump(), back));
    EXPECT_EQ(back.name, characters[i].name);
    EXPECT_EQ(back.pyreals, characters[i].pyreals);
  }
  // An empty import still sends `characters` as an empty array.
  EXPECT_EQ(json::parse(legacyImportRequest(LegacyImport{}).body).at("characters"), json::array());
}

TEST(CharacterRequests, TheOfferSaysWhatTheSaveHeldBeyondOneImport) {
  // Builds an offer from a save holding `saveCount` characters, with `offered` default records
  // placed in it and the names refused as too large.
  auto import = [](uint64_t saveCount, size_t offered, std::vector<std::string> tooLarge) {
    LegacyImport i;
    i.saveCount = saveCount;
    i.characters.resize(offered);
    i.tooLarge = std::move(tooLarge);
    return i;
  };
  const std::string room =
      " characters in the old save are left out: one import takes at most 200 characters and 4 MiB.";
  const std::string large =
      "Left out as too large (more than 2048 skills, items or item levels, or 256 KiB): ";
  struct Case {
    const char* name;
    LegacyImport import;
    std::string text;
  };
  // Worked counts: 400000 saved and 200 offered leaves 399800 out. With 300 saved, 198 offered and
  // 2 too large, 300 − 198 − 2 = 100 are left out for room, and the two large ones are listed
  // separately. Past three names the rest are only counted ("and 2 more"). The escape byte is
  // written as the text `\x1B`, so a name cannot send control sequences to a terminal.
  const Case cases[] = {
      {"everything fits", import(3, 3, {}), ""},
      {"past the count", import(400000, 200, {}), "399800 of the 400000" + room},
      {"too large", import(2, 1, {"Bran"}), large + "Bran."},
      {"names shown and counted", import(5, 0, {"A", "B", "C", "D", "E"}), large + "A, B, C and 2 more."},
      {"both", import(300, 198, {"A", "B"}), "100 of the 300" + room + " " + large + "A, B."},
      {"a name that would drive the terminal", import(1, 0, {"Evil\x1b[2J"}), large + "Evil\\x1B[2J."},
  };
  for (const Case& c : cases) EXPECT_EQ(legacyLeftOutText(c.import), c.text) << c.name;
}

// Joins `times` copies of `piece`. It is used for a name of many two-byte UTF-8 characters.
std::string repeated(std::string_view piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The import's reply as the client's worker hands it over; without a status, no answer with `error`.
ApiReply answer(int32_t status, std::string body, std::string error = {}) {
  // Status 0 stands for a request that never got an HTTP answer. Only `error` is filled.
  if (status == 0) {
    ApiReply reply;
    reply.error = std::move(error);
    return reply;
  }
  HttpResult result;
  result.ok = true;
  result.status = status;
  result.body = std::move(body);
  // Going through `answeredReply` applies the client's reply bounds, such as the member limit,
  // before `legacyImportOutcome` sees the reply.
  return answeredReply(HttpRequest{"POST", "/v1/import", "", {}}, result);
}

TEST(CharacterRequests, ImportOutcomes) {
  struct Case {
    const char* what;
    ApiReply reply;
    std::string toast;
    bool answered;
    bool marker;
  };
  // The toast uses "character" for one. A `rejected` of null counts as none. A refusal missing its
  // texts shows them empty. Any wrongly typed member gives the plain "Import finished" and no
  // marker. Only the first refusal's name and error are quoted, and the rest are counted.
  const Case cases[] = {
      {"two imported", answer(200, R"({"imported":[4,5],"rejected":[]})"), "Imported 2 characters", true, true},
      {"one imported", answer(200, R"({"imported":[4],"rejected":[]})"), "Imported 1 character", true, true},
      {"none imported", answer(200, R"({"imported":[],"rejected":null})"), "Imported 0 characters", true, true},
      {"two refused",
       answer(200, R"({"imported":[4],"rejected":[{"name":"Bran","error":"name taken"},{"name":"X","error":"y"}]})"),
       "Imported 1 character, 2 refused (Bran: name taken)", true, true},
      {"refused entry without texts", answer(200, R"({"imported":[],"rejected":[{}]})"),
       "Imported 0 characters, 1 refused (: )", true, true},
      {"refused name not a text", answer(200, R"({"imported":[],"rejected":[{"name":7,"error":"taken"}]})"),
       "Import finished", true, false},
      {"refused error not a text", answer(200, R"({"imported":[],"rejected":[{"name":"Bran","error":{}}]})"),
       "Import finished", true, false},
      {"no rejected member", answer(200, R"({"imported":[4]})"), "Import finished", true, false},
      {"rejected not an array", answer(200, R"({"imported":[4],"rejected":{"a":1}})"), "Import finished", true,
       false},
      {"rejected entry not an object", answer(200, R"({"imported":[],"rejected":[3]})"), "Import finished", true,
       false},
      {"body not JSON", answer(200, "not json"), "Import finished", true, false},
      // Read within the reply bounds, on the client's worker: a wide object is refused there.
      {"an object past the member bound", answer(200, [] {
         // 3000 members pass the 2048 bound, so the reply is refused before it is read. That makes
         // the outcome unanswered.
         std::string wide = R"({"rejected":[],"imported":{)";
         // A comma goes before every member after the first.
         for (int i = 0; i < 3000; ++i) wide += (i ? ",\"" : "\"") + std::to_string(i) + "\":4";
         return wide + "}}";
       }()),
       "Import failed: POST /v1/import: the service's reply was refused (more than 2048 members in one "
       "object); the service or something between it and the game is broken",
       false, false},

      // The service's texts are cut for the toast, which is drawn every frame.
      {"refused entry with texts of megabytes",
       answer(200, R"({"imported":[],"rejected":[{"name":")" + repeated("\u00e9", 300) + R"(","error":")" +
                       std::string(size_t{1} << 20, 'x') + R"("}]})"),
       "Imported 0 characters, 1 refused (" + repeated("\xC3\xA9", 256) + "...: " + std::string(512, 'x') +
           "...)",
       true, true},
      {"refused by status with an error of megabytes",
       answer(400, R"({"error":")" + std::string(size_t{1} << 20, 'x') + R"("})"),
       "Import failed: " + std::string(512, 'x') + "...", false, false},
      {"refused by status", answer(400, R"({"error":"characters required"})", "characters required"),
       "Import failed: characters required", false, false},
      {"no answer", answer(0, "", "could not connect"), "Import failed: could not connect", false, false},
  };
  // In the megabyte cases each quoted text is cut to 512 bytes with "..." appended. The name of
  // 300 "é" is cut to 256 whole characters (512 bytes), so no character is split.
  for (const Case& c : cases) {
    // The user and server names appear only in the marker text.
    const ImportOutcome outcome = legacyImportOutcome(c.reply, "ayla", "Home server");
    EXPECT_EQ(outcome.toast, c.toast) << c.what;
    EXPECT_EQ(outcome.answered, c.answered) << c.what;
    EXPECT_EQ(outcome.writeMarker, c.marker) << c.what;
  }
}

TEST(CharacterRequests, ImportMarkerText) {
  const ImportOutcome outcome =
      legacyImportOutcome(answer(200, R"({"imported":[4],"rejected":[]})"), "ayla", "Home server");
  // The marker is a header line followed by the answer pretty-printed with two-space indents and a
  // closing newline.
  EXPECT_EQ(outcome.markerText,
            "imported into ayla on Home server\n{\n  \"imported\": [\n    4\n  ],\n  \"rejected\": []\n}\n");

  // An answer of megabytes is not written out on the frame: the marker names its size.
  const std::string body =
      R"({"imported":[4],"rejected":[],"note":")" + std::string(kMaxReplyBodyBytes - 64, 'x') + "\"}";
  const ImportOutcome large = legacyImportOutcome(answer(200, body), "ayla", "Home server");
  EXPECT_TRUE(large.writeMarker);
  // The marker names the body's size in bytes in place of its content.
  EXPECT_EQ(large.markerText, "imported into ayla on Home server\n(the service's answer, " +
                                  std::to_string(body.size()) + " bytes, is not kept)\n");
}

}  // namespace
}  // namespace ve

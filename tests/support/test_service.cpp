#include "tests/support/test_service.hpp"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "tests/support/temp_folder.hpp"
#include "tests/support/test_certificate.hpp"

namespace ve::test {

namespace {

using Json = nlohmann::json;
using Character = nlohmann::ordered_json;

// Compares bytes case-insensitively, as HTTP header names need. std::equal over both ranges
// returns false when the lengths differ.
bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void reply(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json");
}

void replyJson(httplib::Response& res, int status, const Json& body) { reply(res, status, body.dump()); }
void replyJson(httplib::Response& res, int status, const Character& body) { reply(res, status, body.dump()); }

void replyError(httplib::Response& res, int status, const std::string& error) {
  replyJson(res, status, Json{{"error", error}});
}

// Builds the default character record. Only name, heritage, class, gender and an optional
// appearance come from the request. Everything else starts at fixed values: six attributes at 10,
// tokens of 1 attribute, 1 skill and 0 specialization, nine empty equipment slots and 500 pyreals.
// ordered_json keeps the keys in this order when dumped.
Character newCharacter(int64_t id, const Json& request) {
  Character c;
  c["id"] = id;
  c["name"] = request.value("name", "");
  c["heritage"] = request.value("heritage", "");
  c["class"] = request.value("class", "");
  c["gender"] = request.value("gender", 0);
  c["attributes"] = {10, 10, 10, 10, 10, 10};
  c["attributeUnlocked"] = {0, 0, 0, 0, 0, 0};
  c["skills"] = Character::object();
  c["classSkills"] = Character::array();
  c["tokens"] = {1, 1, 0};
  c["collection"] = Character::array();
  c["equipped"] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  c["itemLevels"] = Character::object();
  c["stats"] = {0, 0, 0, 0};
  c["bestSeconds"] = 0.0;
  c["pit"] = {0, 0};
  c["pyreals"] = 500;
  c["lastBuild"] = "";
  if (request.contains("appearance")) c["appearance"] = Character(request["appearance"]);
  return c;
}

}  // namespace

// Returns the value of the first matching header, or an empty string when there is none. hasHeader
// tells a missing header apart from an empty one.
std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (sameName(key, name)) return value;
  return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return sameName(h.first, name); });
}

struct TestService::Impl {
  struct Account {
    std::string username;
    std::string password;
    int64_t id = 0;
  };
  // A scripted reply. It matches on exact method and request path, is used once per match while
  // times is above zero, and then stays in the list but never matches again.
  struct Forced {
    std::string method;
    std::string path;
    int status = 0;
    std::string body;
    int times = 0;
    std::vector<std::pair<std::string, std::string>> headers;
  };

  // These members are set in the constructor before the accept thread starts and are only read
  // after that, so they sit outside the mutex.
  TestServiceOptions options;
  TempFolder folder;
  std::filesystem::path certFile;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;  // guards everything below
  std::vector<RecordedRequest> recorded;
  std::vector<Forced> forced;
  int delayMs = 0;
  std::map<std::string, Account> accounts;  // by name
  std::map<std::string, int64_t> accessTokens;
  std::map<std::string, int64_t> refreshTokens;
  std::map<int64_t, Character> characters;  // by character id
  std::map<int64_t, int64_t> owners;        // character id -> account id
  std::map<std::string, Json> builds;       // clone id -> saved build
  // Account ids start at 1, so authorise can use 0 to mean refused. Character ids also start at 1,
  // so the -1 default for a missing characterId never matches one.
  int64_t nextAccount = 1;
  int64_t nextCharacter = 1;
  uint32_t nextSession = 1;
  uint64_t tokenCounter = 0;

  // A token is the kind, the counter and the steady clock count modulo 1000003, e.g. "access-3-…".
  // The counter alone makes tokens unique within one service.
  std::string newToken(const char* kind) {
    return std::string(kind) + "-" + std::to_string(++tokenCounter) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000003);
  }

  // The account id of a valid bearer token, or 0 (and a 401 written).
  int64_t authorise(const httplib::Request& req, httplib::Response& res) {
    // The header must begin with exactly "Bearer " (case-sensitive), and the rest must still be in
    // accessTokens; logout and dropAccessTokens remove entries.
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.rfind(prefix, 0) == 0) {
      auto it = accessTokens.find(header.substr(prefix.size()));
      if (it != accessTokens.end()) return it->second;
    }
    replyError(res, 401, "unauthorized");
    return 0;
  }

  // Each call mints a new access token while earlier ones stay valid. A refresh token passed in is
  // echoed back unchanged, so /v1/refresh never rotates it.
  Json authReply(const Account& account, const std::string* refresh) {
    const std::string token = newToken("access");
    accessTokens[token] = account.id;
    Json body{{"token", token}, {"username", account.username}, {"account", account.id}};
    if (refresh) body["refresh"] = *refresh;
    return body;
  }

  // The caller's own character from the path, or null (and a 404 written).
  Character* ownCharacter(int64_t accountId, const httplib::Request& req, httplib::Response& res) {
    // Relies on the route pattern having the character id as its first capture group.
    const int64_t id = std::stoll(req.matches[1].str());
    auto it = characters.find(id);
    // owners[id] is read only when the character exists, and characters and owners are always
    // filled and erased together, so operator[] inserts nothing here.
    if (it == characters.end() || owners[id] != accountId) {
      replyError(res, 404, "character not found");
      return nullptr;
    }
    return &it->second;
  }

  static bool parseObject(const httplib::Request& req, httplib::Response& res, Json& out) {
    // With exceptions off, bad JSON parses to a discarded value, which is not an object. Bad
    // syntax and non-object bodies therefore both get the 400.
    out = Json::parse(req.body, nullptr, false);
    if (out.is_object()) return true;
    replyError(res, 400, "invalid JSON body");
    return false;
  }

  void routes();
  void applyAction(Character& c, const Json& body, httplib::Response& res);
};

void TestService::Impl::routes() {
  // route and characterPost capture s and route by reference, which holds only while routes()
  // runs. The handlers they register capture this and copies of the lambdas.
  httplib::SSLServer& s = *server;
  using Req = httplib::Request;
  using Res = httplib::Response;

  // Every route records the request (the body is read by then), waits the scripted delay
  // and gives way to a forced answer before it is served.
  auto handle = [this](Res& res, const Req& req) {
    int delay = 0;
    {
      std::lock_guard lock(mutex);
      RecordedRequest r{req.method, req.target, req.body, {}};
      for (const auto& [name, value] : req.headers) r.headers.emplace_back(name, value);
      recorded.push_back(std::move(r));
      delay = delayMs;
    }
    // The sleep happens with the mutex released, so a delayed request does not hold up other
    // requests or calls from the test.
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    std::lock_guard lock(mutex);
    // Forced replies are tried in insertion order, and the first with times left wins. Two entries
    // for one route with times 1 each therefore play one after the other.
    for (Forced& f : forced) {
      // req.path has no query string, so a forced reply on /v1/clones matches whatever parameters
      // are sent.
      if (f.times > 0 && f.method == req.method && f.path == req.path) {
        --f.times;
        for (const auto& [name, value] : f.headers) res.set_header(name, value);
        reply(res, f.status, f.body);
        return true;
      }
    }
    return false;
  };
  auto route = [&s, handle](const char* method, const char* pattern,
                            std::function<void(const Req&, Res&)> serve) {
    auto wrapped = [handle, serve](const Req& req, Res& res) {
      // A forced reply replaces the real handler entirely, so it changes no state, although the
      // request is still recorded.
      if (!handle(res, req)) serve(req, res);
    };
    const std::string m = method;
    // Only GET, POST and DELETE are wired; any other method string registers nothing.
    if (m == "GET") s.Get(pattern, wrapped);
    if (m == "POST") s.Post(pattern, wrapped);
    if (m == "DELETE") s.Delete(pattern, wrapped);
  };

  route("GET", "/v1/health", [this](const Req&, Res& res) {
    std::lock_guard lock(mutex);
    replyJson(res, 200, Json{{"ok", true}, {"inviteRequired", options.inviteRequired}});
  });

  route("POST", "/v1/accounts", [this](const Req& req, Res& res) {
    std::lock_guard lock(mutex);
    Json body;
    if (!parseObject(req, res, body)) return;
    const std::string name = body.value("username", "");
    const std::string password = body.value("password", "");
    // The checks run in this order: body (400), empty fields (400), invite (403), taken name
    // (409). Names are compared exactly, so "Bob" and "bob" are separate accounts.
    if (name.empty() || password.empty()) return replyError(res, 400, "username and password required");
    if (options.inviteRequired && body.value("invite", "") != options.inviteCode)
      return replyError(res, 403, "invalid invite code");
    if (accounts.count(name)) return replyError(res, 409, "username taken");
    accounts[name] = Account{name, password, nextAccount++};
    replyJson(res, 201, Json{{"account", accounts[name].id}, {"username", name}});
  });

  route("POST", "/v1/login", [this](const Req& req, Res& res) {
    std::lock_guard lock(mutex);
    Json body;
    if (!parseObject(req, res, body)) return;
    auto it = accounts.find(body.value("username", ""));
    if (it == accounts.end() || it->second.password != body.value("password", ""))
      return replyError(res, 401, "invalid username or password");
    std::string refresh;
    // Only a login with remember set to true gets a refresh token; otherwise the reply has no
    // refresh field.
    if (body.value("remember", false)) {
      refresh = newToken("refresh");
      refreshTokens[refresh] = it->second.id;
    }
    replyJson(res, 200, authReply(it->second, refresh.empty() ? nullptr : &refresh));
  });

  route("POST", "/v1/refresh", [this](const Req& req, Res& res) {
    std::lock_guard lock(mutex);
    Json body;
    if (!parseObject(req, res, body)) return;
    const std::string refresh = body.value("refresh", "");
    auto it = refreshTokens.find(refresh);
    if (it == refreshTokens.end()) return replyError(res, 401, "invalid refresh token");
    // Accounts are keyed by name, so the refresh token's account id is found by a linear scan. If
    // no account has that id, the token is refused.
    for (const auto& [name, account] : accounts)
      if (account.id == it->second) return replyJson(res, 200, authReply(account, &refresh));
    replyError(res, 401, "invalid refresh token");
  });

  route("POST", "/v1/logout", [this](const Req& req, Res& res) {
    std::lock_guard lock(mutex);
    // authorise runs first, so a logout without a valid bearer token removes nothing, not even the
    // refresh token named in the body.
    if (!authorise(req, res)) return;
    const Json body = Json::parse(req.body, nullptr, false);
    if (body.is_object() && body.contains("refresh") && body["refresh"].is_string())
      refreshTokens.erase(body["refresh"].get<std::string>());
    // substr(7) drops the "Bearer " prefix that authorise has just required.
    accessTokens.erase(req.get_header_value("Authorization").substr(7));
    replyJson(res, 200, Json{{"ok", true}});
  });

  route("GET", "/v1/characters", [this](const Req& req, Res& res) {
    std::lock_guard lock(mutex);
    const int64_t account = authorise(req, res);
    if (!account) return;
    Character list = Character::array();
    for (const auto& [id, c] : characters)
      if (owners[id] == account) list.push_back(c);
    reply(res, 200, Character{{"characters", list}}.dump());
  });

  route("POST", "/v1/characters", [this](const Req& req, Res& res) {
    std::lock_guard lock(mutex);
    const int64_t account = authorise(req, res);
    if (!account) return;
    Json body;
    if (!parseObject(req, res, body)) return;
    if (!body.contains("name") || !body["name"].is_string() || body["name"].get<std::string>().empty())
      return replyError(res, 400, "name required");
    // When makeCharacter is set, its JSON text replaces the default record, and its error string
    // becomes the 400 message. In both cases the id is overwritten below.
    Character made = newCharacter(0, body);
    if (options.makeCharacter) {
      std::string error;
      made = Character::parse(options.makeCharacter(req.body, error), nullptr, false);
      if (!made.is_object()) return replyError(res, 400, error.empty() ? "character not made" : error);
    }
    // The id is taken only once the character is accepted, so a refused creation uses up no id.
    const int64_t id = nextCharacter++;
    made["id"] = id;
    characters[id] = made;
    owners[id] = account;
    replyJson(res, 201, characters[id]);
  });

  route("DELETE", R"(/v1/characters/(-?\d+))", [this](const Req& req, Res& res) {
    std::lock_guard lock(mutex);
    const int64_t account = authorise(req, res);
    // ownCharacter answers 404 both for a missing character and for another account's character.
    if (!account || !ownCharacter(account, req, res)) return;
    const int64_t id = std::stoll(req.matches[1].str());
    characters.erase(id);
    owners.erase(id);
    replyJson(res, 200, Json{{"ok", true}});
  });

  // Requests on the caller's own character with a JSON object body.
  auto characterPost = [&route, this](const char* pattern,
                                      std::function<void(int64_t, Character&, const Json&, Res&)> serve) {
    // Authorisation comes before ownership, and ownership before the body. A bad token gives 401,
    // a foreign id 404, and only then a bad body 400.
    route("POST", pattern, [this, serve](const Req& req, Res& res) {
      std::lock_guard lock(mutex);
      const int64_t account = authorise(req, res);
      if (!account) return;
      Character* c = ownCharacter(account, req, res);
      Json body;
      if (!c || !parseObject(req, res, body)) return;
      serve(account, *c, body, res);
    });
  };

  characterPost(R"(/v1/characters/(-?\d+)/action)",
                [this](int64_t, Character& c, const Json& body, Res& res) { applyAction(c, body, res); });

  characterPost(R"(/v1/characters/(-?\d+)/run)",
                [this](int64_t account, Character& ch, const Json& run, Res& res) {
                  // A missing characterId reads as -1, which never equals an id, so the request
                  // gets the 400.
                  if (run.value("characterId", int64_t{-1}) != ch["id"].get<int64_t>())
                    return replyError(res, 400, "characterId does not match");
                  // The stats slots hold runs, victories, boss kills and total kills, in that
                  // order.
                  ch["stats"][0] = ch["stats"][0].get<int>() + 1;
                  if (run.value("victory", false)) ch["stats"][1] = ch["stats"][1].get<int>() + 1;
                  if (run.value("bossKilled", false)) ch["stats"][2] = ch["stats"][2].get<int>() + 1;
                  ch["stats"][3] = ch["stats"][3].get<int64_t>() + run.value("kills", int64_t{0});
                  const Json loot = run.value("loot", Json::object());
                  ch["tokens"][0] = ch["tokens"][0].get<int>() + loot.value("attributeTokens", 0);
                  ch["tokens"][1] = ch["tokens"][1].get<int>() + loot.value("skillTokens", 0);
                  ch["tokens"][2] = ch["tokens"][2].get<int>() + loot.value("specTokens", 0);
                  for (const Json& wcid : loot.value("items", Json::array()))
                    ch["collection"].push_back(Character(wcid));
                  // As the game banks a run offline: any run's clock counts for the best time.
                  ch["bestSeconds"] = std::max(ch["bestSeconds"].get<double>(), run.value("seconds", 0.0));
                  // Spending is clamped at zero: 500 pyreals with pyrealsSpent 700 leaves 0, not
                  // -200.
                  ch["pyreals"] = std::max<int64_t>(
                      0, ch["pyreals"].get<int64_t>() - run.value("pyrealsSpent", int64_t{0}));
                  if (run.contains("build")) {
                    ch["lastBuild"] = run["build"].dump();
                    // Builds are keyed "a<account>:<character id>", e.g. "a2:5". A later run that
                    // carries a build replaces the saved one.
                    builds["a" + std::to_string(account) + ":" + ch["id"].dump()] = run["build"];
                  }
                  replyJson(res, 200, ch);
                });

  // A win adds to pit[0] and pays 50 pyreals with a fixed item id. A loss adds to pit[1] and pays
  // 10 with item 0. The opponent string is required but not read further.
  characterPost(R"(/v1/characters/(-?\d+)/pit)", [](int64_t, Character& ch, const Json& body, Res& res) {
    if (!body.contains("opponent") || !body["opponent"].is_string())
      return replyError(res, 400, "opponent required");
    const bool won = body.value("won", false);
    ch["pit"][won ? 0 : 1] = ch["pit"][won ? 0 : 1].get<int>() + 1;
    const int pyreals = won ? 50 : 10;
    ch["pyreals"] = ch["pyreals"].get<int64_t>() + pyreals;
    Character out;
    out["character"] = ch;
    out["item"] = won ? 0x724E : 0;
    out["pyreals"] = pyreals;
    reply(res, 200, out.dump());
  });

  route("POST", "/v1/import", [this](const Req& req, Res& res) {
    std::lock_guard lock(mutex);
    const int64_t account = authorise(req, res);
    if (!account) return;
    Json body;
    if (!parseObject(req, res, body)) return;
    if (!body.contains("characters") || !body["characters"].is_array())
      return replyError(res, 400, "characters required");
    Json imported = Json::array();
    Json rejected = Json::array();
    for (const Json& legacy : body["characters"]) {
      const std::string name = legacy.is_object() ? legacy.value("name", "") : "";
      bool taken = false;
      // A name counts as taken only among this account's characters, including ones imported
      // earlier in the same request. Of two entries named alike in one import, the second is
      // rejected.
      for (const auto& [id, c] : characters) taken = taken || (owners[id] == account && c["name"] == name);
      if (name.empty() || taken) {
        rejected.push_back(Json{{"error", name.empty() ? "name required" : "name taken"}, {"name", name}});
        continue;
      }
      const int64_t id = nextCharacter++;
      // An imported character always gets the default record; makeCharacter is not used here.
      characters[id] = newCharacter(id, legacy);
      owners[id] = account;
      imported.push_back(id);
    }
    replyJson(res, 200, Json{{"imported", imported}, {"rejected", rejected}});
  });

  route("GET", "/v1/clones", [this](const Req& req, Res& res) {
    std::lock_guard lock(mutex);
    if (!authorise(req, res)) return;
    // limit defaults to 80. Builds come in key order, so "a1:…" precedes "a2:…", and the excluded
    // key does not count toward the limit.
    const size_t limit = req.has_param("limit") ? std::stoul(req.get_param_value("limit")) : 80;
    const std::string exclude = req.get_param_value("exclude");
    Json clones = Json::array();
    for (const auto& [id, build] : builds)
      if (id != exclude && clones.size() < limit) clones.push_back(build);
    replyJson(res, 200, Json{{"clones", clones}});
  });

  route("POST", "/v1/game/session", [this](const Req& req, Res& res) {
    std::lock_guard lock(mutex);
    if (!authorise(req, res)) return;
    // A set sessionKey is returned as it is. Otherwise 64 hex digits are derived from
    // tokenCounter: with the counter at 0 the key starts "0da", from 0, 13 and 26 modulo 16. The
    // key therefore changes only after tokens are minted.
    std::string key = options.sessionKey;
    if (key.empty()) {
      for (int i = 0; i < 64; ++i)
        key += "0123456789abcdef"[(tokenCounter * 7 + static_cast<uint64_t>(i) * 13) % 16];
    }
    // A non-zero sessionId fixes the session number; otherwise each call counts up from 1.
    const uint32_t session = options.sessionId != 0 ? options.sessionId : nextSession++;
    replyJson(res, 200, Json{{"key", key}, {"port", options.gamePort}, {"session", session}});
  });
}

// Malformed arguments get a 400 with only an error. A refusal under the character's rules gets a
// 409 carrying both the error and the unchanged character. Every success returns the whole updated
// character.
void TestService::Impl::applyAction(Character& c, const Json& body, httplib::Response& res) {
  const std::string op = body.value("op", "");
  auto refuse = [&](const std::string& error) {
    replyJson(res, 409, Character{{"error", error}, {"character", c}});
  };
  // A missing argument reads as -1. The range checks reject it as 400, while equip and tinker
  // refuse it as an unowned item.
  auto argument = [&](const char* key) { return body.value(key, int64_t{-1}); };
  auto owns = [&](int64_t wcid) {
    return std::find(c["collection"].begin(), c["collection"].end(), wcid) != c["collection"].end();
  };
  if (op == "unlockAttribute") {
    const int64_t index = argument("attribute");
    if (index < 0 || index > 5) return replyError(res, 400, "bad attribute");
    if (c["tokens"][0].get<int>() <= 0) return refuse("no attribute tokens");
    c["tokens"][0] = c["tokens"][0].get<int>() - 1;
    // The skill id is stored as a string key mapped to the token slot it used: 1 for unlockSkill,
    // 2 for specializeSkill.
    c["attributeUnlocked"][index] = 1;
  } else if (op == "unlockSkill" || op == "specializeSkill") {
    const int64_t skill = argument("skill");
    if (skill < 0) return replyError(res, 400, "bad skill");
    const int slot = op == "unlockSkill" ? 1 : 2;
    if (c["tokens"][slot].get<int>() <= 0)
      return refuse(slot == 1 ? "no skill tokens" : "no specialization tokens");
    c["tokens"][slot] = c["tokens"][slot].get<int>() - 1;
    c["skills"][std::to_string(skill)] = slot;
  } else if (op == "equip" || op == "tinker") {
    const int64_t wcid = argument("wcid");
    if (!owns(wcid)) return refuse("item not owned");
    if (op == "equip") {
      // equip always fills slot 0, whatever the item, while unequip can clear any of the nine
      // slots.
      c["equipped"][0] = wcid;
    } else {
      const std::string key = std::to_string(wcid);
      // The level starts from an implicit 0, so the first tinker of an item stores 1.
      c["itemLevels"][key] = c["itemLevels"].value(key, 0) + 1;
    }
  } else if (op == "unequip") {
    const int64_t slot = argument("slot");
    if (slot < 0 || slot > 8) return replyError(res, 400, "bad slot");
    c["equipped"][slot] = 0;
  } else if (op == "buy") {
    const int64_t wcid = argument("wcid");
    if (wcid <= 0) return replyError(res, 400, "bad item");
    // Every purchase costs a flat 100 pyreals, and the item is appended even when it is already
    // owned.
    if (c["pyreals"].get<int64_t>() < 100) return refuse("not enough pyreals");
    c["pyreals"] = c["pyreals"].get<int64_t>() - 100;
    c["collection"].push_back(wcid);
  } else {
    return replyError(res, 400, "unknown op");
  }
  replyJson(res, 200, c);
}

TestService::TestService(TestServiceOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  // The certificate and key files live in the TempFolder, so they are removed with it after the
  // server is destroyed.
  const TestCertificate cert = makeSelfSignedCertificate();
  impl_->certFile = impl_->folder / "service-cert.pem";
  const std::filesystem::path keyFile = impl_->folder / "service-key.pem";
  writeFile(impl_->certFile, cert.certificatePem);
  writeFile(keyFile, cert.privateKeyPem);
  impl_->server = std::make_unique<httplib::SSLServer>(impl_->certFile.c_str(), keyFile.c_str());
  // is_valid is false when the certificate or key file cannot be loaded.
  if (!impl_->server->is_valid()) throw std::runtime_error("test service: TLS set-up failed");
  // The routes are registered before binding and listening, so no request arrives before its
  // handler exists.
  impl_->routes();
  // Binding to any port lets the OS pick a free one, which port() and url() then report.
  impl_->port = impl_->server->bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("test service: cannot bind 127.0.0.1");
  // The thread receives the raw Impl pointer, and impl_ stays alive until the destructor has
  // joined the thread.
  impl_->thread = std::thread([impl = impl_.get()] { impl->server->listen_after_bind(); });
  // stop() is a no-op until the accept loop runs, so the destructor could hang otherwise.
  while (!impl_->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestService::~TestService() {
  // stop ends the accept loop so that the join returns. The Impl members, the mutex and the maps
  // included, are destroyed only after that.
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

int TestService::port() const { return impl_->port; }
std::string TestService::url() const { return "https://127.0.0.1:" + std::to_string(impl_->port); }
const std::filesystem::path& TestService::certificateFile() const { return impl_->certFile; }

// Seeds an account without HTTP or invite checks. An existing username is replaced by a new
// account with a new id.
int64_t TestService::addAccount(const std::string& username, const std::string& password) {
  std::lock_guard lock(impl_->mutex);
  const int64_t id = impl_->nextAccount++;
  impl_->accounts[username] = Impl::Account{username, password, id};
  return id;
}

void TestService::forceReply(std::string method, std::string path, int status, std::string body, int times,
                             std::vector<std::pair<std::string, std::string>> headers) {
  std::lock_guard lock(impl_->mutex);
  // Entries accumulate until clearForcedReplies, which also removes those whose times have run
  // out.
  impl_->forced.push_back(
      Impl::Forced{std::move(method), std::move(path), status, std::move(body), times, std::move(headers)});
}

void TestService::clearForcedReplies() {
  std::lock_guard lock(impl_->mutex);
  impl_->forced.clear();
}

void TestService::dropAccessTokens() {
  std::lock_guard lock(impl_->mutex);
  // Every access token issued so far then gets 401, while refresh tokens stay valid.
  impl_->accessTokens.clear();
}

void TestService::dropRefreshTokens() {
  std::lock_guard lock(impl_->mutex);
  impl_->refreshTokens.clear();
}

void TestService::setReplyDelayMs(int milliseconds) {
  std::lock_guard lock(impl_->mutex);
  impl_->delayMs = milliseconds;
}

std::vector<RecordedRequest> TestService::requests() const {
  std::lock_guard lock(impl_->mutex);
  // A copy taken under the lock, so the caller can read it while the server goes on recording.
  return impl_->recorded;
}

void TestService::clearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->recorded.clear();
}

std::string TestService::characterJson(int64_t characterId) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->characters.find(characterId);
  // Returns an empty string for an unknown id; otherwise the character as stored, with keys in
  // their ordered_json order.
  return it == impl_->characters.end() ? std::string() : it->second.dump();
}

bool TestService::refreshTokenValid(const std::string& token) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->refreshTokens.count(token) > 0;
}

}  // namespace ve::test

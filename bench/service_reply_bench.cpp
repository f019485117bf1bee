// The main thread's share of a game-service reply: what `ServerApi::pump` costs the frame once the
// worker has read the reply, for the largest replies the client's bounds accept (a frame is
// 16 ms), and what the shell does with an import answer; and, apart, the worker's share, which
// delays later requests but never a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/character_requests.hpp"
#include "gamedata/character_json.hpp"
#include "gamedata/file_write.hpp"
#include "net/server_api.hpp"
#include "net/service_requests.hpp"
#include "ui/hub/hub.hpp"

namespace ve {
namespace {

// A transport that answers every request with the same body, so the worker is quick and the
// figure is the main thread's alone.
HttpTransport answering(const std::string& body) {
  return [body](const HttpRequest&) {
    HttpResult result;
    result.ok = true;
    result.status = 200;
    result.body = body;
    return result;
  };
}

// A valid character whose object is filled up to the members bound with unknown keys of
// `keyBytes` bytes each.
std::string wideCharacter(int64_t id, size_t members, size_t keyBytes) {
  CharacterRecord record;
  record.id = id;
  record.name = "Wide" + std::to_string(id);
  record.heritage = "Aluvian";
  record.className = "War Mage";
  std::string text = characterRecordToJson(record);
  text.pop_back();
  const size_t own = nlohmann::json::parse(text + "}").size();
  for (size_t i = own; i < members; ++i) {
    std::string key = std::to_string(i);
    key.insert(0, keyBytes - key.size(), 'k');
    text += ",\"" + key + "\":0";
  }
  return text + "}";
}

// A valid character holding `skills` skill states (each a map entry once read).
std::string skilledCharacter(int64_t id, size_t skills) {
  CharacterRecord record;
  record.id = id;
  record.name = "Skilled" + std::to_string(id);
  record.heritage = "Aluvian";
  record.className = "War Mage";
  for (size_t i = 0; i < skills; ++i) record.skills[static_cast<uint32_t>(i + 1)] = 1;
  return characterRecordToJson(record);
}

// `count` characters of `skills` skills each in one list.
std::string skilledRoster(size_t count, size_t skills) {
  std::string body = R"({"characters":[)";
  for (size_t i = 0; i < count; ++i)
    body += (i ? "," : "") + skilledCharacter(static_cast<int64_t>(i + 1), skills);
  return body + "]}";
}

// The roster reply: `count` wide characters in one list.
std::string wideRoster(size_t count, size_t members, size_t keyBytes) {
  std::string body = R"({"characters":[)";
  for (size_t i = 0; i < count; ++i)
    body += (i ? "," : "") + wideCharacter(static_cast<int64_t>(i + 1), members, keyBytes);
  return body + "]}";
}

// The roster reply of the hostile trial: `count` objects of `members` members with `keyBytes`-byte
// keys, none of them a character.
std::string wideObjects(size_t count, size_t members, size_t keyBytes) {
  std::string body = R"({"characters":[)";
  for (size_t i = 0; i < count; ++i) {
    body += i ? ",{" : "{";
    for (size_t m = 0; m < members; ++m) {
      std::string key = std::to_string(m);
      key.insert(0, keyBytes - key.size(), 'k');
      body += (m ? ",\"" : "\"") + key + "\":0";
    }
    body += "}";
  }
  return body + "]}";
}

// The whole roster reply handled by the hub, timed over the pump alone.
void BM_RosterReplyOnTheMainThread(benchmark::State& state, const std::string& body) {
  ServerApi api(ServerConfig{}, {}, answering(body));
  ServerApi* slot = &api;
  std::vector<CharacterRecord> roster;
  HubData data;
  data.apiSlot = &slot;
  data.roster = &roster;
  Hub hub;
  for (auto _ : state) {
    hub.resync(data);
    if (!api.finishQueued(600.0)) state.SkipWithError("the worker did not finish");
    const auto start = std::chrono::steady_clock::now();
    api.pump();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["characters"] = static_cast<double>(roster.size());
  state.counters["refused"] = hub.toast.empty() ? 0.0 : 1.0;
  state.counters["MB"] = static_cast<double>(body.size()) / 1e6;
}

// The worker's share of the same reply: reading the body and the records out of it. It delays the
// requests queued after it, never a frame.
void BM_RosterReplyOnTheWorker(benchmark::State& state, const std::string& body) {
  const ServiceRequest roster = listCharactersRequest();
  for (auto _ : state) {
    HttpResult result;
    result.ok = true;
    result.status = 200;
    result.body = body;
    ApiReply reply = answeredReply(HttpRequest{roster.method, roster.path, "", {}}, std::move(result));
    roster.reader(reply);
    benchmark::DoNotOptimize(reply.characters.data());
  }
}

// The import answer's handling on the main thread: its toast and marker text, and the marker
// written, as the shell does once the answer has come.
void BM_ImportReplyOnTheMainThread(benchmark::State& state, const std::string& body) {
  const std::filesystem::path marker = std::filesystem::temp_directory_path() / "ve_import_marker_bench.txt";
  HttpResult result;
  result.ok = true;
  result.status = 200;
  result.body = body;
  const ApiReply reply = answeredReply(HttpRequest{"POST", "/v1/import", "", {}}, result);
  size_t markerBytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const ImportOutcome outcome = legacyImportOutcome(reply, "ayla", "localhost:8443");
    if (outcome.writeMarker) replaceFileContents(marker, outcome.markerText);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    markerBytes = outcome.markerText.size();
  }
  std::filesystem::remove(marker);
  state.counters["refused"] = reply.error.empty() ? 0.0 : 1.0;
  state.counters["markerKB"] = static_cast<double>(markerBytes) / 1e3;
  state.counters["MB"] = static_cast<double>(body.size()) / 1e6;
}

// Import answers at the bounds: a text as long as a reply may be, as many values as a reply may
// hold, and the deepest nesting of values in the longest answer the marker keeps.
std::string importAnswer(const std::string& extra) {
  return R"({"imported":[1],"rejected":[{"name":"Bran","error":"name taken"}],"extra":)" + extra + "}";
}
const std::pair<const char*, std::string (*)()> kImportShapes[] = {
    {"text_16MB", [] { return importAnswer("\"" + std::string(kMaxReplyBodyBytes - 128, 'x') + "\""); }},
    {"values_249900",
     [] {
       std::string list = "[0";
       for (int i = 1; i < 249900; ++i) list += ",0";
       return importAnswer(list + "]");
     }},
    {"nested_64KiB",
     [] {
       std::string open(60, '['), close(60, ']');
       std::string list = "0";
       while (list.size() + 300 < kMaxImportMarkerReplyBytes) list += ",0";
       return importAnswer(open + list + close);
     }},
};

struct Shape {
  const char* name;
  std::string (*body)();
};

// The largest replies of each kind: at the values bound (250,000), the key bytes bound (1 MiB)
// or the members bound (2,048 per object).
const Shape kShapes[] = {
    // The hostile trial's reply: 61 objects of 2,040 members with 110-byte keys, 15 MB (refused).
    {"trial_61x2040x110", [] { return wideObjects(61, 2040, 110); }},
    // The same count of values with keys short enough to be taken; none is a character.
    {"objects_61x2040x8", [] { return wideObjects(61, 2040, 8); }},
    // Characters as wide as an object may be: 59 of them fit the values bound.
    {"characters_59x2040x8", [] { return wideRoster(59, 2040, 8); }},
    // 60 characters of 2,000 skills: 120,000 skill states, each a map entry in the records.
    {"skills_60x2000", [] { return skilledRoster(60, 2000); }},
    // As many small characters as the values bound allows (109 values each).
    {"characters_2290", [] { return skilledRoster(2290, 0); }},
    // The key bytes in the fewest objects: each key is compared with those before it.
    {"keys_2x2048x250", [] { return wideObjects(2, 2048, 250); }},
};

const bool kRegistered = [] {
  for (const Shape& shape : kShapes) {
    const std::string body = shape.body();
    benchmark::RegisterBenchmark((std::string("BM_RosterReplyOnTheMainThread/") + shape.name).c_str(),
                                 BM_RosterReplyOnTheMainThread, body)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark((std::string("BM_RosterReplyOnTheWorker/") + shape.name).c_str(),
                                 BM_RosterReplyOnTheWorker, body)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  for (const auto& [name, make] : kImportShapes) {
    benchmark::RegisterBenchmark((std::string("BM_ImportReplyOnTheMainThread/") + name).c_str(),
                                 BM_ImportReplyOnTheMainThread, make())
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  return true;
}();

}  // namespace
}  // namespace ve
